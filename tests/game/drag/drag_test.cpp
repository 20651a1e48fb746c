// The draggable base and the drag hint hand through the real loop: fingers
// frame by frame, then positions, depths, touch switches and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/collision.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_drag.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/input/obj_mtPool.h"
#include "shell/rooms.h"
#include "shell/ui/obj_btn.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;
using game::obj_drag;
using game::obj_help_drag;

eng::SpriteId square_sprite(int w, int h) {
  std::vector<uint8_t> white(static_cast<size_t>(w) * h * 4, 255);
  return eng::gfx::sprite_from_pixels(white, w, h, w / 2.0, h / 2.0);
}

// An item with every role switchable, counting what happens to it.
class TestItem : public obj_drag, public game::HintItem {
 public:
  game::HintItem* hint_item() override { return hint ? this : nullptr; }
  bool hint_demo_presses() const override { return tool; }
  bool hint_blocked_while_held() const override { return piece; }
  bool may_hang_below() const override { return hang; }
  void on_touch_press(int f) override {
    ++presses;
    obj_drag::on_touch_press(f);
  }
  void on_touch_release(int f) override {
    ++releases;
    obj_drag::on_touch_release(f);
  }
  void on_user(int n) override {
    if (n == kDragMoved) ++moved;
  }
  // A piece takes the bar mask at the hand's path end.
  void hint_path_end() override {
    if (piece) ++bar_masks;
  }
  void hint_let_go() override {
    ++abandoned;
    md = 0;
  }
  bool hint = true, tool = false, piece = false, hang = false;
  int presses = 0, releases = 0, moved = 0, bar_masks = 0, abandoned = 0;
};

class TestBtn : public game::obj_btn {};

class TestOwner : public eng::Instance, public game::HintAlarmOwner {
 public:
  void cancel_hint_alarm() override { ++cancels; }
  int cancels = 0;
};

void install() {
  test_support::install_rooms({game::rm_puzzle}, game::rm_puzzle, {.extra = {game::place<game::obj_mtPool>()}});
}

class Drag : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }

  TestItem* item(double x, double y, int w = 100, int h = 100) {
    auto* i = eng::instance_create<TestItem>(x, y);
    i->sprite_index = square_sprite(w, h);
    return i;
  }
  std::pair<double, double> at(double rx, double ry) { return drv.room_to_window(rx, ry); }
  void down(double rx, double ry) {
    auto [wx, wy] = at(rx, ry);
    drv.down(0, wx, wy);
    drv.frames(1);
  }
  void move(double rx, double ry) {
    auto [wx, wy] = at(rx, ry);
    drv.move(0, wx, wy);
    drv.frames(1);
  }
  void up(double rx, double ry) {
    auto [wx, wy] = at(rx, ry);
    drv.up(0, wx, wy);
    drv.frames(1);
  }
  int sounds(const std::string& name) const {
    auto s = drv.sounds_started();
    return static_cast<int>(std::count(s.begin(), s.end(), name));
  }

  eng::testing::Driver drv{install};
};

// ---- the draggable base --------------------------------------------------------

TEST_F(Drag, FollowsTheFingerAtItsGrabOffset) {
  TestItem* it = item(500, 300);
  down(540, 280);  // near the right edge, above the middle
  EXPECT_EQ(it->md, 1);
  EXPECT_DOUBLE_EQ(it->x, 500);  // no jump to the finger
  move(600, 330);
  EXPECT_NEAR(it->x, 560, 0.01);
  EXPECT_NEAR(it->y, 350, 0.01);
  EXPECT_GT(it->moved, 0);
  up(600, 330);
  EXPECT_EQ(it->md, 0);
  move(700, 400);  // a free item stays where it was left
  EXPECT_NEAR(it->x, 560, 0.01);
}

TEST_F(Drag, StaysInsideTheView) {
  struct Case {
    const char* name;
    int w, h;
    bool hang;
    double fx, fy;                 // where the finger goes
    double left, top, bottom;      // expected box edges (NaN: not checked)
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"pulled off the left edge", 100, 100, false, 10, 300, 0, nan, nan},
      {"pulled below the bottom", 100, 100, false, 500, 570, nan, nan, 575},
      {"may hang below", 100, 100, true, 500, 570, nan, 520, 620},
      {"taller than the view", 100, 700, false, 500, 300, nan, 0, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestItem* it = item(500, 300, c.w, c.h);
    it->hang = c.hang;
    down(500, 300);
    move(c.fx, c.fy);
    const eng::Rect b = eng::collision::bbox(*it);
    if (!std::isnan(c.left)) {
      EXPECT_NEAR(b.left, c.left, 0.01);
    }
    if (!std::isnan(c.top)) {
      EXPECT_NEAR(b.top, c.top, 0.01);
    }
    if (!std::isnan(c.bottom)) {
      EXPECT_NEAR(b.bottom, c.bottom, 0.01);
    }
    up(c.fx, c.fy);
    it->destroy();
  }
}

