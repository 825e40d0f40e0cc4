// Labels that show what users named or chose: task and observer names, file names, paths,
// addresses. GUI thread only.
#pragma once

#include <wx/string.h>

#include <climits>
#include <functional>

class wxControl;

namespace vixo {

// Shows the text in the label as it is: the toolkit would take an "&" for the mark of a
// keyboard mnemonic and drop it. A text wider than maxWidth pixels is shown shortened, its end
// replaced by an ellipsis, with the whole text as the label's tooltip.
void setNameLabel(wxControl* label, const wxString& text, int maxWidth = INT_MAX);

// The text with its lines broken so that none is wider than maxWidth by `width` (the width of a
// line in pixels): after the last space, slash, dash, dot or underscore that lets the line fit,
// or within a word (a long name) where none does. No character is dropped; a line that fits is
// kept as it is.
wxString wrapToWidth(const wxString& text, int maxWidth,
                     const std::function<int(const wxString&)>& width);

}  // namespace vixo
