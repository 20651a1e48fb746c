// Whole puzzle rounds through the real loop: from the room's start, by
// touches (or by the tutorial's auto demo for the first piece), to the room
// the scene's ending opens, with the tutorial flag saved.
#include "puzzle_fixture.h"

namespace {

using namespace puzzle_test;
using game::Variant;

struct RoundCase {
  Variant variant;
  int stage;
  const char* pack;
  int pieces;
  game::Room next;
};
const RoundCase kRounds[] = {
    {Variant::vehicle, 1, "g1_yellow_truck", 5, game::rm_gas},
    {Variant::vehicle, 2, "g2_red_jeep", 5, game::rm_gas},
    {Variant::vehicle, 3, "g3_crane", 5, game::rm_gas},
    {Variant::vehicle, 6, "g4_mini_jeep", 5, game::rm_gas},
    {Variant::vehicle, 7, "g5_long_jeep", 6, game::rm_gas},
    {Variant::vehicle, 8, "g6_pickup", 5, game::rm_gas},
    {Variant::skeleton, 4, "trex", 6, game::rm_dino_revive},
    {Variant::skeleton, 9, "tric", 2, game::rm_dino_revive},
    {Variant::egg, 9, "egg_tric", 3, game::rm_dino_puzzle},
    {Variant::map, 0, "map_na_1", 6, game::rm_stones_break},
    {Variant::map, 5, "map_na_2", 5, game::rm_stones_break},
};

const char* metric_name(Variant v) {
  const char* names[] = {"puzzle_car", "puzzle_dino", "puzzle_egg", "puzzle_map"};
  return names[static_cast<int>(v)];
}

// The first hint line of a tutorial, up to its last digit.
const char* first_tutorial_hint(Variant v) {
  switch (v) {
    case Variant::vehicle:
    case Variant::egg: return "ph_light_tutor_auto_puzzle_";
    case Variant::skeleton: return "ph_lets_assemble_";
    case Variant::map: return "ph_light_tutor_puzzle_";
  }
  return "";
}

std::string name_of(const RoundCase& c) { return std::string(c.pack) + " at stage " + std::to_string(c.stage); }

class Round : public PuzzleTest, public ::testing::WithParamInterface<RoundCase> {
 protected:
  // From the completion on: the room is left for the right room, with the
  // flag saved as 1.
  void expect_ending(const RoundCase& c) {
    const char* flag = room_of(c.variant).flag;
    ASSERT_TRUE(drv->until([&] { return drv->room() != room_of(c.variant).room; }, 600));
    EXPECT_EQ(drv->room(), c.next);
    EXPECT_EQ(saved_flag(flag), 1);
    const bool egg = c.variant == Variant::egg;
    EXPECT_EQ(count_events(egg ? "6_egg_assembled" : "103_exit_success"), 1);
    EXPECT_EQ(count_events(egg ? "egg_assembled" : "102_exit"), 1);
  }
};

// One case a test, so the rounds run side by side.
TEST_P(Round, PlayedByTouchFromStartToTheNextRoom) {
  const RoundCase& c = GetParam();
  SCOPED_TRACE(name_of(c));
  enter(c.variant, c.stage, 1);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->pack, c.pack);
  EXPECT_EQ(static_cast<int>(pieces().size()), c.pieces);
  EXPECT_EQ(static_cast<int>(slots().size()), c.pieces);
  ASSERT_EQ(count_events("1_enter"), 1);
  // A level event: the stage's level, the room's analytics name, the run.
  const auto enter_event = events_with("1_enter").front();
  EXPECT_EQ(enter_event["category"], std::string("inst_0.0.34+level_") + (c.stage <= 4 ? "1" : "2"));
  EXPECT_EQ(enter_event["values"], nlohmann::json::array({metric_name(c.variant), "1_enter", "1"}));
  finish_by_input();
  if (HasFatalFailure()) return;
  EXPECT_EQ(count_events("5_success_detail_" + std::to_string(pieces().front()->ind)) > 0, true);
  expect_ending(c);
}

TEST_P(Round, TutorialDemoPlacesTheTopPieceThenTouchFinishes) {
  const RoundCase& c = GetParam();
  SCOPED_TRACE(name_of(c));
  enter(c.variant, c.stage, 0);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->active, 1);
  game::puzzle_piece* top = in_cell(0);
  ASSERT_NE(top, nullptr);
  // Image 2 lies on top, except in the skeleton puzzle.
  if (c.variant != Variant::skeleton) {
    EXPECT_EQ(controller()->bar_order.front(), 2);
  }
  // Locked until the demo: a touch does nothing.
  drag_piece(top, top->x + 200, top->y, 5);
  EXPECT_EQ(top->md, 0);
  EXPECT_FALSE(top->busy);
  eng::Ref<game::puzzle_piece> demo(top);

  // Doing nothing: a hint line, then the hand carries the top piece into
  // its slot.
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_help_drag>(); }, 60 * 12));
  std::string hint;
  int lines = 0;
  const auto started = drv->sounds_started();
  for (size_t i = sounds_at_entry; i < started.size(); ++i)
    if (started[i].find("ph_") != std::string::npos) hint = started[i], ++lines;
  // The vehicle and map tutorials play their intro line first; the
  // skeleton and egg ones go straight to the hint.
  const bool intro = c.variant == Variant::vehicle || c.variant == Variant::map;
  EXPECT_EQ(lines, intro ? 2 : 1);
  EXPECT_NE(hint.find(first_tutorial_hint(c.variant)), std::string::npos) << hint;
  ASSERT_TRUE(drv->until([&] { return demo.alive() && demo->busy == 1; }, 60 * 4));
  EXPECT_EQ(demo->help_cnt, 1);
  ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_help_drag>() && all_at_rest(); }, 200));
  EXPECT_EQ(controller()->active, 0);
  EXPECT_EQ(saved_flag(room_of(c.variant).flag), 0);  // only completion sets it
  for (auto* p : pieces()) EXPECT_EQ(p->mt_enable, 1);

  if (c.pieces > 1) {
    finish_by_input();
    if (HasFatalFailure()) return;
  }
  expect_ending(c);
}

INSTANTIATE_TEST_SUITE_P(Rounds, Round, ::testing::ValuesIn(kRounds),
                         [](const ::testing::TestParamInfo<RoundCase>& i) {
                           return std::string(i.param.pack) + "_stage" + std::to_string(i.param.stage);
                         });

}  // namespace