TEST_F(Drag, IsPushedOffAButtonTheShorterWay) {
  struct Case {
    const char* name;
    double fx, fy;     // the item's centre under the finger
    double ex, ey;     // where it ends
  };
  // Button 100 x 100 at (950, 60): box 900..1000 x 10..110. Item 100 x 100.
  const Case cases[] = {
      {"slightly into the left side: pushed left", 860, 100, 850, 100},
      {"slightly under the bottom: pushed down", 950, 150, 950, 160},
      {"equal distances: pushed down", 880, 130, 880, 160},
  };
  auto* btn = eng::instance_create<TestBtn>(950, 60);
  btn->sprite_index = square_sprite(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestItem* it = item(500, 300);
    down(500, 300);
    move(c.fx, c.fy);
    EXPECT_NEAR(it->x, c.ex, 0.01);
    EXPECT_NEAR(it->y, c.ey, 0.01);
    up(c.fx, c.fy);
    it->destroy();
  }
}

TEST_F(Drag, IgnoresTheBannerBoxWhileNoBannerShows) {
  g().banner_x_end = 400;
  g().banner_y_end = 200;
  TestItem* it = item(500, 300);
  down(500, 300);
  move(200, 100);
  EXPECT_NEAR(it->x, 200, 0.01);
  EXPECT_NEAR(it->y, 100, 0.01);
}

// ---- the drag hint hand --------------------------------------------------------

TEST_F(Drag, ShowModeCarriesTheItemAndPutsItBack) {
  TestItem* it = item(100, 300);
  it->mt_enable = 0;  // callers lock their items before a hint
  game::help_drag(100, 300, 400, 300, 0, it);
  obj_help_drag* h = eng::instance_first<obj_help_drag>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->depth, obj_help_drag::kDepth);
  drv.frames(14);
  EXPECT_EQ(it->help_cnt, 0);  // still waiting
  drv.frames(1);
  EXPECT_EQ(it->help_cnt, 1);
  EXPECT_EQ(it->depth, -110);
  EXPECT_DOUBLE_EQ(h->image_index, 1);
  drv.frames(10);  // 300 units at 15 a frame: 20 frames
  EXPECT_NEAR(it->x, h->x - 15, 0.01);  // placed in the step, before the hand moves on
  EXPECT_GT(it->x, 150);
  drv.frames(10);
  EXPECT_NEAR(it->x, 400, 0.01);
  EXPECT_EQ(it->md, 0);  // shown, never held
  drv.frames(15);
  EXPECT_FALSE(eng::instance_exists<obj_help_drag>());
  EXPECT_NEAR(it->x, 100, 0.01);  // back where it started
  EXPECT_EQ(it->mt_enable, 1);
  EXPECT_EQ(it->depth, -110);
  EXPECT_EQ(it->bar_masks, 0);
}

TEST_F(Drag, AHandAfterTheChildActedEndsAtOnceButUnlocksTheItems) {
  TestItem* a = item(100, 200);
  TestItem* b = item(100, 400);
  TestItem* not_hint = item(600, 400);
  not_hint->hint = false;
  a->mt_enable = b->mt_enable = not_hint->mt_enable = 0;
  g().help_destr = 1;
  game::help_drag(100, 200, 500, 200, 1, a);  // the weak handle keeps its field writes harmless
  EXPECT_FALSE(eng::instance_exists<obj_help_drag>());
  EXPECT_EQ(a->mt_enable, 1);
  EXPECT_EQ(b->mt_enable, 1);
  EXPECT_EQ(not_hint->mt_enable, 0);
  drv.frames(20);
  EXPECT_EQ(a->help_cnt, 0);
  EXPECT_EQ(a->md, 0);
}

TEST_F(Drag, AHeldPieceStopsEveryHandAndThePuzzlesHintAlarm) {
  auto* owner = eng::instance_create<TestOwner>(0, 0);
  TestItem* piece = item(100, 200);
  piece->piece = true;
  TestItem* other = item(100, 400);
  game::help_drag(100, 400, 500, 400, 0, other);
  ASSERT_EQ(eng::instance_count<obj_help_drag>(), 1);
  piece->md = 1;
  game::help_drag(100, 200, 500, 200, 0, piece);
  EXPECT_EQ(eng::instance_count<obj_help_drag>(), 0);
  EXPECT_EQ(owner->cancels, 1);
}

