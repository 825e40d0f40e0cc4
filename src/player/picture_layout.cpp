/*
 * Computes, without any toolkit, the sizes of one or two pictures fitted into the full-screen
 * window and where a panel or window goes so that it covers neither the centred QR code and link
 * nor a kept-clear rectangle. onePicture and twoPictures share usableMargin, which caps the margin
 * so the room left is never negative, and rounded, which turns non-positive sizes into 0.
 * placePanelBesideLink weighs a place at the area's right edge against one at its top edge by the
 * code side each leaves. placeClearOf tries the four free bands around a rectangle and keeps the
 * one nearest the area's centre.
 */
#include "player/picture_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace picture_layout {
namespace {

// A margin that leaves nothing (or less) of the window shows the pictures at no size rather
// than at a negative one.
float usableMargin(float margin, int sides) {
  // The negated test also turns a NaN margin into 0.
  if (!(margin > 0)) return 0;
  // With two sides a margin over 50 becomes 50, leaving 0 percent; with three sides the cap is
  // 33.3.
  return std::min(margin, 100.0f / static_cast<float>(sides));
}

// Rounds half up; zero, negative and NaN values come out as 0.
int rounded(double v) { return v > 0 ? static_cast<int>(v + 0.5) : 0; }

}  // namespace

Size onePicture(Size window, bool progressStrip, bool upscale, float margin, Size picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const float g = 100 - 2 * usableMargin(margin, 2);
  const float aw = static_cast<float>(window.width) * g / 100;
  const float ah =
      static_cast<float>(progressStrip ? window.height - kProgressStripHeight : window.height) * g /
      100;
  // The room is truncated to whole pixels before the ratios. Example: 1920x1080 with the strip and
  // margin 5 gives g 90 and a room of 1728x968, so a 640x480 picture has a fit of about 2.017.
  const double fit = std::min(static_cast<double>(static_cast<int>(ah)) / picture.height,
                              static_cast<double>(static_cast<int>(aw)) / picture.width);
  // Without upscale a picture that already fits keeps its size (640x480 above); with upscale it
  // becomes 1291x968.
  const double scale = (upscale || fit < 1) ? fit : 1;
  return {rounded(picture.width * scale), rounded(picture.height * scale)};
}

Pair twoPictures(Size window, bool progressStrip, bool upscale, float margin, Size first,
                 Size second) {
  if (first.width <= 0 || first.height <= 0 || second.width <= 0 || second.height <= 0) return {};
  const float m = usableMargin(margin, 3);
  const float aw = (100 - 3 * m) * static_cast<float>(window.width) / 100;
  const float ah =
      (100 - 2 * m) *
      static_cast<float>(progressStrip ? window.height - kProgressStripHeight : window.height) /
      100;
  // The sum of both pictures' widths at height 1, so aw / u is the common height that fills the
  // width.
  const double u = static_cast<double>(second.width) / second.height +
                   static_cast<double>(first.width) / first.height;
  const double fit = std::min(static_cast<double>(static_cast<int>(ah)),
                              static_cast<double>(static_cast<int>(aw)) / u);
  // Without upscale the common height is at most the smaller original height. Example: two
  // 1920x1080 pictures in a 1920x1080 window with no margin give u 3.556, fit 540, and each
  // picture 960x540.
  const double v =
      upscale
          ? fit
          : std::min({static_cast<double>(first.height), static_cast<double>(second.height), fit});
  return {{rounded(first.width * v / first.height), rounded(v)},
          {rounded(second.width * v / second.height), rounded(v)}};
}

PanelPlace placePanelBesideLink(Size window, Rect area, Size panel, Size link, int pictureSide,
                                int smallestSide, int gap) {
  const int W = window.width, H = window.height;
  // Right edge: the centred column of code and link ends a gap left of the panel.
  const Rect right{area.x + area.width - gap - panel.width,
                   area.y + (area.height - panel.height) / 2, panel.width, panel.height};
  // The width of a column centred on the window whose right edge lies a gap left of the panel.
  const int column = 2 * (right.x - gap) - W;
  int beside = std::min(pictureSide, column);
  // INT_MIN rules this place out, so any top place that qualifies wins.
  if (link.width > column || panel.height > area.height - 2 * gap) beside = INT_MIN;
  // Top edge: the code begins a gap below the panel, centred on the height where that leaves it
  // large enough, otherwise right there; the link under it stays on the window.
  const Rect top{area.x + (area.width - panel.width) / 2, area.y + gap, panel.width, panel.height};
  const int clear = top.y + top.height + gap;
  // A centred code of side s has its top at (H - s) / 2, which stays at or below clear while s <=
  // H - 2 * clear; the link under it stays on the window while s <= H - 2 * link.height.
  int below = std::min({pictureSide, H - 2 * clear, H - 2 * link.height});
  int belowTop = 0;
  if (below < smallestSide) {
    below = std::min({pictureSide, H - clear - link.height, H - 2 * link.height});
    belowTop = clear;
  }
  if (panel.width > area.width - 2 * gap) below = INT_MIN;

  // Ties go to the right edge.
  if (beside >= below && beside >= smallestSide) return {right, beside, 0};
  if (below >= smallestSide) return {top, below, belowTop};
  return {top, std::min(pictureSide, smallestSide), 0};
}

Rect placeClearOf(Rect area, Rect keepClear, Size window, int gap) {
  const int centredX = area.x + (area.width - window.width) / 2;
  const int centredY = area.y + (area.height - window.height) / 2;
  // The free bands of the area beside, above and below what is kept clear.
  const Rect bands[] = {
      {area.x, area.y, keepClear.x - gap - area.x, area.height},
      {keepClear.x + keepClear.width + gap, area.y,
       area.x + area.width - (keepClear.x + keepClear.width + gap), area.height},
      {area.x, area.y, area.width, keepClear.y - gap - area.y},
      {area.x, keepClear.y + keepClear.height + gap, area.width,
       area.y + area.height - (keepClear.y + keepClear.height + gap)},
  };
  Rect best{centredX, centredY, window.width, window.height};
  long long bestDistance = LLONG_MAX;
  for (const Rect& band : bands) {
    // A band with a negative size, as when keepClear reaches past the area, fits no window; this
    // check also keeps clamp's lower bound at or below its upper one.
    if (window.width > band.width || window.height > band.height) continue;
    const int x = std::clamp(centredX, band.x, band.x + band.width - window.width);
    const int y = std::clamp(centredY, band.y, band.y + band.height - window.height);
    const long long dx = x - centredX, dy = y - centredY;
    // The squares are computed in long long. The strict comparison keeps the first of equally near
    // bands, in the order left, right, above, below.
    if (dx * dx + dy * dy < bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = {x, y, window.width, window.height};
    }
  }
  return best;
}

}  // namespace picture_layout
