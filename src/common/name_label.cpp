/*
 * Fits names that users give into labels and lines of text. setNameLabel shortens a text too wide
 * for its label, measured in the label's own font, and keeps the whole text as a tooltip.
 * wrapToWidth breaks each newline-separated line with a binary search over a width function the
 * caller supplies, preferring a break character near the end of the part that fits.
 */
#include "common/name_label.h"

#include <wx/control.h>
#include <wx/dcclient.h>

namespace vixo {

void setNameLabel(wxControl* label, const wxString& text, int maxWidth) {
  if (!label) return;
  wxString shown = text;
  // Only a text that does not fit pays for a client DC. The DC takes the label's font so that the
  // ellipsis is cut at the widths the label really draws.
  if (label->GetTextExtent(text).x > maxWidth) {
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, maxWidth, wxELLIPSIZE_FLAGS_NONE);
  }
  label->SetLabelText(shown);
  // A text shown whole drops any tooltip left by an earlier, longer name.
  if (shown == text)
    label->UnsetToolTip();
  else
    label->SetToolTip(text);
}

namespace {

bool breaksAfter(wxUniChar c) {
  return c == ' ' || c == '/' || c == '\\' || c == '-' || c == '.' || c == '_' || c == ',';
}

}  // namespace

wxString wrapToWidth(const wxString& text, int maxWidth,
                     const std::function<int(const wxString&)>& width) {
  wxString out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    wxString rest = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    // A single character is never split further, even when wider than maxWidth, so the loop always
    // ends.
    while (rest.size() > 1 && width(rest) > maxWidth) {
      // The longest start that fits, at least one character.
      size_t low = 1, high = rest.size() - 1;
      while (low < high) {
        // Rounding up makes every step move: with low 1 and high 2, middle is 2.
        const size_t middle = (low + high + 1) / 2;
        if (width(rest.Left(middle)) <= maxWidth)
          low = middle;
        else
          high = middle - 1;
      }
      // A break where the text allows one, unless it leaves a line of a few characters.
      size_t cut = low;
      // The scan stops above low/3: with low 12 it tries cuts 12 down to 5, and the break
      // character stays at the end of the line.
      for (size_t i = low; i > low / 3 && i > 0; --i)
        if (breaksAfter(rest[i - 1])) {
          cut = i;
          break;
        }
      out += rest.Left(cut) + '\n';
      rest = rest.Mid(cut);
    }
    out += rest;
    if (end == wxString::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

}  // namespace vixo
