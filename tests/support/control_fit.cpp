/*
 * Finds controls in a wx window tree, property grid rows and data view columns that are drawn
 * smaller than they need or lie outside their container, and returns one readable line per
 * problem. cutControls walks the tree through collect, which uses measured to decide whether a
 * child's text must fit whole and nameOf to label it. The grid and list checks are separate loops.
 * An empty result means nothing was found.
 */
#include "support/control_fit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace vixo_test {

namespace {

// Controls whose text must be read whole; labels that ellipsize or keep a fixed size are drawn
// to fit the room they are given.
bool measured(const wxWindow* window) {
  // Static text counts only when it has a label and neither keeps a fixed size nor ellipsizes; the
  // other listed kinds always count, any other window never does.
  if (dynamic_cast<const wxStaticText*>(window))
    return !window->GetLabel().empty() && !window->HasFlag(wxST_NO_AUTORESIZE) &&
           !window->HasFlag(wxST_ELLIPSIZE_START) && !window->HasFlag(wxST_ELLIPSIZE_MIDDLE) &&
           !window->HasFlag(wxST_ELLIPSIZE_END);
  return dynamic_cast<const wxButton*>(window) || dynamic_cast<const wxHyperlinkCtrl*>(window) ||
         dynamic_cast<const wxCheckBox*>(window) || dynamic_cast<const wxRadioButton*>(window) ||
         dynamic_cast<const wxChoice*>(window);
}

// Class name then quoted label, for example wxButton "OK".
std::string nameOf(const wxWindow* window) {
  return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
         window->GetLabel().utf8_string() + "\"";
}

void collect(wxWindow* window, std::vector<std::string>& cut) {
  for (wxWindow* child : window->GetChildren()) {
    // Hidden and top-level children are skipped with their whole subtree, because the recursion
    // below is never reached for them.
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (measured(child)) {
      const wxRect rect = child->GetRect();
      const wxSize best = child->GetBestSize();
      const wxSize room = window->GetClientSize();
      if (rect.width < best.x || rect.height < best.y)
        cut.push_back(nameOf(child) + ": " + std::to_string(rect.width) + " x " +
                      std::to_string(rect.height) + " of " + std::to_string(best.x) + " x " +
                      std::to_string(best.y));
      // GetRight is x + width - 1, so in a parent 100 wide a child at x 90 fits at width 10 (right
      // edge 99) but is reported at width 11 (right edge 100); one child can add both a size line
      // and a position line.
      if (rect.x < 0 || rect.y < 0 || rect.GetRight() >= room.x || rect.GetBottom() >= room.y)
        cut.push_back(nameOf(child) + ": " + std::to_string(rect.x) + ", " +
                      std::to_string(rect.y) + ", " + std::to_string(rect.width) + " x " +
                      std::to_string(rect.height) + " reaches beyond " + std::to_string(room.x) +
                      " x " + std::to_string(room.y));
    }
    // Recurse whether or not the child was measured, so labels inside panels are reached.
    collect(child, cut);
  }
}

}  // namespace

std::vector<std::string> cutControls(wxWindow* window) {
  std::vector<std::string> cut;
  collect(window, cut);
  return cut;
}

std::vector<std::string> cutGridLabels(wxPropertyGrid* grid) {
  std::vector<std::string> cut;
  const int column = grid->GetSplitterPosition();
  for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) {
    const wxPGProperty* row = *it;
    if (row->IsCategory()) continue;
    // The label starts after the margin, indented by the row's depth, with a small gap.
    const int needed = grid->GetMarginWidth() + grid->GetTextExtent(row->GetLabel()).x + 8;
    if (needed > column)
      cut.push_back(row->GetLabel().utf8_string() + ": " + std::to_string(needed) + " > " +
                    std::to_string(column));
  }
  return cut;
}

std::vector<std::string> columnsOutOfView(wxDataViewCtrl* list) {
  std::vector<std::string> out;
  const int room = list->GetClientSize().x;
  int right = 0;
  // right sums the widths of shown columns only, so once it passes room this and every later shown
  // column is reported; with room 300 and widths 100, 150, 100, only the third is reported, ending
  // at 350.
  for (unsigned c = 0; c < list->GetColumnCount(); ++c) {
    const wxDataViewColumn* column = list->GetColumn(c);
    if (column->IsHidden()) continue;
    right += column->GetWidth();
    if (right > room)
      out.push_back(column->GetTitle().utf8_string() + ": ends at " + std::to_string(right) +
                    " of " + std::to_string(room));
  }
  return out;
}

}  // namespace vixo_test
