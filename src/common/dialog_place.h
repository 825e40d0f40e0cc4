// Where dialogs appear: centred on a point, kept inside the work area of the display that holds
// the point, with the mouse pointer moved onto them. GUI thread only.
#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace vixo {

// The full rectangle of the display that contains the point; the primary display's when the
// point lies on none.
wxRect displayRectAt(wxPoint point);

// The number of displays (at least 1) and the rectangle of display `index`; the primary
// display's for an index that names no display.
unsigned displayCount();
wxRect displayRect(int index);

// The centre of the window by which it is placed, rounded down: ((2x + w - 1) / 2,
// (2y + h - 1) / 2) of its position (x, y) and its size (w, h), a dialog's without the frame that
// the desktop puts around it.
wxPoint windowCentre(const wxWindow& window);
// The centre that the window would have at `origin` (its top-left corner).
wxPoint centreAt(const wxWindow& window, wxPoint origin);

// Moves the window so that its centre (as windowCentre gives it) is at (cx, cy), so that a window
// placed at its own centre stays where it is, but keeps it inside the work area of the
// display that holds the point (shrunk to the work area when larger, its left and top edges
// kept), then puts the mouse pointer on the window's centre when the window has an area.
void placeDialogAt(wxTopLevelWindow* window, int cx, int cy);
// Places the window as placeDialogAt does, leaving the mouse pointer where it is.
void keepAt(wxTopLevelWindow* window, int cx, int cy);
// Where placeDialogAt puts the window, or a window of the size that has no frame.
wxRect placedRect(const wxWindow& window, int cx, int cy);
wxRect placedRect(wxSize size, int cx, int cy);

// The work area (the display less the desktop's panels) of display `index`; the primary
// display's for an index that names no display.
wxRect displayWorkArea(int index);

// The work area of the display that holds the point; the primary display's when the point lies
// on none.
wxRect workAreaAt(wxPoint point);

// The work area (the display less the desktop's panels) of the display that holds most of the
// window; the primary display's when the window lies on none.
wxRect workAreaOf(const wxWindow* window);

// Shrinks the window to the work area of its display when it is larger, and moves it inside.
void fitIntoWorkArea(wxTopLevelWindow* window);

// Grows the window, never shrinking it, to the size its sizer needs for its controls' best
// sizes: the toolkit's fonts and buttons may need more room than a layout's fixed size gives.
// It does not grow beyond the work area of its display.
void growToFitControls(wxTopLevelWindow* window);

// Gives the keyboard focus to the control that `control` names (when it is shown and enabled)
// each time the window is shown, once it is on the screen: a dialog otherwise opens with the
// focus on the first of its controls that takes it, whatever the keys are meant for.
void focusWhenShown(wxTopLevelWindow* window, std::function<wxWindow*()> control);

// Brings the window to the front with the keyboard focus at the next turn of the event loop (a
// modal loop's first, for a window about to be shown modally), when it is shown then. Under a
// window manager a dialog may otherwise open behind the full-screen window of a test run, which
// took the focus just before it; without one the keys would go to whatever lies under the
// pointer.
void presentSoon(wxTopLevelWindow* window);

}  // namespace vixo
