// The screen locker below a modal frame: it dims the view and turns presses
// nothing above it takes into its owner's user event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/input/mtObj.h"
#include "shell/input/obj_mtPool.h"
#include "shell/input/obj_screen_locker.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Filled by every Touchable; one list for all of them keeps presses and user events in their true
// order.
std::vector<std::string> got;
// Lets Touchable reach the driver of the running test, which is a member of the fixture. SetUp()
// points it at the new driver each time, before any touchable exists.
eng::testing::Driver* active = nullptr;

class Touchable : public game::mtObj {
 public:
  explicit Touchable(std::string n) : name(std::move(n)) {}
  void on_touch_press(int) override { got.push_back(name + " press"); }
  // Notes how many analytics lines exist at the moment of the event, so that a test can tell
  // whether a line was written before or after it.
  void on_user(int n) override {
    got.push_back(name + " event " + std::to_string(n) + " after " + std::to_string(active->analytics().size()) +
                  " analytics lines");
  }
  std::string name;
};

void install() {
  // The white fill gives the dimming test a known colour to measure against.
  test_support::install_rooms({game::rm_menu, game::rm_pause}, game::rm_menu,
                              {.extra = {game::place<game::obj_mtPool>()}, .fill = eng::kWhite});
}

class ScreenLocker : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    got.clear();
    active = &drv;
    drv.frames(1);
    // 100 x 100 pixels of four bytes, all 255: opaque white. It gives each touchable a known touch
    // area.
    std::vector<uint8_t> white(100 * 100 * 4, 255);
    square = eng::gfx::sprite_from_pixels(white, 100, 100);
  }

  Touchable* touchable(const char* name, double x, double y, int depth, double scale = 1) {
    auto* t = eng::instance_create_depth<Touchable>(x, y, depth, name);
    t->sprite_index = square;
    t->image_xscale = t->image_yscale = scale;
    // Not drawn, so it cannot disturb the pixel checks; it still takes touches.
    t->visible = false;
    return t;
  }

  // A room control under everything, a modal frame in the middle and its
  // locker directly below the frame.
  game::obj_screen_locker* open_modal(int event) {
    // Scaled by 20 to 2000 x 2000, so a tap the locker lets through is certain to land on it and
    // be recorded.
    touchable("control", 0, 0, 0, 20);
    frame = touchable("frame", 400, 200, -100);
    auto* locker = eng::instance_create<game::obj_screen_locker>(0, 0);
    locker->obj = frame->id();
    locker->ev = event;
    // Larger depths lie further back: the locker at -99 is behind the frame at -100 and in front
    // of the control at 0.
    locker->depth = frame->depth + 1;
    return locker;
  }

  void tap_at(double rx, double ry) {
    auto [wx, wy] = drv.room_to_window(rx, ry);
    // Press and lift are both queued before the one frame runs, so the whole tap is handled in
    // that frame.
    drv.down(0, wx, wy);
    drv.up(0, wx, wy);
    drv.frames(1);
  }

  eng::testing::Driver drv{install};
  eng::SpriteId square;
  Touchable* frame = nullptr;
};

TEST_F(ScreenLocker, TakesWhatNothingAboveItTakes) {
  enum Setup { plain, no_owner, owner_gone, switched_off };
  struct Case {
    const char* title;
    Setup setup;
    double x, y;
    std::vector<std::string> expected;
  };
  // The frame covers 400 to 500 by 200 to 300, so (450, 250) hits it and (100, 100) falls beside
  // it on the locker.
  const Case cases[] = {
      {"a tap beside the frame runs the owner's event", plain, 100, 100, {"frame event 1 after 0 analytics lines"}},
      {"a tap on the frame stays with the frame", plain, 450, 250, {"frame press"}},
      {"without an owner a tap does nothing, below included", no_owner, 100, 100, {}},
      {"an owner that is gone: nothing", owner_gone, 100, 100, {}},
      {"switched off, it lets the tap through", switched_off, 100, 100, {"control press"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    got.clear();
    game::obj_screen_locker* locker = open_modal(1);
    if (c.setup == no_owner) locker->obj = {};
    // Differs from the case before: the locker still holds a reference, but to an instance that
    // has been destroyed.
    if (c.setup == owner_gone) frame->destroy();
    if (c.setup == switched_off) locker->mt_enable = 0;
    tap_at(c.x, c.y);
    EXPECT_EQ(got, c.expected);
    // The frame run afterwards lets the removal finish, so the next case starts with no
    // touchables.
    eng::instance_destroy_all<game::mtObj>();
    drv.frames(1);
  }
}

TEST_F(ScreenLocker, InThePauseRoomTellsTheAnalyticsFirst) {
  eng::room_goto(game::rm_pause);
  drv.frames(1);
  // These two values show up in the analytics line below, as "fuel_station" and "4".
  g().room_pre = game::rm_gas;
  g().run_count = 4;
  open_modal(1);
  tap_at(100, 100);
  // One line already exists when the owner's event runs, so the report is written before the event
  // that may leave the room.
  ASSERT_EQ(got, (std::vector<std::string>{"frame event 1 after 1 analytics lines"}));
  EXPECT_EQ(drv.analytics().back(),
            (nlohmann::json{{"category", "inst_0.0.34+level_1"}, {"values", {"fuel_station", "100_pause_exit", "4"}}}));
}

TEST_F(ScreenLocker, IgnoresPressesWhileTheRoundEndWipeExists) {
  game::obj_screen_locker* locker = open_modal(0);
  eng::instance_create<game::obj_win_end>(0, 0);
  // Called directly and not through a finger, so the locker itself has to check for the wipe.
  // Without that check the owner's event 0 would be recorded.
  locker->on_touch_press(0);  // as a hint hand would perform it
  EXPECT_TRUE(got.empty());
}

TEST_F(ScreenLocker, CoversAndDimsTheVisibleAreaAboveEverything) {
  // Offsets and sizes chosen so that each edge is distinct: right is -100 + 1224 = 1124 and bottom
  // is -20 + 615 = 595.
  g().view_x = -100;
  g().view_y = -20;
  g().game_width = 1224;
  g().game_height = 615;
  touchable("deep", 0, 0, -50);
  auto* locker = eng::instance_create<game::obj_screen_locker>(0, 0);
  // The locker places itself ten in front of the nearest touchable, here -50 - 10. An owner is not
  // set by creation.
  EXPECT_EQ(locker->depth, -60);
  EXPECT_FALSE(eng::resolve(locker->obj));
  eng::Rect box = eng::collision::bbox(*locker);
  EXPECT_NEAR(box.left, -100, 0.01);
  EXPECT_NEAR(box.top, -20, 0.01);
  EXPECT_NEAR(box.right, 1124, 0.01);
  EXPECT_NEAR(box.bottom, 595, 0.01);

  // White room under 60 % black: grey of about 40 %, with or without touch.
  locker->mt_enable = 0;
  drv.frames(1);
  auto [wx, wy] = drv.room_to_window(512, 287);
  uint32_t px = drv.screen_pixel(static_cast<int>(wx), static_cast<int>(wy));
  // 40 % of 255 is 102; the margin of 3 allows for rounding in the blend.
  EXPECT_NEAR(static_cast<int>((px >> 16) & 0xff), 102, 3);
  EXPECT_NEAR(static_cast<int>(px & 0xff), 102, 3);
}

}  // namespace
