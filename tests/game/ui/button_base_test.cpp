// The button base through the real loop: the press animation, the click in
// its ninth frame, the other buttons switched off meanwhile, the click sound
// and the re-placing at room start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/rooms.h"
#include "shell/ui/obj_btn.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Shared by the test buttons, which append to it from on_user. It outlives a test, so SetUp
// empties it.
std::vector<std::string> clicks;  // "name frame"
// Number of the running frame, counted by frame() only. Tests set it to 0 around the press, so
// that the first frame after it is 1.
int now = 0;

class TestBtn : public game::obj_btn {
 public:
  // The default name lets the room placement in install() create the button from a position alone.
  explicit TestBtn(std::string n = "placed") : name(std::move(n)) {}
  void on_user(int n) override {
    if (n == kClick) clicks.push_back(name + " " + std::to_string(now));
  }
  std::string name;
};

void install() {
  // A button placed near the top-left corner of the reference area.
  test_support::install_rooms({game::rm_puzzle}, game::rm_puzzle,
                              {.extra = {game::place<game::obj_mtPool>(), game::place<TestBtn>(60, 50)}});
}

// The driver is a member, so it is constructed with install before SetUp runs. SetUp then resets
// the globals, runs a frame to get the room going, and leaves it without buttons so that tests add
// their own.
class ButtonBase : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    clicks.clear();
    drv.frames(1);
    eng::instance_destroy_all<TestBtn>();  // the placed one serves the room-start test
    std::vector<uint8_t> white(100 * 100 * 4, 255);
    square = eng::gfx::sprite_from_pixels(white, 100, 100);
  }

  // Gives the button a 100 by 100 opaque sprite as its touch area. The tests press 50 units right
  // of and below its position, which lies inside it.
  TestBtn* button(const char* name, double x, double y, int depth) {
    auto* b = eng::instance_create_depth<TestBtn>(x, y, depth, name);
    b->sprite_index = square;
    return b;
  }

  std::pair<double, double> at(double rx, double ry) { return drv.room_to_window(rx, ry); }

  // Runs one frame with `now` counting from the press frame as 1.
  void frame() {
    // Counted up before the frame runs, so a click raised during the frame is logged with that
    // frame's number.
    ++now;
    drv.frames(1);
  }

  // Counts from the start of the driver, so a test with several presses has to compare against an
  // earlier count.
  int clicks_heard() const {
    auto s = drv.sounds_started();
    return static_cast<int>(std::count(s.begin(), s.end(), "snd_click"));
  }

  eng::testing::Driver drv{install};
  eng::SpriteId square;
};

TEST_F(ButtonBase, SquashesOverNineFramesAndClicksInTheNinth) {
  enum Finger { tap_in_one_frame, held_throughout, slid_off_and_lifted };
  for (Finger how : {tap_in_one_frame, held_throughout, slid_off_and_lifted}) {
    SCOPED_TRACE(how);
    clicks.clear();
    TestBtn* b = button("b", 100, 100, 0);
    b->image_xscale = 2;
    // Differs from the x scale on purpose: the animation works from the x scale of 2 and
    // overwrites this one.
    b->image_yscale = 1.5;  // becomes uniform from the press on
    TestBtn* other = button("other", 400, 100, 0);
    const int sounds_before = clicks_heard();

    auto [wx, wy] = at(150, 150);
    drv.down(0, wx, wy);
    if (how == tap_in_one_frame) drv.up(0, wx, wy);
    now = 0;
    // Percent of the starting x scale after frames 1 to 9: 98 gives 1.96, the low point of 95 in
    // the fourth frame gives 1.9, and 100 restores 2.
    const double percent[] = {98, 97, 96, 95, 96, 97, 98, 99, 100};
    for (int i = 0; i < 9; ++i) {
      // The finger leaves the button before the third frame and lifts before the fourth. The click
      // must still come, since the press alone decides it.
      if (how == slid_off_and_lifted && i == 2) drv.move(0, at(700, 400).first, at(700, 400).second);
      if (how == slid_off_and_lifted && i == 3) drv.up(0, at(700, 400).first, at(700, 400).second);
      frame();
      SCOPED_TRACE("frame " + std::to_string(now));
      EXPECT_NEAR(b->image_xscale, 2 * percent[i] / 100, 1e-9);
      EXPECT_DOUBLE_EQ(b->image_yscale, b->image_xscale);
      EXPECT_EQ(other->mt_enable, i < 8 ? 0 : 1);
      EXPECT_EQ(b->btn_frozen, i < 8 ? 1 : 0);
      // After frame n the position is n + 1, so 2 after the first and 9 after the eighth. The
      // ninth frame sets it back to 0, unfreezes the button and switches the other one on.
      EXPECT_EQ(b->btn_pos, i < 8 ? i + 2 : 0);
    }
    if (how == held_throughout) drv.up(0, wx, wy);
    frame();
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b 9"}));
    // Compared with the count before the press, because the earlier passes of this loop have
    // already been heard.
    EXPECT_EQ(clicks_heard(), sounds_before + 1);
    b->destroy();
    other->destroy();
    drv.frames(1);
  }
}

