// Touch dispatch through the real frame loop: which touchable receives which
// event, for fingers pressed, moved and lifted over touchables of given depth.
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
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "tests/game/support/rooms.h"

namespace {

// All probes write to this one list, so it shows the order of events between instances as well as
// within one.
std::vector<std::string> events;  // "frame name event finger"
// Set by the tests and stamped on each event by Probe::note(). It is only a label: it does not
// follow the engine's own frame count.
int now = 0;                      // frame of the scenario being run

// Overrides the touch handlers to write them down. What a handler receives is therefore visible
// without any game object's behaviour in between.
class Probe : public game::mtObj {
 public:
  explicit Probe(std::string n) : name(std::move(n)) {}
  void note(const char* what, int f) { events.push_back(std::to_string(now) + " " + name + " " + what + " " + std::to_string(f)); }
  void on_touch_press(int f) override { note("press", f); }
  void on_touch_release(int f) override { note("release", f); }
  void on_touch_release_over(int f) override { note("over", f); }
  void on_touch_global_press(int f) override { note("gpress", f); }
  // The back key has no finger, so -1 stands in its place.
  void on_back_key() override { note("back", -1); }
  void on_touch_global_release(int f) override {
    note("grelease", f);
    // The base handler has to run too, after the note: the expected lists show a plain release
    // right behind each grelease, and this order of the two lines gives that sequence.
    mtObj::on_touch_global_release(f);
  }
  std::string name;
};

void install() {
  test_support::install_rooms({game::rm_puzzle}, game::rm_puzzle, {.extra = {game::place<game::obj_mtPool>()}});
}

// Boxes are created in list order, which settles ties between equal depths.
struct Box {
  const char* name;
  int depth;
  double x, y;  // top-left; every box is 100 x 100
  int enable = 1;
  int global = 0;
};

// One step of a scenario. Several steps may share a frame; they are then applied in list order
// before that frame runs.
struct Act {
  int frame;
  enum Kind { down, move, up, disable } kind;
  int finger;  // for disable: index of the box
  double x = 0, y = 0;
};

struct Case {
  const char* title;
  std::vector<Box> boxes;
  std::vector<Act> acts;
  std::vector<std::string> expected;
};

class TouchDispatch : public ::testing::Test {
 protected:
  // The room needs one frame before probes are put into it, and the sprite gives each of them its
  // 100 x 100 touch area.
  void SetUp() override {
    game::reset_globals();
    events.clear();
    drv.frames(1);
    std::vector<uint8_t> white(100 * 100 * 4, 255);
    square = eng::gfx::sprite_from_pixels(white, 100, 100);
  }

  Probe* make(const Box& b) {
    Probe* p = eng::instance_create_depth<Probe>(b.x, b.y, b.depth, b.name);
    p->sprite_index = square;
    p->mt_enable = b.enable;
    p->mt_global = b.global;
    return p;
  }

  // Positions are written in room coordinates and converted here, so the cases do not depend on
  // the window size.
  void act(const Act& a) {
    auto [wx, wy] = drv.room_to_window(a.x, a.y);
    if (a.kind == Act::down) drv.down(a.finger, wx, wy);
    if (a.kind == Act::move) drv.move(a.finger, wx, wy);
    if (a.kind == Act::up) drv.up(a.finger, wx, wy);
  }

  // Creates the boxes, plays the steps and hands the probes to the caller, which still has to
  // destroy them.
  std::vector<Probe*> run(const Case& c, int extra_frames = 3) {
    std::vector<Probe*> made;
    for (const Box& b : c.boxes) made.push_back(make(b));
    int last = 0;
    for (const Act& a : c.acts) last = std::max(last, a.frame);
    // Runs past the last step so that late or repeated events are caught: with the last step in
    // frame 3 and three extra frames, now goes from 0 to 6.
    for (now = 0; now <= last + extra_frames; ++now) {
      for (const Act& a : c.acts) {
        if (a.frame != now) continue;
        // Here the finger field is an index into the boxes. The switch is set directly on the
        // probe and sends no touch event.
        if (a.kind == Act::disable) made[a.finger]->mt_enable = 0;
        else act(a);
      }
      drv.frames(1);
    }
    return made;
  }

