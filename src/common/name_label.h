// Labels that show what users named or chose: task and observer names, file names, paths,
// addresses. GUI thread only.
#pragma once

#include <wx/string.h>

#include <climits>

class wxControl;

namespace vixo {

// Shows the text in the label as it is: the toolkit would take an "&" for the mark of a
// keyboard mnemonic and drop it. A text wider than maxWidth pixels is shown shortened, its end
// replaced by an ellipsis, with the whole text as the label's tooltip.
void setNameLabel(wxControl* label, const wxString& text, int maxWidth = INT_MAX);

}  // namespace vixo
