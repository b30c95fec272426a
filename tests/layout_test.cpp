// The main window's layout as a pure computation over the font metrics.
#include "layout.h"
#include "pelmor.h"

#include <gtest/gtest.h>

namespace {

// Each row of expected gives a control's identifier and rectangle in kMainControls order. The
// identifier is checked too, so reordering kMainControls fails with the 1-based row number in the
// message.
TEST(Layout, PixelsForFont16By7) {
  MainLayout l = ComputeMainLayout(16, 7, 18, 20, 1);
  EXPECT_EQ(l.dHc, 2.0);
  EXPECT_EQ(l.dWc, 1.75);
  EXPECT_EQ(l.cxWindow, 418);
  EXPECT_EQ(l.cyWindow, 460);
  const struct {
    int id, x, y, cx, cy;
  } expected[kMainControlCount] = {
      {-1, 14, 14, 392, 50},   {200, 22, 26, 22, 26},
      {106, 56, 32, 343, 16},  {-1, 14, 74, 392, 50},
      {201, 22, 86, 22, 26},   {102, 56, 92, 343, 16},
      {112, 336, 154, 24, 28}, {104, 17, 138, 71, 26},
      {105, 112, 138, 71, 26}, {110, 206, 138, 71, 26},
      {113, 309, 194, 89, 28}, {1, 309, 232, 89, 28},
      {111, 309, 272, 89, 28}, {2, 309, 312, 89, 28},
      {998, 309, 370, 89, 28}, {107, 15, 176, 266, 238},
  };
  for (int i = 0; i < kMainControlCount; i++) {
    const Placement &p = l.controls[i];
    EXPECT_EQ(kMainControls[i].id, expected[i].id) << "row " << i + 1;
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.cx, p.cy}),
              (std::vector<int>{expected[i].x, expected[i].y, expected[i].cx,
                                expected[i].cy}))
        << "row " << i + 1 << " id " << expected[i].id;
  }
}

// The browse control's right edge is the sum of its separately truncated x and cx, 22 + 22.
TEST(Layout, EachCoordinateIsTruncatedByItself) {
  MainLayout l = ComputeMainLayout(16, 7, 18, 20, 1);
  const Placement &browse = l.controls[1];
  EXPECT_EQ(browse.x + browse.cx, 44); // not trunc(26 * 1.75) = 45
}

// Only the window size is checked for the larger font.
TEST(Layout, Font20By9) {
  MainLayout l = ComputeMainLayout(20, 9, 18, 20, 1);
  EXPECT_EQ(l.cxWindow, 537);
  EXPECT_EQ(l.cyWindow, 18 + 20 + 2 + 525);
}

// The expected origins agree with half the screen minus half the window, each half truncated. A
// window 419 wide gives 320 - 209 = 111 rather than (640 - 419) / 2 = 110. A window wider than the
// screen gets a negative origin: 320 - 350 = -30.
TEST(Layout, Centring) {
  const struct {
    int cxScreen, cyScreen, cx, cy, x, y;
  } cases[] = {
      {640, 480, 418, 460, 111, 10},
      {640, 480, 419, 460, 111, 10},
      {640, 480, 700, 460, -30, 10},
      {1920, 1080, 418, 460, 751, 310},
  };
  for (const auto &c : cases) {
    POINT p = CenterWindowOrigin(c.cxScreen, c.cyScreen, c.cx, c.cy);
    EXPECT_EQ((std::vector<int>{p.x, p.y}), (std::vector<int>{c.x, c.y}))
        << c.cx << "x" << c.cy << " on " << c.cxScreen << "x" << c.cyScreen;
  }
}

// Every value from 0 to 11 is checked, so any show state other than 2, 6 and 7 that yields 1 also
// fails.
TEST(Layout, MinimizeBoxFollowsShowState) {
  for (int show = 0; show <= 11; show++)
    EXPECT_EQ(MinimizeCheckState(show),
              show == 2 || show == 6 || show == 7 ? 1 : 0)
        << "nCmdShow " << show;
}

} // namespace
