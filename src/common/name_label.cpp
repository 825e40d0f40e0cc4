#include "common/name_label.h"

#include <wx/control.h>
#include <wx/dcclient.h>

namespace vixo {

void setNameLabel(wxControl* label, const wxString& text, int maxWidth) {
  if (!label) return;
  wxString shown = text;
  if (label->GetTextExtent(text).x > maxWidth) {
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, maxWidth, wxELLIPSIZE_FLAGS_NONE);
  }
  label->SetLabelText(shown);
  if (shown == text)
    label->UnsetToolTip();
  else
    label->SetToolTip(text);
}

}  // namespace vixo
