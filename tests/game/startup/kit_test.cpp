// The shared kit's small scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/text.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/kit/kit.h"

namespace {

// Checks the kit's small helpers: interpolation, easing, logging, line splitting, outlined text,
// fonts, box scaling and random picks. The arithmetic and line helpers are called directly, while
// logging, drawing and fonts first get a Driver, with this single empty room as its whole game.
// Drawing is judged by pixels read back from a surface, logging by both the recent log and
// crash.log. Random results are judged by their properties, not by an exact order.
void one_empty_room() {
  eng::RoomDef r;
  r.id = 1;
  r.name = "rm_empty";
  eng::room_define(r);
  eng::set_first_room(1);
}

// The result is (v - a) / (b - a) held to 0..1: 150 between 100 and 300 gives 50 / 200 = 0.25,
// while -3 and 600 against 0..512 stop at 0 and 1.
TEST(Kit, LecfIsAClampedInverseInterpolation) {
  struct Case {
    double a, b, v, want;
  };
  const Case cases[] = {{0, 512, 256, 0.5}, {0, 512, -3, 0}, {0, 512, 600, 1},
                        {0, 512, 0, 0},     {0, 512, 512, 1}, {100, 300, 150, 0.25}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(game::lecf(c.a, c.b, c.v), c.want) << c.v;
}

TEST(Kit, EasedProgressRunsFromZeroToOneWithoutOvershoot) {
  for (int curve = 0; curve <= 3; ++curve) {
    SCOPED_TRACE(curve);
    EXPECT_DOUBLE_EQ(game::get_pos_easing_anim(curve, 0), 0);
    EXPECT_NEAR(game::get_pos_easing_anim(curve, 1), 1, 1e-12);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
      double e = game::get_pos_easing_anim(curve, i / 100.0);
      // No step may fall below the one before, so the curve never runs backwards; the small
      // allowance above 1 is for rounding.
      EXPECT_GE(e, last);
      EXPECT_LE(e, 1 + 1e-12);
      last = e;
    }
  }
  // The transition's curve starts and ends gently.
  EXPECT_LT(game::get_pos_easing_anim(2, 0.1), 0.1);
  EXPECT_GT(game::get_pos_easing_anim(2, 0.9), 0.9);
}

TEST(Kit, DlogWritesEachValueToTheDebugLogAndTheCrashLog) {
  eng::testing::Driver d(one_empty_room);
  eng::platform::clear_recent_log();
  // A call without values must add nothing; the exact size check below would catch an extra line.
  game::dlog();
  game::dlog("download retry", 3, 0.25);
  const auto& log = eng::platform::recent_log();
  std::vector<std::string> want = {"download retry", "3", "0.25"};
  // Guards the iterator arithmetic below, since end() - 3 needs at least three entries.
  ASSERT_GE(log.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), want);
  EXPECT_EQ(log.size(), want.size());

  std::ifstream f(d.data_dir() / "crash.log");
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "download retry\n3\n0.25\n");
}

