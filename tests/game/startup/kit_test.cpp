// The shared kit's small scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/kit/kit.h"

namespace {

void one_empty_room() {
  eng::RoomDef r;
  r.id = 1;
  r.name = "rm_empty";
  eng::room_define(r);
  eng::set_first_room(1);
}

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
  game::dlog();
  game::dlog("download retry", 3, 0.25);
  const auto& log = eng::platform::recent_log();
  std::vector<std::string> want = {"download retry", "3", "0.25"};
  ASSERT_GE(log.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), want);
  EXPECT_EQ(log.size(), want.size());

  std::ifstream f(d.data_dir() / "crash.log");
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "download retry\n3\n0.25\n");
}

TEST(Kit, TextLinesRoundTrip) {
  EXPECT_EQ(game::text_read_lines("a\r\nb\n\nc\n"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(game::text_read_lines("x"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(game::text_read_lines("").empty());
  EXPECT_EQ(game::text_write_lines({"a", "", "c"}), "a\n\nc\n");
}

TEST(Kit, ArrayLvalReadsBetweenNeighbours) {
  const std::vector<double> v = {0, 10, 30};
  EXPECT_DOUBLE_EQ(game::array_lval(v, 0.5), 5);
  EXPECT_DOUBLE_EQ(game::array_lval(v, 1.25), 15);
  EXPECT_DOUBLE_EQ(game::array_lval(v, 2), 30);
  EXPECT_DOUBLE_EQ(game::array_lval(v, 7), 30);
  EXPECT_DOUBLE_EQ(game::array_lval(v, -1), 0);
}

}  // namespace
