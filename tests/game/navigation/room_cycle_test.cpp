// Going to a puzzle room and back to the menu again and again leaves nothing
// behind: the sprites and GL textures alive in the menu after ten trips are
// those after the first, and the pictures the rooms load again come from the
// kept decodes.
#include <gtest/gtest.h>

#include "engine/draw.h"
#include "game/support/game_fixture.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"

namespace {

using game::g;

struct Trip {
  const char* name;
  game::Room room;
  int stage;
};

class RoomCycle : public test_support::GameFixture, public ::testing::WithParamInterface<Trip> {
 protected:
  RoomCycle() { extra_args = {"--window", "320x180"}; }

  void settle() {
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
    drv->frames(5);
  }
  void trip() {
    const Trip& t = GetParam();
    g().cur_stage = t.stage;
    game::room_goto_ext(t.room, game::kSwapSlide, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == t.room; }, 5));
    settle();
    game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 5));
    settle();
  }
};

TEST_P(RoomCycle, TenTripsLeaveWhatOneLeft) {
  trip();
  const size_t sprites = eng::gfx::sprite_count(), textures = eng::gfx::texture_count();
  const uint64_t decodes = eng::gfx::picture_decodes();
  for (int i = 1; i < 10; ++i) trip();
  EXPECT_EQ(eng::gfx::sprite_count(), sprites);
  EXPECT_EQ(eng::gfx::texture_count(), textures);
  // The same pictures each time: uploaded again, never decoded again.
  EXPECT_EQ(eng::gfx::picture_decodes(), decodes);
}

INSTANTIATE_TEST_SUITE_P(PuzzleRooms, RoomCycle,
                         ::testing::Values(Trip{"vehicle", game::rm_puzzle, 1}, Trip{"map", game::rm_map_puzzle, 0},
                                           Trip{"skeleton", game::rm_dino_puzzle, 4},
                                           Trip{"egg", game::rm_egg_puzzle, 9}),
                         [](const ::testing::TestParamInfo<Trip>& i) { return std::string(i.param.name); });

}  // namespace
