// The playing bot's players of the tap-driven rooms, each taken from its
// room's row and playing one visit through the real loop by touch alone: a
// tutorial visit and a second one at every stage the room serves, each
// ending in the right next room with the right transition, the tutorial
// flag and the progress saved and the room's events sent.
#include <memory>
#include <string>

#include "paleo_fixture.h"
#include "shell/autoplay/autoplay.h"
#include "shell/rooms/room_table.h"

namespace {

using namespace paleo_test;

struct BotCase {
  const char* name;
  game::Room room;
  int stage;
  int tutorial_done;
  game::Room next;
  int transition;       // of the next room's entry
  const char* flag;     // tutorial flag saved at the end
  bool raises_progress; // "last_na" and the progress raised to the next stage
};
void PrintTo(const BotCase& c, std::ostream* os) { *os << c.name; }

using game::kSwapFade;
using game::kSwapSlide;
constexpr auto kStones = game::rm_stones_break, kScene = game::rm_action_lvl, kClick = game::rm_action_click_lvl;

const BotCase kCases[] = {
    {"Excavation0Tutorial", kStones, 0, 0, game::rm_cleaning_finds, kSwapFade, "tutor_stones_break", false},
    {"Excavation0Again", kStones, 0, 1, game::rm_cleaning_finds, kSwapFade, "tutor_stones_break", false},
    {"Excavation5Tutorial", kStones, 5, 0, game::rm_cleaning_finds, kSwapFade, "tutor_stones_break", false},
    {"Excavation5Again", kStones, 5, 1, game::rm_cleaning_finds, kSwapFade, "tutor_stones_break", false},
    {"Story1Tutorial", kScene, 1, 0, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story1Again", kScene, 1, 1, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story3Tutorial", kScene, 3, 0, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story3Again", kScene, 3, 1, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story6Tutorial", kScene, 6, 0, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story6Again", kScene, 6, 1, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story8Tutorial", kScene, 8, 0, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Story8Again", kScene, 8, 1, game::rm_wash, kSwapSlide, "tutor_action", true},
    {"Facts4Tutorial", kScene, 4, 0, game::rm_map_puzzle, kSwapFade, "tutor_action", true},
    {"Facts4Again", kScene, 4, 1, game::rm_map_puzzle, kSwapFade, "tutor_action", true},
    {"Facts9Tutorial", kScene, 9, 0, game::rm_menu, kSwapFade, "tutor_action", true},
    {"Facts9Again", kScene, 9, 1, game::rm_menu, kSwapFade, "tutor_action", true},
    {"Dig2Tutorial", kClick, 2, 0, game::rm_wash, kSwapSlide, "tutor_action_click", true},
    {"Dig2Again", kClick, 2, 1, game::rm_wash, kSwapSlide, "tutor_action_click", true},
    {"Dig7Tutorial", kClick, 7, 0, game::rm_wash, kSwapSlide, "tutor_action_click", true},
    {"Dig7Again", kClick, 7, 1, game::rm_wash, kSwapSlide, "tutor_action_click", true},
};

class BotPlays : public PaleoTest, public ::testing::WithParamInterface<BotCase> {
 protected:
  void TearDown() override {
    eng::set_input_source({});
    PaleoTest::TearDown();
  }
};

TEST_P(BotPlays, TheRoomToItsEndByTouch) {
  const BotCase& c = GetParam();
  g().setting["na"] = c.stage;
  g().setting["last_na"] = c.stage;
  enter(c.room, c.stage, {{c.flag, c.tutorial_done}});

  // The bot's own loop for one room: the player acts while the room runs,
  // input is open and the hand is idle; the hand plays out its gestures.
  const game::RoomSpec* spec = game::room_spec(c.room);
  ASSERT_TRUE(spec && spec->player) << "the room's row has no player";
  std::unique_ptr<game::autoplay::RoomPlayer> player = spec->player();
  game::autoplay::Hand hand(static_cast<uint64_t>(c.stage) * 31 + static_cast<uint64_t>(c.tutorial_done));
  eng::set_input_source([&] {
    if (drv->room() == c.room && !hand.busy() && !game::autoplay::input_held()) player->act(hand);
    hand.step();
  });

  int seen_transition = -1;
  ASSERT_TRUE(drv->until(
      [&] {
        if (drv->room() == c.next && seen_transition < 0) seen_transition = transition();
        return drv->room() != c.room;
      },
      player->frame_budget()))
      << "not finished within the player's frame budget";
  EXPECT_EQ(drv->room(), c.next);
  EXPECT_EQ(seen_transition, c.transition);
  EXPECT_EQ(saved(c.flag), 1);
  if (c.raises_progress) {
    EXPECT_EQ(saved("last_na"), c.stage + 1);
    EXPECT_EQ(saved("na"), c.stage + 1);
  }
  const auto ids = event_ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), "1_enter");
  EXPECT_EQ(count_events("103_exit_success"), 1);
  EXPECT_EQ(count_events("102_exit"), 1);
  // Taps were counted: the excavation's from 0, the scenes' and the dig's from 1.
  const bool facts = c.stage == 4 || c.stage == 9;
  EXPECT_EQ(count_events(c.room == kStones ? "4_tap_action_0" : facts ? "3_tap_action_1" : "4_tap_action_1"), 1);
  if (c.room != kStones) EXPECT_EQ(count_events("2_first_tap"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rooms, BotPlays, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
