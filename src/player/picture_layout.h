// The sizes the full-screen window gives its picture panels: pictures fitted into the window
// less its margins and the progress strip, kept in their aspect ratio, enlarged only when the
// task allows it. No toolkit here.
#pragma once

namespace picture_layout {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The height of the progress strip, taken from the window's height when the strip is shown.
constexpr int kProgressStripHeight = 4;

// One picture of width x height in a window of the given size, `margin` percent on each side.
Size onePicture(Size window, bool progressStrip, bool upscale, float margin, Size picture);

// Two pictures side by side with one common height, three margins across (left, between,
// right).
struct Pair {
  Size first;
  Size second;
  bool operator==(const Pair&) const = default;
};
Pair twoPictures(Size window, bool progressStrip, bool upscale, float margin, Size first,
                 Size second);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The online test's operator panel on the display of the full-screen window, which shows the
// test's link under its QR code, both centred as the window lays them out: where the panel
// goes (in the window's coordinates) and the largest side the QR code may take, so that the
// panel covers neither. The panel stays inside `area`, the part of the window that the desktop's
// panels leave to windows (its work area), and goes to the area's right edge, or to its top
// edge, whichever leaves the QR code larger (the right edge when both do alike); `gap` is kept
// between the panel and the area's edge and between the panel and what it keeps clear of.
// `link` is the link's box with its border, `pictureSide` the side the QR code takes without
// the panel. Where a panel at the top leaves the centred code less than `smallestSide`, the code
// and the link go down below the panel (`pictureTop`, the least top of the code in the window;
// 0 when centred). When no place leaves the code `smallestSide`, the panel goes to the top edge
// over the code at that side.
struct PanelPlace {
  Rect panel;
  int pictureSide = 0;
  int pictureTop = 0;
  bool operator==(const PanelPlace&) const = default;
};
PanelPlace placePanelBesideLink(Size window, Rect area, Size panel, Size link, int pictureSide,
                                int smallestSide, int gap);

// Where a window of the given size goes inside `area` without covering `keepClear` (with `gap`
// between them): as near to the area's centre as the free bands beside, above or below
// `keepClear` allow. Centred on the area, over `keepClear`, when it fits into no band.
Rect placeClearOf(Rect area, Rect keepClear, Size window, int gap);

}  // namespace picture_layout