TEST(Kit, TextLinesRoundTrip) {
  // Both "\r\n" and "\n" end a line, a blank line is kept as an empty entry, and the final newline
  // adds none.
  EXPECT_EQ(game::text_read_lines("a\r\nb\n\nc\n"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(game::text_read_lines("x"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(game::text_read_lines("").empty());
  EXPECT_EQ(game::text_write_lines({"a", "", "c"}), "a\n\nc\n");
}

TEST(Kit, ArrayLvalReadsBetweenNeighbours) {
  const std::vector<double> v = {0, 10, 30};
  EXPECT_DOUBLE_EQ(game::array_lval(v, 0.5), 5);
  // Index 1.25 lies a quarter of the way from 10 to 30: 10 + 0.25 * 20 = 15. Indices outside the
  // array take the nearest end value.
  EXPECT_DOUBLE_EQ(game::array_lval(v, 1.25), 15);
  EXPECT_DOUBLE_EQ(game::array_lval(v, 2), 30);
  EXPECT_DOUBLE_EQ(game::array_lval(v, 7), 30);
  EXPECT_DOUBLE_EQ(game::array_lval(v, -1), 0);
}

TEST(Kit, OutlinedTextBreaksLinesAtHashesAndAlignsThemLeft) {
  eng::testing::Driver d(one_empty_room);
  d.frames(1);
  namespace gfx = eng::gfx;
  const int w = 240, h = 120;
  eng::SurfaceId s = gfx::surface_create(w, h);
  gfx::surface_set_target(s);
  // Cleared to alpha 0, so the opacity tests below pick up just what the text call drew.
  gfx::clear(eng::kBlack, 0);
  gfx::font_set(game::font0());
  gfx::text_align(gfx::HAlign::left, gfx::VAlign::top);
  game::draw_text_outline_t(10, 10, "x:1#y:222222", eng::kWhite, eng::Color(0, 0, 255), 1, 0);
  // The outline's blue must not stay behind as the current draw colour.
  EXPECT_EQ(gfx::get_color(), eng::kWhite);
  gfx::surface_reset_target();
  std::vector<uint8_t> px = gfx::surface_pixels(s);
  // Rows with white ink, and the left edge of each run of such rows.
  std::vector<int> left_of_row(h, w);
  bool blue = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four bytes a pixel, in rows of w pixels: x = 10, y = 2 starts at byte (2 * 240 + 10) * 4 =
      // 1960.
      const uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // White needs high red as well as high blue, which keeps the blue outline out of the
      // measured edge.
      if (p[3] > 200 && p[0] > 200 && p[2] > 200) left_of_row[y] = std::min(left_of_row[y], x);
      if (p[3] > 200 && p[0] < 60 && p[2] > 200) blue = true;
    }
  // A value of w marks a row without white. A white row after such a gap opens a new band, and the
  // rows joined to it can only move its left edge further left.
  std::vector<int> band_left;
  for (int y = 0; y < h; ++y)
    if (left_of_row[y] < w && (y == 0 || left_of_row[y - 1] == w)) band_left.push_back(left_of_row[y]);
    else if (left_of_row[y] < w) band_left.back() = std::min(band_left.back(), left_of_row[y]);
  ASSERT_EQ(band_left.size(), 2u) << "two lines";
  EXPECT_NEAR(band_left[0], band_left[1], 3);
  EXPECT_NEAR(band_left[0], 10 + eng::text::kMargin, 4);
  EXPECT_TRUE(blue) << "the outline";
  gfx::surface_free(s);
}

TEST(Kit, NamedFontsAndTheTextScaleThatFitsABox) {
  eng::testing::Driver d(one_empty_room);
  d.frames(1);
  namespace gfx = eng::gfx;
  EXPECT_EQ(game::font0(), game::font0());
  EXPECT_NE(game::font0(), game::fnt_default());
  // Has to be set before measuring, so that the size here and the scale below refer to the same
  // font.
  gfx::font_set(game::fnt_default());
  const std::string task = "7 + 3 = ?";
  const eng::Vec2 size = gfx::text_size(task);
  ASSERT_GT(size.x, 0);
  struct Case {
    double w, h;
  } cases[] = {{size.x * 3, size.y * 2}, {size.x / 2, size.y * 4}, {size.x, size.y}};
  for (const Case& c : cases) {
    const double k = game::text_scale_box(c.w, c.h, task);
    EXPECT_LE(size.x * k, c.w + 1e-9);
    EXPECT_LE(size.y * k, c.h + 1e-9);
    // The scale is the largest that fits, so one side must touch the box. With a box 3 times as
    // wide and 2 times as high as the text, the height decides and the scale is 2.
    EXPECT_TRUE(std::abs(size.x * k - c.w) < 1e-9 || std::abs(size.y * k - c.h) < 1e-9);
  }
  EXPECT_EQ(game::text_scale_box(100, 50, " "), 1);
  gfx::font_set(game::font0());
  EXPECT_LT(gfx::text_size(task).x, size.x);  // the smaller font
}

TEST(Kit, ShuffleKeepsTheValuesAndOneOfReachesEveryTake) {
  // A fixed seed makes the random checks below repeatable.
  eng::platform::seed(7);
  const std::vector<int> base = {0, 1, 2, 3, 4, 5};
  std::set<std::vector<int>> orders;
  for (int i = 0; i < 300; ++i) {
    std::vector<int> v = base;
    game::shuffle(v);
    orders.insert(v);
    // Sorted after its order was recorded; equality with base then proves that no value was lost
    // or doubled.
    std::sort(v.begin(), v.end());
    ASSERT_EQ(v, base);
  }
  EXPECT_GT(orders.size(), 150u);  // of 720 orders
  std::set<std::string> takes;
  // The number appended runs from 1 to the count given, not from 0.
  for (int i = 0; i < 300; ++i) takes.insert(game::one_of("ph_continue_", 4));
  EXPECT_EQ(takes, (std::set<std::string>{"ph_continue_1", "ph_continue_2", "ph_continue_3", "ph_continue_4"}));
  std::vector<int> one = {9};
  game::shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

}  // namespace
