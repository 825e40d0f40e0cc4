#include "common/dialog_place.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>

namespace vixo {
namespace {

// wxDisplay of an index that does not exist asserts: the index is checked first.
int primaryDisplayIndex() {
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    if (wxDisplay(i).IsPrimary()) return static_cast<int>(i);
  return 0;
}

}  // namespace

unsigned displayCount() { return std::max(1u, wxDisplay::GetCount()); }

wxRect displayRect(int index) {
  if (index < 0 || static_cast<unsigned>(index) >= wxDisplay::GetCount())
    index = primaryDisplayIndex();
  return wxDisplay(static_cast<unsigned>(index)).GetGeometry();
}

wxRect displayRectAt(wxPoint point) {
  const int index = wxDisplay::GetFromPoint(point);
  return displayRect(index == wxNOT_FOUND ? primaryDisplayIndex() : index);
}

wxPoint windowCentre(const wxWindow& window) {
  const wxRect r = window.GetRect();
  return {(2 * r.x + r.width - 1) / 2, (2 * r.y + r.height - 1) / 2};
}

wxRect workAreaAt(wxPoint point) {
  const int index = wxDisplay::GetFromPoint(point);
  return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? primaryDisplayIndex() : index))
      .GetClientArea();
}

wxRect placedRect(wxSize size, int cx, int cy) {
  const wxRect area = workAreaAt({cx, cy});
  size.DecTo(area.GetSize());
  return {std::clamp(cx - size.x / 2, area.x, area.GetRight() + 1 - size.x),
          std::clamp(cy - size.y / 2, area.y, area.GetBottom() + 1 - size.y), size.x, size.y};
}

void placeDialogAt(wxTopLevelWindow* window, int cx, int cy) {
  if (!window) return;
  const wxRect rect = placedRect(window->GetSize(), cx, cy);
  if (rect.GetSize() != window->GetSize()) window->SetSize(rect.GetSize());
  window->Move(rect.GetPosition());
  const wxSize size = rect.GetSize();
  if (size.x <= 0 || size.y <= 0) return;
  if (window->IsShown()) {
    window->WarpPointer(size.x / 2, size.y / 2);
    return;
  }
  // The pointer is moved in the window's coordinates, which exist once it is on screen.
  auto done = std::make_shared<bool>(false);
  window->Bind(wxEVT_SHOW, [window, done, size](wxShowEvent& event) {
    event.Skip();
    if (*done || !event.IsShown()) return;
    *done = true;
    window->WarpPointer(size.x / 2, size.y / 2);
  });
}

wxRect workAreaOf(const wxWindow* window) {
  const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
  return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? primaryDisplayIndex() : index))
      .GetClientArea();
}

void fitIntoWorkArea(wxTopLevelWindow* window) {
  if (!window) return;
  const wxRect area = workAreaOf(window);
  wxRect rect = window->GetRect();
  if (rect.width > area.width || rect.height > area.height) {
    wxSize size = rect.GetSize();
    size.DecTo(area.GetSize());
    rect.SetSize(size);
    window->SetSize(size);
  }
  rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
  rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
  if (rect.GetPosition() != window->GetPosition()) window->Move(rect.GetPosition());
}

void growToFitControls(wxTopLevelWindow* window) {
  if (!window || !window->GetSizer()) return;
  wxSize size = window->GetSize();
  size.IncTo(window->GetSizer()->ComputeFittingWindowSize(window));
  const wxRect area = workAreaOf(window);
  size.DecToIfSpecified(area.GetSize());
  size.IncTo(window->GetSize());
  if (size == window->GetSize()) return;
  window->SetSize(size);
  window->Centre(wxBOTH);
}

void focusWhenShown(wxTopLevelWindow* window, std::function<wxWindow*()> control) {
  if (!window) return;
  window->Bind(wxEVT_SHOW, [window, control = std::move(control)](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    // Dropped with the window when it goes first.
    window->CallAfter([window, control] {
      wxWindow* target = window->IsShown() ? control() : nullptr;
      if (target && target->IsShownOnScreen() && target->IsEnabled() && !target->HasFocus())
        target->SetFocus();
    });
  });
}

void presentSoon(wxTopLevelWindow* window) {
  if (!window) return;
  // Dropped with the window when it goes first.
  window->CallAfter([window] {
    if (window->IsShown()) window->Raise();
  });
}

}  // namespace vixo
