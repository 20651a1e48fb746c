// The playing bot's car-wash player, with the game standing in the wash: it
// foams, scrubs and rinses by touch to the end of the stage, on a tutorial
// visit (after the two demos) and on a second visit. The player runs as the
// bot runs it: as the runner's input source, acting whenever its hand is idle
// and nothing holds input.
#include "wash_fixture.h"

#include "engine/runner.h"
#include "shell/autoplay/autoplay.h"
#include "vehicle_service/wash_autoplay.h"

namespace {

using namespace wash_test;

struct BotCase {
  const char* name;
  WashCase wash;
  int tutor;
};

class WashBot : public WashTest, public ::testing::WithParamInterface<BotCase> {
 protected:
  WashBot() { extra_args = {"--window", "320x180"}; }
  void TearDown() override {
    eng::set_input_source({});
    WashTest::TearDown();
  }
};

TEST_P(WashBot, WashesTheVehicleByTouchToTheEndOfTheStage) {
  const BotCase& c = GetParam();
  enter(c.wash.stage, c.tutor);
  ASSERT_NE(controller(), nullptr);
  game::autoplay::Hand hand(3);
  game::wash_player player;
  int frames = 0;
  eng::set_input_source([&] {
    if (drv->room() != game::rm_wash) return;
    ++frames;
    if (!hand.busy() && !game::autoplay::input_held()) player.act(hand);
    hand.step();
  });
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, player.frame_budget() + 600))
      << "the bot never finished the wash";
  EXPECT_LE(frames, player.frame_budget());
  EXPECT_EQ(saved_flag("tutor_wash"), 1);
  const std::vector<std::string> want = {"1_enter",      "2_start_soap", "0_hint_soap",      "3_end_soap",
                                         "4_start_brush", "0_hint_brush", "5_end_brush",      "6_start_wash",
                                         "0_hint_wash",  "7_end_wash",   "103_exit_success", "102_exit"};
  EXPECT_EQ(event_ids(), want);
}

const BotCase kCases[] = {
    {"TutorialVisit", kStages[0], 0},
    {"SecondVisit", kStages[4], 1},
};

INSTANTIATE_TEST_SUITE_P(Wash, WashBot, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
