// The sizes of the picture panels: the worked examples of one and two pictures, scaling on and
// off, margins, the progress strip, and inputs that leave nothing to show. Where the online
// test's panel and instructions go when they share the display with the link and its QR code.
#include "player/picture_layout.h"

#include <gtest/gtest.h>

namespace {

using picture_layout::onePicture;
using picture_layout::Pair;
using picture_layout::PanelPlace;
using picture_layout::placeClearOf;
using picture_layout::placePanelBesideLink;
using picture_layout::Rect;
using picture_layout::Size;
using picture_layout::twoPictures;

TEST(PictureLayout, OnePictureFitsTheWindowLessMarginsAndStrip) {
  struct Case {
    const char* what;
    Size window;
    bool strip;
    bool upscale;
    float margin;
    Size picture;
    Size expected;
  } cases[] = {
      // aw = 1728, ah = 968.4, fit = min(968 / 1080, 1728 / 1920) = 0.8963
      {"full HD on full HD", {1920, 1080}, true, false, 5, {1920, 1080}, {1721, 968}},
      {"same, upscaling makes no difference",
       {1920, 1080},
       true,
       true,
       5,
       {1920, 1080},
       {1721, 968}},
      {"small picture stays as it is", {1920, 1080}, true, false, 5, {640, 480}, {640, 480}},
      // fit = min(968 / 480, 1728 / 640) = 2.0167: the height limits
      {"small picture fills the height", {1920, 1080}, true, true, 5, {640, 480}, {1291, 968}},
      // without the strip: ah = 972, fit = 972 / 480 = 2.025
      {"no strip gives four more rows", {1920, 1080}, false, true, 5, {640, 480}, {1296, 972}},
      // a wide picture: the width limits, fit = 1728 / 2000
      {"wide picture fills the width", {1920, 1080}, true, true, 5, {2000, 500}, {1728, 432}},
      {"no margin", {800, 600}, false, true, 0, {400, 300}, {800, 600}},
      {"margin 10 keeps 80 percent", {800, 604}, true, true, 10, {1, 1}, {480, 480}},
      {"picture exactly the available size",
       {1000, 1000},
       false,
       false,
       0,
       {1000, 1000},
       {1000, 1000}},
      {"no picture size", {800, 600}, true, true, 5, {0, 480}, {0, 0}},
      {"negative picture size", {800, 600}, true, true, 5, {640, -1}, {0, 0}},
      {"margin of half the window or more", {800, 600}, true, true, 70, {640, 480}, {0, 0}},
      {"negative margin counts as none", {800, 600}, false, true, -20, {400, 300}, {800, 600}},
      {"window smaller than the strip", {800, 2}, true, true, 5, {640, 480}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(onePicture(c.window, c.strip, c.upscale, c.margin, c.picture), c.expected);
  }
}

TEST(PictureLayout, TwoPicturesShareOneHeight) {
  struct Case {
    const char* what;
    Size window;
    bool strip;
    bool upscale;
    float margin;
    Size first, second;
    Pair expected;
  } cases[] = {
      // aw = 1632, u = 3.111, fit = 524.57; without upscaling the common height is 480
      {"HD beside SD, no upscaling",
       {1920, 1080},
       true,
       false,
       5,
       {1280, 720},
       {640, 480},
       {{853, 480}, {640, 480}}},
      {"HD beside SD, upscaling",
       {1920, 1080},
       true,
       true,
       5,
       {1280, 720},
       {640, 480},
       {{933, 525}, {699, 525}}},
      // the taller picture comes down to the shorter one even though both would fit
      {"both fit, taller reduced",
       {1920, 1080},
       true,
       false,
       5,
       {320, 240},
       {400, 200},
       {{267, 200}, {400, 200}}},
      // the height limits: u = 1, fit = min(972, 1020) = 972
      {"two narrow pictures",
       {2400, 1080},
       false,
       true,
       5,
       {100, 200},
       {100, 200},
       {{486, 972}, {486, 972}}},
      {"one without size", {1920, 1080}, true, true, 5, {0, 0}, {640, 480}, {}},
      {"margin of a third or more", {1920, 1080}, true, true, 40, {640, 480}, {640, 480}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(twoPictures(c.window, c.strip, c.upscale, c.margin, c.first, c.second), c.expected);
  }
}

// A panel of 420 x 200 and a link box of 340 x 70, 16 pixels apart from everything, on a
// display whose work area is the whole display or what a desktop's bar or dock leaves of it.
TEST(PictureLayout, ThePanelGoesWhereTheCodeStaysLargest) {
  struct Case {
    const char* what;
    Size window;
    Rect area;  // empty: the whole window
    Size link;
    int pictureSide;
    PanelPlace expected;
  } cases[] = {
      // beside: min(756, 1920 - 2 x 452); above: min(756, 1080 - 2 x 232, 1080 - 140)
      {"wide display: beside, the code keeps its size",
       {1920, 1080},
       {},
       {340, 70},
       756,
       {{1484, 440, 420, 200}, 756}},
      // beside: 1280 - 904 = 376; above: 1024 - 464 = 560
      {"1280 x 1024: above", {1280, 1024}, {}, {340, 70}, 716, {{430, 16, 420, 200}, 560}},
      {"800 x 600: above, a small code",
       {800, 600},
       {},
       {340, 70},
       420,
       {{190, 16, 420, 200}, 136}},
      {"a link too wide to pass the panel",
       {1920, 1080},
       {},
       {1100, 70},
       756,
       {{750, 16, 420, 200}, 616}},
      // centred: 400 - 2 x 232 < 62; below the panel: 400 - 232 - 70 = 98
      {"no room to centre the code: it goes below the panel",
       {640, 400},
       {},
       {340, 70},
       280,
       {{110, 16, 420, 200}, 98, 232}},
      // below the panel: 300 - 232 - 70 < 62
      {"no room anywhere: above, over the code at its smallest",
       {640, 300},
       {},
       {340, 70},
       280,
       {{110, 16, 420, 200}, 62}},
      // beside 1280 - 904 = 376 and above 1024 - 2 x 480 = 64 (a tall link)
      {"a tall link leaves the code larger beside",
       {1280, 1024},
       {},
       {340, 480},
       716,
       {{844, 412, 420, 200}, 376}},
      // The panel 16 below the bar; centred the code would keep 600 - 2 x 296 = 8, below the
      // panel 600 - 296 - 70 = 234.
      {"800 x 600 under a top bar of 64",
       {800, 600},
       {0, 64, 800, 536},
       {340, 70},
       420,
       {{190, 80, 420, 200}, 234, 296}},
      // above: 1024 - 2 x 296 = 432, more than beside
      {"1280 x 1024 under a top bar of 64",
       {1280, 1024},
       {0, 64, 1280, 960},
       {340, 70},
       716,
       {{430, 80, 420, 200}, 432}},
      {"1920 x 1080 under a top bar of 64: beside, centred on the work area's height",
       {1920, 1080},
       {0, 64, 1920, 1016},
       {340, 70},
       756,
       {{1484, 472, 420, 200}, 756}},
      // beside: 2 x (1856 - 452) - 1920 = 888
      {"a dock at the right",
       {1920, 1080},
       {0, 0, 1856, 1080},
       {340, 70},
       756,
       {{1420, 440, 420, 200}, 756}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect area = c.area.width ? c.area : Rect{0, 0, c.window.width, c.window.height};
    const PanelPlace place =
        placePanelBesideLink(c.window, area, {420, 200}, c.link, c.pictureSide, 62, 16);
    EXPECT_EQ(place, c.expected);
    // The panel inside the work area, the code and the link on the window and clear of the
    // panel; only where the code keeps no more than its smallest side may the panel cover it.
    // The window centres the code across, and on the height as far as the link under it and
    // the top it is given allow.
    const Rect& p = place.panel;
    EXPECT_TRUE(p.x >= area.x && p.y >= area.y && p.x + p.width <= area.x + area.width &&
                p.y + p.height <= area.y + area.height);
    const int s = place.pictureSide, H = c.window.height;
    const Rect code{(c.window.width - s) / 2,
                    std::max(std::min((H - s) / 2, H - s - c.link.height), place.pictureTop), s, s};
    const Rect link{(c.window.width - c.link.width) / 2, code.y + s, c.link.width, c.link.height};
    EXPECT_LE(link.y + link.height, H);
    const auto apart = [](const Rect& a, const Rect& b) {
      return a.x + a.width + 16 <= b.x || b.x + b.width + 16 <= a.x || a.y + a.height + 16 <= b.y ||
             b.y + b.height + 16 <= a.y;
    };
    if (s > 62) {
      EXPECT_TRUE(apart(p, code)) << "the panel over the code";
      EXPECT_TRUE(apart(p, link)) << "the panel over the link";
    }
  }
  // Alike both ways: beside.
  EXPECT_EQ(
      placePanelBesideLink({1000, 1000}, {0, 0, 1000, 1000}, {100, 100}, {100, 50}, 700, 62, 0),
      (PanelPlace{{900, 450, 100, 100}, 700}));
}

TEST(PictureLayout, AWindowGoesNearestTheCentreClearOfThePanel) {
  struct Case {
    const char* what;
    Rect area, keepClear;
    Size window;
    int gap;
    Rect expected;
  } cases[] = {
      {"below a panel at the top",
       {0, 0, 1280, 1024},
       {430, 16, 420, 200},
       {500, 300},
       16,
       {390, 362, 500, 300}},
      {"pushed down below it",
       {0, 0, 800, 600},
       {190, 16, 420, 200},
       {474, 250},
       16,
       {163, 232, 474, 250}},
      {"centred, left of a panel at the right",
       {0, 0, 1920, 1080},
       {1484, 440, 420, 200},
       {600, 300},
       16,
       {660, 390, 600, 300}},
      {"a display with an origin",
       {1920, 0, 1280, 1024},
       {2350, 16, 420, 200},
       {500, 300},
       16,
       {2310, 362, 500, 300}},
      // above and below alike (150 away), nearer than left or right (250 away): the first
      {"the nearest band",
       {0, 0, 1000, 1000},
       {400, 400, 200, 200},
       {300, 100},
       0,
       {350, 300, 300, 100}},
      {"no band takes it: centred",
       {0, 0, 800, 600},
       {100, 100, 600, 400},
       {500, 300},
       16,
       {150, 150, 500, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeClearOf(c.area, c.keepClear, c.window, c.gap), c.expected);
  }
}

}  // namespace
