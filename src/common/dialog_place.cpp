#include "common/dialog_place.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace vixo {
namespace {

// Display `index`; the primary display for an index that names no display (wxNOT_FOUND among
// them): wxDisplay of an index that does not exist asserts.
wxDisplay displayOf(int index) {
  if (index >= 0 && static_cast<unsigned>(index) < wxDisplay::GetCount())
    return wxDisplay(static_cast<unsigned>(index));
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    if (wxDisplay(i).IsPrimary()) return wxDisplay(i);
  return wxDisplay(0u);
}

// The rectangle shrunk to the area where it is larger, then moved inside it.
wxRect keptInside(wxRect rect, const wxRect& area) {
  rect.width = std::min(rect.width, area.width);
  rect.height = std::min(rect.height, area.height);
  rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
  rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
  return rect;
}

}  // namespace

unsigned displayCount() { return std::max(1u, wxDisplay::GetCount()); }

wxRect displayRect(int index) { return displayOf(index).GetGeometry(); }

wxRect displayRectAt(wxPoint point) { return displayRect(wxDisplay::GetFromPoint(point)); }

wxPoint windowCentre(const wxWindow& window) {
  const wxRect r = window.GetRect();
  return {(2 * r.x + r.width - 1) / 2, (2 * r.y + r.height - 1) / 2};
}

wxRect displayWorkArea(int index) { return displayOf(index).GetClientArea(); }

wxRect workAreaAt(wxPoint point) { return displayWorkArea(wxDisplay::GetFromPoint(point)); }

wxRect placedRect(wxSize size, int cx, int cy) {
  return keptInside({wxPoint(cx - size.x / 2, cy - size.y / 2), size}, workAreaAt({cx, cy}));
}

namespace {

// GUI thread only: the windows placed at a point that stay inside their work area.
std::unordered_set<const wxWindow*>& keptWindows() {
  static std::unordered_set<const wxWindow*> windows;
  return windows;
}

// The desktop's frame of a window is known only once the window is on the screen; a frame wider
// than the toolkit assumed widens the window past the edge at which it was placed. Each time its
// size changes while it is shown, the window is kept inside its work area again.
void keepInsideWhenResized(wxTopLevelWindow* window) {
  if (!keptWindows().insert(window).second) return;
  window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == window) keptWindows().erase(window);
  });
  window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
    event.Skip();
    if (!window->IsShown()) return;
    // Dropped with the window when it goes first.
    window->CallAfter([window] {
      if (window->IsShown()) fitIntoWorkArea(window);
    });
  });
}

}  // namespace

void keepAt(wxTopLevelWindow* window, int cx, int cy) {
  if (!window) return;
  const wxRect rect = placedRect(window->GetSize(), cx, cy);
  if (rect.GetSize() != window->GetSize()) window->SetSize(rect.GetSize());
  window->Move(rect.GetPosition());
  keepInsideWhenResized(window);
}

void placeDialogAt(wxTopLevelWindow* window, int cx, int cy) {
  if (!window) return;
  keepAt(window, cx, cy);
  const wxSize size = window->GetSize();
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
  return displayWorkArea(window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND);
}

void fitIntoWorkArea(wxTopLevelWindow* window) {
  if (!window) return;
  const wxRect rect = keptInside(window->GetRect(), workAreaOf(window));
  if (rect.GetSize() != window->GetSize()) window->SetSize(rect.GetSize());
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
