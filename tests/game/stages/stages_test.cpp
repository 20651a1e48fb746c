// Stage progression and the stage catalogue through the real loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "shell/stages/stages.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Finishes stages through set_next_lvl and checks what follows: the progress saved under "na", the
// current stage and the room that opens. Other tests ask the stage catalogue for chapter data,
// vehicles, dinosaurs and the cached vehicle sprite. The state is shared through g(), which SetUp
// resets, so a test sets cur_stage or the stored progress before it calls in. The save is checked
// straight after the call, the room after one more frame. The rooms installed here are the ones
// the progression table can open.
void install() {
  test_support::install_rooms({game::rm_dino_puzzle, game::rm_egg_puzzle, game::rm_map_puzzle, game::rm_menu,
                               game::rm_puzzle},
                              game::rm_menu);
}

class StagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  // Whether this file exists tells the tests if a call saved at all.
  std::filesystem::path settings_file() const { return drv.data_dir() / "setting.json"; }
  // Compares whole log lines, so a line that merely contains the text doesn't count.
  bool logged(const std::string& line) const {
    const auto& log = eng::platform::recent_log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  eng::testing::Driver drv{install};
};

struct NextCase {
  int finished;  // the stage just played
  game::Room opens;
  int cur_stage;  // afterwards
};

TEST_F(StagesTest, FinishingAStageRaisesTheProgressAndOpensTheNext) {
  const NextCase cases[] = {
      {0, game::rm_puzzle, 1},      {1, game::rm_puzzle, 2},     {2, game::rm_puzzle, 3},
      {3, game::rm_dino_puzzle, 4}, {4, game::rm_map_puzzle, 5}, {5, game::rm_puzzle, 6},
      {6, game::rm_puzzle, 7},      {7, game::rm_puzzle, 8},     {8, game::rm_egg_puzzle, 9},
      {9, game::rm_menu, 10},
      // Past the last stage (a developer key at the coming-soon stage).
      {10, game::rm_menu, 10},
  };
  // The cases build on each other: progress is not reset between them, so each one raises it by
  // exactly one, from 0 up to 11.
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.finished);
    g().cur_stage = c.finished;
    eng::platform::clear_recent_log();
    game::set_next_lvl(c.finished + 1);
    EXPECT_EQ(game::get_progress(0), c.finished + 1);
    auto saved = drv.save("setting.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["na"], c.finished + 1);
    EXPECT_TRUE(logged("!set_next_lvl lvl = " + std::to_string(c.finished + 1)));
    // Just the last case passes a level above 10 (10 + 1 = 11), so the chapter line must appear
    // there and be absent for stages 0 to 9.
    EXPECT_EQ(logged("!Chapter completed!"), c.finished + 1 > 10);

    drv.frames(1);
    EXPECT_EQ(drv.room(), c.opens);
    EXPECT_EQ(g().cur_stage, c.cur_stage);
    EXPECT_EQ(g().room_next_, c.opens);
    auto* swap = eng::instance_first<game::obj_swap_room>();
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->type, game::kSwapFade);
    drv.frames(30);  // let the transition finish
  }
}

TEST_F(StagesTest, AProgressAlreadyRaisedIsNotSavedAgain) {
  // Progress 5 is already what finishing stage 4 gives, so no file is written, yet the next room
  // still has to open, as on a replay.
  g().setting["na"] = 5;
  g().cur_stage = 4;
  game::set_next_lvl(5);
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  drv.frames(1);
  EXPECT_EQ(drv.room(), game::rm_map_puzzle);
  EXPECT_EQ(g().cur_stage, 5);
}

struct ProgressCase {
  int stored, lvl;
  int after;
  bool saved;
};

TEST_F(StagesTest, TheProgressOnlyGrows) {
  // An equal level counts as no growth: 3 over 3 leaves the file unwritten, while 3 over 2 raises
  // the progress and saves it.
  const ProgressCase cases[] = {{5, 3, 5, false}, {3, 3, 3, false}, {2, 3, 3, true}, {0, 10, 10, true}};
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " <- " + std::to_string(c.lvl));
    // Removes what an earlier case saved, so a file found afterwards comes from this call;
    // removing a file that isn't there is no error.
    std::filesystem::remove(settings_file());
    g().setting["na"] = c.stored;
    game::set_progress(0, c.lvl);
    EXPECT_EQ(game::get_progress(0), c.after);
    auto saved = drv.save("setting.json");
    EXPECT_EQ(saved.has_value(), c.saved);
    if (saved) {
      EXPECT_EQ((*saved)["na"], c.after);
    }
  }
}

TEST_F(StagesTest, ProgressOfAFreshDeviceAndOfAnUnknownChapter) {
  EXPECT_EQ(game::get_progress(0), 0);
  g().setting["na"] = 7;
  EXPECT_EQ(game::get_progress(0), 7);
  EXPECT_EQ(game::get_name_chapter(0), "na");
  EXPECT_EQ(game::get_stages_cnt(0), 11);
  // An unknown chapter answers with an empty name, no stages and zero progress, even though
  // chapter 0 has progress 7 at this point.
  EXPECT_EQ(game::get_name_chapter(1), "");
  EXPECT_EQ(game::get_stages_cnt(1), 0);
  EXPECT_EQ(game::get_progress(1), 0);
}

TEST_F(StagesTest, VehicleAndDinosaurOfEachStage) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {0, "g1_yellow_truck", "trex"}, {1, "g1_yellow_truck", "trex"}, {2, "g2_red_jeep", "trex"},
      {3, "g3_crane", "trex"},        {4, "", "trex"},                 {5, "", "tric"},
      {6, "g4_mini_jeep", "tric"},    {7, "g5_long_jeep", "tric"},     {8, "g6_pickup", "tric"},
      {9, "", "tric"},                {10, "", ""},
  };
  // Both lookups take no argument and go by cur_stage, so it has to be set before them. Stages 4,
  // 5 and 9 have a dinosaur but no vehicle, and stage 10 has neither.
  for (auto [stage, vehicle, dino] : cases) {
    g().cur_stage = stage;
    EXPECT_EQ(game::get_name_ts(), vehicle) << stage;
    EXPECT_EQ(game::get_name_dino(), dino) << stage;
  }
}

TEST_F(StagesTest, TheVehicleAnimationIsCachedForTheRoom) {
  g().cur_stage = 2;
  eng::SpriteId a = game::get_garage_anim(game::get_name_ts());
  ASSERT_TRUE(eng::gfx::sprite_exists(a));
  EXPECT_TRUE(eng::gfx::sprite_is_skeletal(a));
  // The sprite is held under one fixed name, whichever vehicle it shows, and asking again in the
  // same room returns the same id.
  EXPECT_EQ(game::cached_sprite("spr_garage_ts"), a);
  EXPECT_EQ(game::get_garage_anim(game::get_name_ts()), a);

  // The room change frees the cached sprite, so an id obtained before it must not be used after
  // it. The next request then loads the new stage's vehicle under the same name.
  game::room_goto_ext(game::rm_puzzle, game::kSwapFade, true);
  drv.frames(1);
  EXPECT_FALSE(eng::gfx::sprite_exists(a));
  g().cur_stage = 3;
  eng::SpriteId b = game::get_garage_anim(game::get_name_ts());
  EXPECT_TRUE(eng::gfx::sprite_exists(b));
  EXPECT_EQ(game::cached_sprite("spr_garage_ts"), b);
}

}  // namespace