TEST_F(Drag, AHandRemovedWhileWaitingLeavesItsItemAlone) {
  TestItem* it = item(100, 300);
  it->depth = -10;
  game::help_drag(100, 300, 400, 300, 1, it);
  drv.frames(10);
  eng::instance_first<obj_help_drag>()->destroy();
  drv.frames(10);
  EXPECT_EQ(it->help_cnt, 0);
  EXPECT_EQ(it->depth, -10);
  EXPECT_EQ(it->md, 0);
  EXPECT_NEAR(it->x, 100, 0.01);
}

TEST_F(Drag, AutoDemoPressesACarriedToolOnceAndReleasesItAtTheEnd) {
  for (bool cut_short : {false, true}) {
    SCOPED_TRACE(cut_short ? "removed early" : "ran to its end");
    TestItem* tool = item(100, 300);
    tool->tool = true;
    const int pickups = sounds("snd_puzzle_pickup");
    game::help_drag(100, 300, 400, 300, 1, tool);
    drv.frames(16);
    EXPECT_EQ(tool->presses, 1);
    EXPECT_EQ(tool->busy, 1);
    EXPECT_EQ(sounds("snd_puzzle_pickup"), pickups + 1);
    // The busy tool follows the touch point the hand writes, as a held item.
    drv.frames(5);
    obj_help_drag* h = eng::instance_first<obj_help_drag>();
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(tool->mt_mouse_x, h->x - 15, 0.01);  // written in the step, before the hand moves on
    EXPECT_GT(tool->x, 150);
    EXPECT_LE(h->x - tool->x, 30.01);
    if (cut_short) h->destroy();
    else drv.frames(40);
    EXPECT_FALSE(eng::instance_exists<obj_help_drag>());
    EXPECT_EQ(tool->presses, 1);
    EXPECT_EQ(tool->releases, 1);
    EXPECT_EQ(tool->md, 0);
    tool->destroy();
  }
}

TEST_F(Drag, AutoDemoCarriesAPieceFromTheHandNotFromAnOldGrabOffset) {
  TestItem* piece = item(100, 300);
  piece->piece = true;
  // An earlier grab far from the centre leaves an offset behind.
  down(140, 340);
  up(140, 340);
  ASSERT_NE(piece->md_x, 0);
  game::help_drag(100, 300, 400, 300, 1, piece);
  drv.frames(15 + 20);
  EXPECT_NEAR(piece->x, 400, 0.01);
  EXPECT_NEAR(piece->y, 300, 0.01);
  EXPECT_EQ(piece->bar_masks, 1);  // the path end gives a piece the bar mask
  // The piece never snapped (this one has no slot): the end of the demo lets
  // go of it rather than leave it held for good.
  drv.frames(15);
  EXPECT_FALSE(eng::instance_exists<obj_help_drag>());
  EXPECT_EQ(piece->abandoned, 1);
  EXPECT_EQ(piece->md, 0);
  EXPECT_EQ(piece->releases, 1);  // only the child's own release
}

TEST_F(Drag, AStoppedHandEndsFifteenFramesLaterWithoutItsPathEnd) {
  TestItem* piece = item(100, 300);
  piece->piece = true;
  game::help_drag(100, 300, 700, 300, 1, piece);
  drv.frames(20);
  obj_help_drag* h = eng::instance_first<obj_help_drag>();
  ASSERT_NE(h, nullptr);
  piece->busy = 1;  // as a snapped piece
  h->stop();
  const double stopped_at = h->x;
  EXPECT_DOUBLE_EQ(h->image_index, 0);  // flipped back
  drv.frames(14);
  EXPECT_TRUE(eng::instance_exists<obj_help_drag>());
  EXPECT_DOUBLE_EQ(h->x, stopped_at);
  drv.frames(1);
  EXPECT_FALSE(eng::instance_exists<obj_help_drag>());
  EXPECT_EQ(piece->bar_masks, 0);
  EXPECT_EQ(piece->abandoned, 0);
}

TEST_F(Drag, AZeroLengthHintEndsInTheFrameItStarts) {
  TestItem* it = item(300, 300);
  game::help_drag(300, 300, 300, 300, 0, it);
  obj_help_drag* h = eng::instance_first<obj_help_drag>();
  drv.frames(15);
  EXPECT_EQ(it->help_cnt, 1);
  EXPECT_EQ(h->alarm[1], 15);  // the end timer runs from this frame
  EXPECT_DOUBLE_EQ(h->image_index, 0);  // flipped at the start and at the end
}

}  // namespace
