// The back button and the close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "shell/ui/obj_btnBack.h"
#include "shell/ui/obj_btn_close.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

void install() {
  // Besides the starting room these are the rooms the back button is expected to lead to.
  test_support::install_rooms({game::rm_puzzle, game::rm_menu, game::rm_parental, game::rm_langSel}, game::rm_puzzle,
                              {.extra = {game::place<game::obj_mtPool>()}});
}

// Stands in for the window that owns a close button and records the numbers of the events it
// receives.
class Owner : public eng::Instance {
 public:
  void on_user(int n) override { events.push_back(n); }
  std::vector<int> events;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  // Presses and lifts within one frame and runs that frame, which is the first of the nine in the
  // squash. Callers therefore need eight more to reach the click.
  void tap_on(const eng::Instance& i) {
    auto [wx, wy] = drv.room_to_window(i.x, i.y);
    drv.down(0, wx, wy);
    drv.up(0, wx, wy);
    drv.frames(1);
  }
  int clicks_heard() const {
    auto s = drv.sounds_started();
    return static_cast<int>(std::count(s.begin(), s.end(), "snd_click"));
  }
  eng::testing::Driver drv{install};
};

TEST_F(Buttons, BackGoesToTheRoomLeftWithTheCrossfade) {
  struct Case {
    int room_pre;
    int goes_to;
  };
  // The parental and language rooms are returned to; coming from the pause or from no room leads
  // to the menu.
  const Case cases[] = {{game::rm_parental, game::rm_parental},
                        {game::rm_langSel, game::rm_langSel},
                        {game::rm_pause, game::rm_menu},
                        {eng::kNone, game::rm_menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room_pre);
    eng::room_goto(game::rm_puzzle);
    drv.frames(1);
    // Set after rm_puzzle has been entered, so the case's value is the one in place when the
    // button is clicked.
    g().room_pre = c.room_pre;
    auto* back = eng::instance_create<game::obj_btnBack>(200, 200);
    tap_on(*back);
    drv.frames(7);
    EXPECT_EQ(drv.room(), game::rm_puzzle);  // eight frames of the squash
    drv.frames(1);  // the click in the ninth; the change follows that frame
    EXPECT_EQ(drv.room(), c.goes_to);
    // The object running the crossfade is still there in the new room.
    auto* swap = eng::instance_first<game::obj_swap_room>();
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->type, game::kSwapFade);
    EXPECT_FALSE(game::cached_sprite("spr_btn_back"));  // the cache was cleared
    // The room just left has become the previous one.
    EXPECT_EQ(g().room_pre, game::rm_puzzle);
    drv.frames(20);
  }
}

TEST_F(Buttons, TheBackKeyRunsTheBackButtonAtOnceAndSilently) {
  g().room_pre = game::rm_parental;
  eng::instance_create<game::obj_btnBack>(200, 200);
  drv.back();
  // Two frames are far fewer than the nine of the squash, so arriving by then shows that the key
  // skips the animation.
  drv.frames(2);
  EXPECT_EQ(drv.room(), game::rm_parental);
  EXPECT_EQ(clicks_heard(), 0);
}

TEST_F(Buttons, CloseRunsItsOwnersEvent) {
  auto* owner = eng::instance_create_depth<Owner>(512, 287, -100);
  auto* close = eng::instance_create_depth<game::obj_btn_close>(700, 150, -101);
  // The owner is held by id rather than by pointer, so the button can outlive it; ev is the number
  // handed to its on_user.
  close->obj = owner->id();
  close->ev = 1;
  tap_on(*close);
  drv.frames(7);
  // Eight frames have passed, one of them in tap_on, and the event must not have been sent yet.
  EXPECT_TRUE(owner->events.empty());
  drv.frames(1);
  EXPECT_EQ(owner->events, std::vector<int>{1});
  EXPECT_EQ(clicks_heard(), 1);

  // Without an owner, or with one gone, the click does nothing.
  owner->destroy();
  // The button still holds the id of the destroyed owner, and its click must come to nothing.
  tap_on(*close);
  drv.frames(10);
  EXPECT_EQ(drv.room(), game::rm_puzzle);
}

TEST_F(Buttons, TheCloseButtonTakesNoBackKeyAndStaysWhereItsOwnerPutIt) {
  // Widened so that a re-placing would show: it would take the button from x = 10 to -90.
  g().view_x = -100;
  g().view_x_end = 1124;
  auto* owner = eng::instance_create<Owner>(0, 0);
  auto* close = eng::instance_create_depth<game::obj_btn_close>(10, 10, -101);
  close->obj = owner->id();
  drv.back();
  drv.frames(2);
  // The back key would have reached the owner as an event, so an empty list shows that the button
  // ignored it.
  EXPECT_TRUE(owner->events.empty());

  close->persistent = true;  // lives on into a fresh start of the room
  eng::room_restart();
  drv.frames(2);
  ASSERT_TRUE(eng::instance_exists<game::obj_btn_close>());
  EXPECT_DOUBLE_EQ(eng::instance_first<game::obj_btn_close>()->x, 10);
}

}  // namespace
