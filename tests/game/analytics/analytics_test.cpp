// Analytics events, screen and level names, and the room timer.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/analytics/Analytic.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// The tests only ever enter rm_menu, rm_pause and rm_puzzle; other room ids, such as rm_gas, are
// just passed as arguments to be named.
void install() {
  test_support::install_rooms({game::rm_menu, game::rm_pause, game::rm_puzzle, game::rm_menu_dev}, game::rm_menu);
}

// Each test gets a fresh fixture, and with it its own driver. The driver is a member with an
// initializer, so it is already constructed when SetUp resets the globals and runs the first
// frame.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  // The single frame carries out the room change, so callers can check the new room's state
  // straight after this returns.
  void go(int room) {
    eng::room_goto(room);
    drv.frames(1);
  }
  eng::testing::Driver drv{install};
};

// The category joins install type, version and name, as in "reinst_0.0.34+main_menu". Stage 5
// makes the level category end in level_2.
TEST_F(AnalyticsTest, EventsAreOneLineWithCategoryAndValues) {
  g().instal_type = "reinst";
  g().run_count = 3;
  g().cur_stage = 5;
  game::send_event(game::analytics_category("main_menu"), {"action_0", game::run_text()});
  game::send_event(game::level_category(), {game::get_metric_name(game::rm_puzzle), "1_enter", game::run_text()});
  // The run count travels as the text "3", while a plain 7 has to stay a JSON number.
  game::send_event(game::level_category(), {"reviving_dino", "4_area_cleaned_1", game::run_text(), 7});

  auto lines = drv.analytics();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"category", "reinst_0.0.34+main_menu"}, {"values", {"action_0", "3"}}}));
  EXPECT_EQ(lines[1], (nlohmann::json{{"category", "reinst_0.0.34+level_2"},
                                      {"values", {"puzzle_car", "1_enter", "3"}}}));
  EXPECT_TRUE(lines[2]["values"][3].is_number());
  EXPECT_EQ(lines[2]["values"][3], 7);
}

// The values come in a fixed order: room name, event id, optional detail, run count, optional
// value after the run count.
TEST_F(AnalyticsTest, LevelEventsNameTheirRoomAndCarryAValueAfterTheRunCount) {
  g().instal_type = "inst";
  g().run_count = 4;
  g().cur_stage = 1;
  // The pause is the running room here, so the names expected for the next four events can only
  // come from their room field.
  go(game::rm_pause);
  using game::LevelEvent;
  game::level_event(LevelEvent{.id = "100_pause_enter", .room = game::rm_puzzle});
  game::level_event(LevelEvent{.id = "0_hose_hint", .room = game::rm_gas, .after_run = "2"});
  game::level_event(LevelEvent{.id = "4_area_cleaned_1", .room = game::rm_dino_revive, .after_run = 3});
  game::level_event(LevelEvent{.id = "0_hint_soap", .room = game::rm_wash, .detail = "1"});
  // The last two events give no room and take the running one, hence "puzzle_car".
  go(game::rm_puzzle);
  game::level_event("1_enter");
  game::level_event("2_first_tap", "before_hint");
  auto lines = drv.analytics();
  ASSERT_EQ(lines.size(), 6u);
  for (const auto& l : lines) EXPECT_EQ(l["category"], "inst_0.0.34+level_1");
  const nlohmann::json want[] = {
      {"puzzle_car", "100_pause_enter", "4"},    {"fuel_station", "0_hose_hint", "4", "2"},
      {"reviving_dino", "4_area_cleaned_1", "4", 3}, {"car_wash", "0_hint_soap", "1", "4"},
      {"puzzle_car", "1_enter", "4"},            {"puzzle_car", "2_first_tap", "before_hint", "4"},
  };
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i]["values"], want[i]) << i;
  EXPECT_TRUE(lines[2]["values"][3].is_number());
  EXPECT_TRUE(lines[1]["values"][3].is_string());
}

struct NameCase {
  int room;
  int stage;
  const char* name;
};

