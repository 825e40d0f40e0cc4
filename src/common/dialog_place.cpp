#include "common/dialog_place.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "common/desktop_hints.h"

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

namespace {

// The size by which a window is centred: a dialog's without the frame that a window manager puts
// around it, which the toolkit knows at some times and not at others (so that the same dialog
// would be centred by two sizes, and move).
wxSize centringSize(const wxWindow& window) {
  return dynamic_cast<const wxDialog*>(&window) ? window.GetClientSize() : window.GetSize();
}

}  // namespace

wxPoint centreAt(const wxWindow& window, wxPoint origin) {
  const wxSize size = centringSize(window);
  return {(2 * origin.x + size.x - 1) / 2, (2 * origin.y + size.y - 1) / 2};
}

wxPoint windowCentre(const wxWindow& window) { return centreAt(window, window.GetPosition()); }

wxRect displayWorkArea(int index) {
  const wxDisplay display = displayOf(index);
  const wxRect whole = display.GetGeometry();
  const wxRect area = display.GetClientArea();
  // While a full-screen window of the program is on a display, GTK gives the whole display as
  // its work area, but the window manager still keeps dialogs out of the desktop's bars: their
  // place is read from the window manager itself. As GTK does, only on the primary display,
  // since the one announced rectangle cannot describe the bars of several.
  if (area != whole || !(display.IsPrimary() || displayCount() == 1)) return area;
  const std::optional<wxRect> announced = desktopWorkArea();
  if (!announced || !announced->Intersects(whole)) return area;
  return announced->Intersect(whole);
}

wxRect workAreaAt(wxPoint point) { return displayWorkArea(wxDisplay::GetFromPoint(point)); }

namespace {

// The window's rectangle of `size` whose centre by `centring` is (cx, cy), kept inside the
// work area there: the inverse of centreAt, so that a dialog placed at the centre remembered
// from the last one comes back to the same place, also when its width or height is even.
wxRect placedRect(wxSize size, wxSize centring, int cx, int cy) {
  return keptInside({wxPoint(cx - (centring.x - 1) / 2, cy - (centring.y - 1) / 2), size},
                    workAreaAt({cx, cy}));
}

}  // namespace

wxRect placedRect(wxSize size, int cx, int cy) { return placedRect(size, size, cx, cy); }

wxRect placedRect(const wxWindow& window, int cx, int cy) {
  return placedRect(window.GetSize(), centringSize(window), cx, cy);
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
  const wxRect rect = placedRect(*window, cx, cy);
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