TEST_F(ButtonBase, ASecondPressDuringTheAnimationChangesNothing) {
  TestBtn* b = button("b", 100, 100, 0);
  auto [wx, wy] = at(150, 150);
  now = 0;
  drv.down(0, wx, wy);
  drv.up(0, wx, wy);
  frame();
  frame();
  frame();
  drv.down(1, wx, wy);  // the button is still on for its own presses
  drv.up(1, wx, wy);
  frame();
  // Four frames have run since the first press, giving 5. Had the second press restarted the
  // animation, this would be 2.
  EXPECT_EQ(b->btn_pos, 5);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"b 9"}));
  EXPECT_EQ(clicks_heard(), 1);
}

TEST_F(ButtonBase, SilentWhileTheSoundIsOff) {
  // Only the sound depends on this flag; the click event still has to arrive once.
  g().sound = 0;
  button("b", 100, 100, 0);
  now = 0;
  drv.tap(at(150, 150).first, at(150, 150).second);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(clicks_heard(), 0);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonBase, TwoButtonsUnderTwoFingers) {
  TestBtn* low = button("low", 100, 100, -100);
  TestBtn* top = button("top", 400, 100, -101);
  now = 0;
  // Both presses land in the same frame. The button at depth -101 takes its press and switches the
  // other off, so finger 0 starts nothing on "low" although it came down first.
  drv.down(0, at(150, 150).first, at(150, 150).second);
  drv.down(1, at(450, 150).first, at(450, 150).second);
  frame();
  EXPECT_EQ(top->btn_frozen, 1);
  EXPECT_EQ(low->btn_pos, 0);
  EXPECT_EQ(low->mt_enable, 0);
  drv.up(0, at(150, 150).first, at(150, 150).second);
  drv.up(1, at(450, 150).first, at(450, 150).second);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"top 9"}));
  EXPECT_EQ(low->mt_enable, 1);
}

TEST_F(ButtonBase, TheEndOfAnAnimationSwitchesEveryButtonOn) {
  TestBtn* b = button("b", 100, 100, 0);
  TestBtn* off = button("off", 400, 100, 0);
  // The end of an animation does not restore earlier states, so a button that was already off
  // before the press comes back on as well.
  off->mt_enable = 0;  // a controller's doing
  now = 0;
  drv.tap(at(150, 150).first, at(150, 150).second);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(off->mt_enable, 1);
  EXPECT_EQ(b->mt_enable, 1);
}

TEST_F(ButtonBase, RemovedMidAnimationNeverClicksAndFreesTheOthers) {
  TestBtn* b = button("b", 100, 100, 0);
  TestBtn* other = button("other", 400, 100, 0);
  now = 0;
  // The tap itself runs the press, as the other button is already off when it returns.
  drv.tap(at(150, 150).first, at(150, 150).second);
  ASSERT_EQ(other->mt_enable, 0);
  b->destroy();
  // Checked without running a frame: the removal itself must switch the others on, since the ninth
  // frame will never come for this button.
  EXPECT_EQ(other->mt_enable, 1);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonBase, RePlacedAtRoomStartUnlessBackFromThePause) {
  // A view 200 units wider and 40 taller than the reference area, centred.
  g().view_x = -100;
  // The view runs from -100 to 1124 and from -20 to 595. The button placed at (60, 50) keeps its
  // distance from the top-left corner, so it moves to (60 - 100, 50 - 20) = (-40, 30).
  g().view_x_end = 1124;
  g().view_y = -20;
  g().view_y_end = 595;
  struct Case {
    int room_pre;
    double x, y;
  };
  for (const Case& c : {Case{game::rm_menu, -40, 30}, Case{eng::kNone, -40, 30}, Case{game::rm_pause, 60, 50}}) {
    SCOPED_TRACE(c.room_pre);
    // Set before the restart, because the room start reads it to decide whether to re-place the
    // button. After rm_pause the button has to keep its coordinates.
    g().room_pre = c.room_pre;
    eng::room_restart();
    drv.frames(2);
    TestBtn* placed = eng::instance_first<TestBtn>();
    ASSERT_NE(placed, nullptr);
    EXPECT_DOUBLE_EQ(placed->x, c.x);
    EXPECT_DOUBLE_EQ(placed->y, c.y);
  }
}

}  // namespace