  eng::testing::Driver drv{install};
  eng::SpriteId square;
};

TEST_F(TouchDispatch, DeliversEachEventToTheRightInstance) {
  using A = Act;
  // Reading example, two fingers in one frame: both go down in frame 0, "text" at depth -102 is
  // nearer than "button" at -101, so only finger 1 produces a press. The lift of finger 0 in frame
  // 2 leaves no entry, because that finger never got a holder.
  const std::vector<Case> cases = {
      {"tap over a touchable",
       {{"a", 0, 100, 100}},
       {{0, A::down, 0, 150, 150}, {2, A::up, 0, 150, 150}},
       {"0 a press 0", "2 a over 0", "2 a release 0"}},
      {"down and up within one frame",
       {{"a", 0, 100, 100}},
       {{0, A::down, 0, 150, 150}, {0, A::up, 0, 150, 150}, {2, A::down, 0, 150, 150}, {3, A::up, 0, 150, 150}},
       {"0 a press 0", "0 a over 0", "0 a release 0", "2 a press 0", "3 a over 0", "3 a release 0"}},
      {"the nearer of two overlapping touchables takes the press",
       {{"button", -101, 100, 100}, {"text", -102, 150, 150}},
       {{0, A::down, 0, 180, 180}, {1, A::up, 0, 180, 180}},
       {"0 text press 0", "1 text over 0", "1 text release 0"}},
      {"two fingers in one frame: only the nearer hit is pressed, the other is lost",
       {{"button", -101, 100, 100}, {"text", -102, 400, 100}},
       {{0, A::down, 0, 150, 150}, {0, A::down, 1, 450, 150}, {2, A::up, 0, 150, 150}, {3, A::up, 1, 450, 150}},
       {"0 text press 1", "3 text over 1", "3 text release 1"}},
      {"a switched-off touchable does not shield the one below",
       {{"button", -101, 100, 100, 0}, {"item", 0, 100, 100}},
       {{0, A::down, 0, 150, 150}, {1, A::up, 0, 150, 150}},
       {"0 item press 0", "1 item over 0", "1 item release 0"}},
      {"a finger on nothing presses nothing",
       {{"a", 0, 100, 100}},
       {{0, A::down, 0, 500, 400}, {1, A::up, 0, 500, 400}},
       {}},
      {"equal depth: the first created keeps the press",
       {{"first", -5, 100, 100}, {"second", -5, 100, 100}},
       {{0, A::down, 0, 150, 150}, {1, A::up, 0, 150, 150}},
       {"0 first press 0", "1 first over 0", "1 first release 0"}},
      {"a second finger takes over the hold",
       {{"item", 0, 100, 100}},
       {{0, A::down, 0, 120, 120}, {1, A::down, 1, 180, 180}, {2, A::up, 0, 120, 120}, {3, A::up, 1, 180, 180}},
       {"0 item press 0", "1 item press 1", "3 item over 1", "3 item release 1"}},
      {"the holder's finger slides off and lifts elsewhere",
       {{"item", 0, 100, 100}},
       {{0, A::down, 0, 150, 150}, {1, A::move, 0, 400, 400}, {2, A::up, 0, 400, 400}},
       {"0 item press 0", "2 item release 0"}},
      {"a holder switched off hears nothing of the lift, and the hold is gone",
       {{"item", 0, 100, 100}},
       {{0, A::down, 0, 150, 150}, {1, A::disable, 0}, {2, A::up, 0, 150, 150}},
       {"0 item press 0"}},
      {"a global touchable hears every finger and, holding one, its release twice",
       {{"layer", 10, 0, 0, 1, 1}, {"item", 0, 300, 300}},
       {{0, A::down, 0, 350, 350}, {1, A::up, 0, 350, 350}, {2, A::down, 1, 50, 50}, {3, A::up, 1, 50, 50}},
       {"0 layer gpress 0", "0 item press 0", "1 layer grelease 0", "1 layer release 0", "1 item over 0",
        "1 item release 0", "2 layer gpress 1", "2 layer press 1", "3 layer grelease 1", "3 layer release 1",
        "3 layer over 1", "3 layer release 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    events.clear();
    std::vector<Probe*> made = run(c);
    // Order counts as much as content: over comes before release, and a global touchable hears its
    // global event before the holder hears its own.
    EXPECT_EQ(events, c.expected);
    for (Probe* p : made) {
      // -1 means no finger is held. A hold left behind would show here even if the event list is
      // right.
      EXPECT_EQ(p->mt_devId_p, -1) << p->name << " still holds a finger";
      p->destroy();
    }
    // Lets the removed probes disappear before the next case creates its own at the same places.
    drv.frames(1);
  }
}

TEST_F(TouchDispatch, FiveFingersEachHoldTheirOwnTouchable) {
  Case c{"five fingers", {}, {}, {}};
  for (int k = 0; k < 5; ++k) {
    // Box k spans 10 + 150k to 110 + 150k and its finger lands in the middle: box 4 covers 610 to
    // 710, finger at 660. The boxes never overlap, so depth plays no part. The name is filled in
    // below, before run() builds a string from it.
    c.boxes.push_back({nullptr, -k, 10.0 + 150 * k, 100});
    // One new finger a frame; all five lift together in frame 6.
    c.acts.push_back({k, Act::down, k, 60.0 + 150 * k, 150});
    // Downs and ups are mixed in this list. That is harmless, because run() picks the steps by
    // frame.
    c.acts.push_back({6, Act::up, k, 60.0 + 150 * k, 150});
  }
  const char* names[] = {"t0", "t1", "t2", "t3", "t4"};
  for (int k = 0; k < 5; ++k) c.boxes[k].name = names[k];
  std::vector<Probe*> made = run(c);
  std::vector<std::string> expected;
  for (int k = 0; k < 5; ++k) expected.push_back(std::to_string(k) + " t" + std::to_string(k) + " press " + std::to_string(k));
  // The lifts of one frame are handled finger by finger: each holder gets both over and release
  // before the next finger's turn.
  for (int k = 0; k < 5; ++k) {
    expected.push_back("6 t" + std::to_string(k) + " over " + std::to_string(k));
    expected.push_back("6 t" + std::to_string(k) + " release " + std::to_string(k));
  }
  EXPECT_EQ(events, expected);
}

TEST_F(TouchDispatch, TheHolderFollowsItsFingerEveryFrame) {
  Probe* item = make({"item", 0, 100, 100});
  auto [x0, y0] = drv.room_to_window(120, 130);
  drv.down(0, x0, y0);
  drv.frames(1);
  // The margin of one allows for the way from room to window coordinates and back.
  EXPECT_NEAR(item->mt_mouse_x, 120, 1);
  EXPECT_NEAR(item->mt_mouse_y, 130, 1);
  EXPECT_EQ(item->mt_over, 1);
  auto [x1, y1] = drv.room_to_window(400, 300);
  drv.move(0, x1, y1);
  drv.frames(1);
  EXPECT_NEAR(item->mt_mouse_x, 400, 1);
  EXPECT_NEAR(item->mt_mouse_y, 300, 1);
  // The previous pair holds the place before the move, so the difference of the two pairs is the
  // distance moved in this frame.
  EXPECT_NEAR(item->mt_mouse_xprev, 120, 1);
  EXPECT_NEAR(item->mt_mouse_yprev, 130, 1);
  // The finger has left the box but the hold remains, so the coordinates go on following it while
  // mt_over drops to 0.
  EXPECT_EQ(item->mt_over, 0);
  drv.frames(1);  // no move: the previous pair catches up
  EXPECT_NEAR(item->mt_mouse_xprev, 400, 1);
}

TEST_F(TouchDispatch, PointTestsFollowTheMaskWhereTheTouchableAsksForIt) {
  // Left half solid, right half clear, with a mask made of its solid pixels.
  std::vector<uint8_t> half(100 * 100 * 4, 0);
  // Four bytes a pixel, rows of 100: pixel (49, 0) fills bytes 196 to 199 and is the last solid
  // one of its row. Bytes not written here stay 0 and so fully clear.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x)
      for (int c = 0; c < 4; ++c) half[(y * 100 + x) * 4 + c] = 255;
  eng::SpriteId shape = eng::gfx::sprite_from_pixels(half, 100, 100);
  eng::collision::sprite_collision_mask(shape, true, 0, true);

  struct PrecCase {
    int mt_prec;
    double x;  // finger on the clear right half or the solid left half
    const char* pressed;
  };
  // The sprite starts at x 100, so 175 is its column 75 on the clear half and 125 its column 25 on
  // the solid half. With mt_prec 1 the clear half lets the press through to "below"; with 0 the
  // whole box counts.
  const PrecCase cases[] = {{1, 175, "below"}, {0, 175, "shape"}, {1, 125, "shape"}};
  for (const PrecCase& c : cases) {
    SCOPED_TRACE("mt_prec " + std::to_string(c.mt_prec) + " x " + std::to_string(c.x));
    events.clear();
    Probe* below = make({"below", 0, 100, 100});
    Probe* top = make({"shape", -10, 100, 100});
    top->sprite_index = shape;
    top->mt_prec = c.mt_prec;
    auto [wx, wy] = drv.room_to_window(c.x, 150);
    now = 0;
    drv.down(0, wx, wy);
    drv.up(0, wx, wy);
    drv.frames(1);
    ASSERT_FALSE(events.empty());
    // Only the first entry matters: it names the instance that took the press. The lift in the
    // same frame adds further entries behind it.
    EXPECT_EQ(events.front(), std::string("0 ") + c.pressed + " press 0");
    below->destroy();
    top->destroy();
    drv.frames(1);
  }
}

TEST_F(TouchDispatch, ARemovedInstanceHearsNothingMoreInTheSamePass) {
  // The global layer's release removes the holder before its own release.
  struct Remover : Probe {
    using Probe::Probe;
    // A reference that tests false once its instance is gone, so a further release cannot destroy
    // the victim twice.
    eng::Ref<Probe> victim;
    void on_touch_global_release(int f) override {
      // Notes and base handling come first, so the layer's own entries are complete before the
      // victim disappears.
      Probe::on_touch_global_release(f);
      if (victim) victim->destroy();
    }
  };
  // The layer covers only 0 to 100 while the finger lands at 350. It is reached as a global
  // touchable and never holds the finger.
  auto* layer = eng::instance_create_depth<Remover>(0, 0, 10, "layer");
  layer->sprite_index = square;
  layer->mt_global = 1;
  Probe* item = make({"item", 0, 300, 300});
  layer->victim = item;
  auto [wx, wy] = drv.room_to_window(350, 350);
  now = 0;
  drv.down(0, wx, wy);
  drv.frames(1);
  now = 1;
  drv.up(0, wx, wy);
  drv.frames(1);
  // No over or release for "item": the pass that was to deliver them must notice that the holder
  // was destroyed in the middle of it.
  EXPECT_EQ(events, (std::vector<std::string>{"0 layer gpress 0", "0 item press 0", "1 layer grelease 0",
                                              "1 layer release 0"}));
}

TEST_F(TouchDispatch, NothingReachesAnyoneWhileTheRoundEndWipeExists) {
  Probe* item = make({"item", 0, 100, 100});
  // Makes the probe a target for the back key too, so both kinds of input are tested under the
  // wipe.
  item->track_back_key = 1;
  auto [wx, wy] = drv.room_to_window(150, 150);
  drv.down(0, wx, wy);
  drv.frames(1);
  // Drops the press that set up the hold; from here on an empty list means that nothing arrived.
  events.clear();

  auto* wipe = eng::instance_create<game::obj_win_end>(512, 287);
  drv.up(0, wx, wy);  // the held finger lifts under the wipe
  drv.frames(1);
  drv.tap(wx, wy);
  drv.back();
  drv.frames(2);
  // Covers three things at once: the lift of a held finger, a complete new tap and the back key.
  EXPECT_TRUE(events.empty());

  wipe->destroy();
  drv.frames(1);
  now = 1;
  drv.down(0, wx, wy);
  drv.back();
  drv.frames(1);
  // Input works again once the wipe is gone, and the lift swallowed earlier does not block a new
  // press. Within the frame the back key is handled before the touch.
  EXPECT_EQ(events, (std::vector<std::string>{"1 item back -1", "1 item press 0"}));
}

}  // namespace

namespace {

TEST_F(TouchDispatch, ReleasingEveryHoldSendsEachHolderOneRelease) {
  Probe* a = make({"a", 0, 100, 100});
  Probe* b = make({"b", 0, 300, 100});
  Probe* c = make({"c", 0, 500, 100});
  // Never touched, so it must appear neither among the events nor in the returned list.
  make({"idle", 0, 700, 100});
  // c's release removes a touchable that still holds a finger.
  struct Remover : Probe {
    using Probe::Probe;
    eng::Ref<Probe> victim;
    void on_touch_release(int f) override {
      // The note comes first, so r's release is on record before it removes the victim.
      Probe::on_touch_release(f);
      if (victim) victim->destroy();
    }
  };
  auto* r = eng::instance_create_depth<Remover>(900, 100, 0, "r");
  r->sprite_index = square;
  Probe* v = make({"victim", 0, 100, 300});
  r->victim = v;

  // The centres of a, b, c, r and the victim, in the order of their fingers 0 to 4.
  const std::pair<double, double> spots[] = {{150, 150}, {350, 150}, {550, 150}, {950, 150}, {150, 350}};
  for (int k = 0; k < 5; ++k) {
    auto [wx, wy] = drv.room_to_window(spots[k].first, spots[k].second);
    drv.down(k, wx, wy);
    now = k;
    // The frame has to run inside the loop: of several fingers put down in one frame only one
    // press is delivered, and the others would hold nothing.
    drv.frames(1);  // one press a frame
  }
  b->mt_enable = 0;  // switched off while holding: it only loses the hold
  events.clear();
  now = 10;
  // Called between frames, with all five fingers still down, so these releases come from the call
  // and not from a lift.
  std::vector<eng::Ref<game::mtObj>> held = game::release_all_holds();
  // b is silent because it is switched off, and the victim because r's release destroyed it before
  // its turn.
  EXPECT_EQ(events, (std::vector<std::string>{"10 a release 0", "10 c release 2", "10 r release 3"}));
  ASSERT_EQ(held.size(), 4u);  // a, b, c, r; the victim went before its turn
  // The list follows the order of the holds and includes b, which lost its hold without hearing a
  // release.
  EXPECT_EQ(held[0].get(), a);
  EXPECT_EQ(held[1].get(), b);
  EXPECT_EQ(held[2].get(), c);
  EXPECT_EQ(held[3].get(), r);
  for (auto* p : {a, b, c}) EXPECT_EQ(p->mt_devId_p, -1);

  // A second call finds nothing held; the lifts that follow reach nobody.
  EXPECT_TRUE(game::release_all_holds().empty());
  // Switched on again so that its silence during the lifts below is due to the lost hold and not
  // to the switch.
  b->mt_enable = 1;
  for (int k = 0; k < 5; ++k) {
    auto [wx, wy] = drv.room_to_window(spots[k].first, spots[k].second);
    drv.up(k, wx, wy);
  }
  drv.frames(2);
  // Still the three releases from the call: the real lifts add neither over nor release.
  EXPECT_EQ(events.size(), 3u);
}

}  // namespace
