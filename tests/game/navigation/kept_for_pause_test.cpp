// Room end reactions tell a room kept for the pause from one left for good.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "tests/game/support/rooms.h"

namespace {

std::vector<bool> kept;  // what each room end saw

struct Watcher : eng::Instance {
  void on_room_end() override { kept.push_back(game::room_kept_for_pause()); }
};

void install() {
  test_support::install_rooms({game::rm_puzzle, game::rm_pause, game::rm_menu}, game::rm_puzzle);
}

TEST(KeptForPause, OnlyAHeldRoomIsKept) {
  game::reset_globals();
  kept.clear();
  eng::testing::Driver drv{install};
  drv.frames(1);
  eng::instance_create<Watcher>(0, 0);
  // Into the pause: the game room is held.
  game::g().room_next_ = game::rm_pause;
  eng::room_set_persistent(game::rm_puzzle, true);
  eng::room_goto(game::rm_pause);
  drv.frames(1);
  // Back, as the pause does it: the room is no longer kept.
  eng::room_set_persistent(game::rm_puzzle, false);
  eng::room_goto(game::rm_puzzle);
  drv.frames(1);
  ASSERT_EQ(game::g().room_next_, game::rm_pause);  // still the pause's
  // Restarted without room_goto_ext (a developer key): left for good.
  eng::room_restart();
  drv.frames(1);
  eng::instance_create<Watcher>(0, 0);
  game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
  drv.frames(1);
  EXPECT_EQ(kept, (std::vector<bool>{true, false, false}));
}

}  // namespace