TEST_F(AnalyticsTest, MetricNamesOfTheRooms) {
  // Sets the running room that the last two rows fall back to: rm_menu_dev gives "rm_pause", not a
  // name of its own.
  go(game::rm_pause);
  const NameCase cases[] = {
      {game::rm_puzzle, 1, "puzzle_car"},        {game::rm_gas, 1, "fuel_station"},
      {game::rm_wash, 1, "car_wash"},            {game::rm_action_lvl, 4, "facts"},
      {game::rm_action_lvl, 9, "facts"},         {game::rm_action_lvl, 1, "excavation"},
      {game::rm_action_click_lvl, 2, "excavation"}, {game::rm_action_click_lvl, 9, "facts"},
      {game::rm_map_puzzle, 0, "puzzle_map"},    {game::rm_dino_puzzle, 4, "puzzle_dino"},
      {game::rm_egg_puzzle, 9, "puzzle_egg"},    {game::rm_cleaning_finds, 0, "bone_cleaning"},
      {game::rm_stones_break, 0, "excavation"},  {game::rm_dino_revive, 4, "reviving_dino"},
      {game::rm_langSel, 0, "language_menu"},    {game::rm_start, 0, "logo"},
      {game::rm_menu, 0, "main_menu"},           {game::rm_parental, 0, "parent_corner"},
      // Any other room: the name of the room running now.
      {game::rm_pause, 0, "rm_pause"},           {game::rm_menu_dev, 0, "rm_pause"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.room);
    g().cur_stage = c.stage;
    EXPECT_EQ(game::get_metric_name(c.room), c.name);
  }
}

// The level changes between stages 4 and 5. With chapter 1 the result is empty, although the stage
// is still 10 from the last row.
TEST_F(AnalyticsTest, LevelOfTheStage) {
  const std::pair<int, const char*> cases[] = {{0, "1"}, {4, "1"}, {5, "2"}, {10, "2"}};
  for (auto [stage, level] : cases) {
    g().cur_stage = stage;
    EXPECT_EQ(game::get_level_num(), level) << stage;
  }
  // Cleared first so that the message found below must come from the call with the changed
  // chapter.
  eng::platform::clear_recent_log();
  g().cur_chapter = 1;
  EXPECT_EQ(game::get_level_num(), "");
  const auto& log = eng::platform::recent_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "WRONG CHAPTER, CHECK ERROR"), log.end());
}

// The timer is created in the menu and read after room changes, so these tests depend on it
// outliving the room it was made in.
class RoomTimerTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    timer = eng::instance_create<game::Analytic>(0, 0);
    go(game::rm_puzzle);
  }
  // Counts a second as 60 frames; the expected times hold only at that step rate.
  void seconds(int n) { drv.frames(60 * n); }
  eng::Ref<game::Analytic> timer;
};

TEST_F(RoomTimerTest, TheTwelfthSecondIsTheFirstBucket) {
  seconds(11);
  EXPECT_EQ(timer->time, 11);
  EXPECT_EQ(timer->timer, 0);
  seconds(1);
  EXPECT_EQ(timer->time, 12);
  EXPECT_EQ(timer->timer, 1);
  EXPECT_EQ(timer->timer_pre, 0);  // it changed in this very step
}

// The rows probe both sides of several limits: 91 is still bucket 5 and 92 is 6, 301 is 9 and 302
// is 10. Bucket 10 has no upper end, as 1000 shows.
TEST_F(RoomTimerTest, LongStaysFallIntoTheirBuckets) {
  // Each row: the second reached -> its bucket (the timer is set one second
  // short of it and then runs that second).
  const std::pair<int, int> rows[] = {{21, 1},  {22, 2},  {32, 3},  {42, 4},  {52, 5},  {91, 5},
                                      {92, 6},  {122, 7}, {182, 8}, {242, 9}, {301, 9}, {302, 10},
                                      {1000, 10}};
  for (auto [sec, bucket] : rows) {
    // For the row {92, 6} the time is set to 91, and the 60 frames that follow bring exactly one
    // tick, to 92. The bucket follows from the time alone, so rows may skip ahead.
    timer->time = sec - 1;
    seconds(1);
    EXPECT_EQ(timer->time, sec);
    EXPECT_EQ(timer->timer, bucket) << sec << " s";
  }
}

// Entering the pause keeps 30 s and bucket 2, and three seconds there add nothing. Going back to
// the puzzle is what starts the count again from 0.
TEST_F(RoomTimerTest, ThePauseNeitherCountsNorResets) {
  timer->time = 29;
  seconds(1);
  ASSERT_EQ(timer->time, 30);
  go(game::rm_pause);
  seconds(3);
  EXPECT_EQ(timer->time, 30);
  EXPECT_EQ(timer->timer, 2);
  go(game::rm_puzzle);
  EXPECT_EQ(timer->time, 0);
  EXPECT_EQ(timer->timer, 0);
  seconds(2);
  EXPECT_EQ(timer->time, 2);
}

// Unlike the pause, the menu clears the time on entry and then counts its own seconds: 16 s in
// bucket 1 drops to 0, then reaches 1 in bucket 0.
TEST_F(RoomTimerTest, EveryOtherRoomStartsAgainAtZero) {
  timer->time = 15;
  seconds(1);
  ASSERT_EQ(timer->timer, 1);
  go(game::rm_menu);
  EXPECT_EQ(timer->time, 0);
  seconds(1);
  EXPECT_EQ(timer->time, 1);
  EXPECT_EQ(timer->timer, 0);
}

}  // namespace
