// The object model's hard rules, driven through the real frame loop without
// drawing hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/core.h"
#include "engine/frame_loop.h"

using namespace eng;

namespace {

// Shared by the tests below; SetUp empties it, and some tests clear it again midway to look at the
// later events alone.
std::vector<std::string> g_log;

// The world is global, so it is reset on both sides of a test: before, against leftovers, and
// after, so that nothing reaches the test that runs next.
struct WorldTest : ::testing::Test {
  void SetUp() override {
    world_reset();
    g_log.clear();
  }
  void TearDown() override { world_reset(); }

  // This only defines and selects; the first room is entered, and its placed instances are made,
  // in the first frame() that follows.
  static void rooms(std::vector<RoomDef> defs, int first) {
    for (auto& d : defs) room_define(std::move(d));
    set_first_room(first);
  }
};

// A subclass that overrides a hook loses that log line unless it calls the Logger version, as
// Timer::on_room_end does.
struct Logger : Instance {
  std::string tag;
  explicit Logger(std::string t = "L") : tag(std::move(t)) {}
  void on_create() override { g_log.push_back(tag + ":create"); }
  void on_destroy() override { g_log.push_back(tag + ":destroy"); }
  void on_begin_step() override { g_log.push_back(tag + ":begin"); }
  void on_step() override { g_log.push_back(tag + ":step"); }
  void on_end_step() override { g_log.push_back(tag + ":end"); }
  void on_alarm(int n) override { g_log.push_back(tag + ":alarm" + std::to_string(n)); }
  void on_draw() override { g_log.push_back(tag + ":draw"); }
  void on_draw_end() override { g_log.push_back(tag + ":drawend"); }
  void on_post_draw() override { g_log.push_back(tag + ":post"); }
  void on_draw_gui() override { g_log.push_back(tag + ":gui"); }
  void on_room_start() override { g_log.push_back(tag + ":roomstart"); }
  void on_room_end() override { g_log.push_back(tag + ":roomend"); }
  void on_path_end() override { g_log.push_back(tag + ":pathend"); }
  void on_async(const std::string& kind, const nlohmann::json&) override { g_log.push_back(tag + ":async:" + kind); }
};

struct Counter : Instance {
  int steps = 0;
  int value = 0;
  void on_step() override { ++steps; }
};

}  // namespace

TEST_F(WorldTest, FrameRunsEventsInTheDocumentedOrder) {
  RoomDef r;
  r.id = 0;
  r.name = "a";
  r.placed.push_back([] {
    auto* l = instance_create<Logger>(0, 0, "A");
    l->alarm[3] = 1;
  });
  rooms({r}, 0);
  // Posted before the room is entered, the event waits and is delivered after the room start,
  // ahead of the begin step.
  post_async("ads", {{"type", "x"}});
  frame();
  std::vector<std::string> want = {"A:create", "A:roomstart", "A:async:ads", "A:begin", "A:alarm3", "A:step",
                                   "A:end",    "A:draw",      "A:drawend",   "A:post",  "A:gui"};
  EXPECT_EQ(g_log, want);
}

// Greater depths are drawn first: the two at 5, in creation order, then the one at -10, on top.
TEST_F(WorldTest, DrawOrderIsByDepthThenCreation) {
  RoomDef r;
  r.id = 0;
  r.placed.push_back([] {
    instance_create_depth<Logger>(0, 0, 5, "far");
    instance_create_depth<Logger>(0, 0, -10, "near");
    instance_create_depth<Logger>(0, 0, 5, "far2");
  });
  rooms({r}, 0);
  frame();
  std::vector<std::string> draws;
  for (auto& s : g_log)
    if (s.ends_with(":draw")) draws.push_back(s);
  EXPECT_EQ(draws, (std::vector<std::string>{"far:draw", "far2:draw", "near:draw"}));
}

TEST_F(WorldTest, DestroyInsideOwnCreationIsSafeAndFieldWritesAfterAreHarmless) {
  struct SelfKill : Instance {
    int mode = 0;
    void on_create() override { destroy(); }
  };
  RoomDef r;
  r.id = 0;
  rooms({r}, 0);
  frame();
  // A pointer comes back even though the instance destroyed itself on the way. It counts as dead
  // at once, but its memory lasts until the frame ends; after frame() only `ref` may be asked.
  SelfKill* p = instance_create<SelfKill>(1, 2);
  p->mode = 7;  // still valid memory until the frame ends
  Ref<SelfKill> ref(p);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(instance_count<SelfKill>(), 0);
  frame();
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(WorldTest, DestroyInsideAHandlerFinishesTheHandlerAndSkipsLaterEvents) {
  struct Victim : Logger {
    Victim() : Logger("V") {}
  };
  struct Killer : Instance {
    void on_step() override {
      // The Killer was created first, so its step comes before the Victim's. destroy() runs the
      // destroy event on the spot, inside this handler, and the Victim then gets no step, end step
      // or drawing.
      with<Victim>([](Victim& v) { v.destroy(); });
      g_log.push_back("K:after");
    }
  };
  RoomDef r;
  r.id = 0;
  r.placed.push_back([] {
    instance_create<Killer>(0, 0);
    instance_create<Victim>(0, 0);
  });
  rooms({r}, 0);
  frame();
  std::vector<std::string> tail(g_log.begin() + 2, g_log.end());  // after create and room start
  EXPECT_EQ(tail, (std::vector<std::string>{"V:begin", "V:destroy", "K:after"}));
}

TEST_F(WorldTest, HandlesStayDeadAndIdsAreNeverReused) {
  RoomDef r;
  r.id = 0;
  rooms({r}, 0);
  frame();
  auto* a = instance_create<Counter>(0, 0);
  Handle ha = a->id();
  a->destroy();
  frame();
  // New instances may land in memory the dead one has left; its id must stay dead all the same.
  for (int i = 0; i < 50; ++i) {
    auto* b = instance_create<Counter>(0, 0);
    EXPECT_NE(b->id(), ha);
  }
  EXPECT_EQ(resolve(ha), nullptr);
  EXPECT_EQ(Ref<Counter>(ha).get(), nullptr);
}

TEST_F(WorldTest, FieldsSetAfterCreationAreSeenByLaterEvents) {
  struct Hand : Instance {
    int mode = 0;
    int seen = -1;
    void on_create() override { alarm[0] = 1; }
    void on_alarm(int) override { seen = mode; }
  };
  RoomDef r;
  r.id = 0;
  rooms({r}, 0);
  frame();
  auto* h = instance_create<Hand>(0, 0);
  // Too late for on_create, but in time for the alarm in the next frame: `seen` must become 1, not
  // the 0 that `mode` starts with.
  h->mode = 1;
  Ref<Hand> ref(h);
  frame();
  EXPECT_EQ(ref->seen, 1);
}

TEST_F(WorldTest, InstancesCreatedDuringAPassJoinTheNextPass) {
  struct Spawner : Instance {
    bool done = false;
    void on_step() override {
      // The Counter is made in the middle of the step pass and must not be stepped by it, hence 0
      // steps after this frame and 1 after the next. `done` keeps it to a single Counter.
      if (!done) done = true, instance_create<Counter>(0, 0);
    }
  };
  RoomDef r;
  r.id = 0;
  r.placed.push_back([] { instance_create<Spawner>(0, 0); });
  rooms({r}, 0);
  frame();
  ASSERT_EQ(instance_count<Counter>(), 1);
  EXPECT_EQ(instance_first<Counter>()->steps, 0);
  frame();
  EXPECT_EQ(instance_first<Counter>()->steps, 1);
}

TEST_F(WorldTest, FamilyQueriesSeeDescendants) {
  struct Base : Instance {};
  struct Child : Base {};
  RoomDef r;
  r.id = 0;
  r.placed.push_back([] {
    instance_create<Base>(0, 0);
    instance_create<Child>(10, 0);
    instance_create<Counter>(0, 0);
  });
  rooms({r}, 0);
  frame();
  EXPECT_EQ(instance_count<Base>(), 2);
  EXPECT_EQ(instance_count<Child>(), 1);
  EXPECT_EQ(instance_count<Instance>(), 3);
  // From x = 9 the Child at 10 is 1 away and the Base at 0 is 9 away; a query for Base also finds
  // the Child.
  EXPECT_EQ(instance_nearest<Base>(9, 0)->x, 10);
}

TEST_F(WorldTest, RoomChangeTakesEffectAfterTheFrame) {
  struct Goer : Instance {
    int after = -1;
    void on_step() override {
      if (room_current() == 0) {
        room_goto(1);
        after = room_current();
      }
    }
    void on_draw() override { g_log.push_back("draw in " + std::to_string(room_current())); }
  };
  RoomDef a, b;
  a.id = 0;
  b.id = 1;
  a.placed.push_back([] { instance_create<Goer>(0, 0); });
  b.placed.push_back([] { instance_create<Logger>(0, 0, "B"); });
  rooms({a, b}, 0);
  frame();
  EXPECT_EQ(room_current(), 1);
  ASSERT_GE(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "draw in 0");  // the frame finished in the old room
  EXPECT_EQ(instance_count<Goer>(), 0);  // discarded, not persistent
  EXPECT_EQ(g_log.back(), "B:roomstart");
}

// Both instances hear the room end, the persistent one too. X is then dropped with no destroy
// event, the new room's creation code runs, and the Keeper, carried over, gets the room start
// last.
TEST_F(WorldTest, RoomChangeEndsOldRoomDiscardsWithoutDestroyAndKeepsPersistent) {
  struct Keeper : Logger {
    Keeper() : Logger("P") {}
    void on_create() override { persistent = true; }
  };
  RoomDef a, b;
  a.id = 0;
  b.id = 1;
  a.placed.push_back([] {
    instance_create<Keeper>(0, 0);
    instance_create<Logger>(0, 0, "X");
  });
  b.creation_code = [] { g_log.push_back("code1"); };
  rooms({a, b}, 0);
  frame();
  g_log.clear();
  room_goto(1);
  frame();
  std::vector<std::string> changes;
  for (auto& s : g_log)
    if (s.find("room") != std::string::npos || s.find("destroy") != std::string::npos || s == "code1")
      changes.push_back(s);
  EXPECT_EQ(changes, (std::vector<std::string>{"P:roomend", "X:roomend", "code1", "P:roomstart"}));
  EXPECT_EQ(instance_count<Keeper>(), 1);
  EXPECT_EQ(instance_count<Logger>(), 1);  // only the keeper
}

// The alarm starts at 3. Two frames run in room 0, the second being the one that leaves it, so the
// room is held with the alarm at 1. Ten frames away must not change that; the first frame after
// the return fires the alarm and moves x on by 1.
TEST_F(WorldTest, HeldRoomFreezesStateHidesInstancesAndRestartsWithoutCreation) {
  struct Timer : Logger {
    Timer() : Logger("T") {}
    int fired = 0;
    double x_at_end = 0;
    int alarm_at_end = 0;
    void on_alarm(int) override { ++fired; }
    void on_room_end() override {
      Logger::on_room_end();
      x_at_end = x;
      alarm_at_end = alarm[0];
    }
  };
  RoomDef game, pause;
  game.id = 0;
  pause.id = 9;
  game.placed.push_back([] {
    auto* t = instance_create<Timer>(5, 5);
    t->alarm[0] = 3;
    t->glide_to(105, 5, 1);
  });
  rooms({game, pause}, 0);
  frame();
  Ref<Timer> ref(instance_first<Timer>());
  ASSERT_TRUE(ref.alive());
  room_set_persistent(0, true);
  room_goto(9);
  frame();  // still runs in room 0, then holds it
  EXPECT_EQ(room_current(), 9);
  // A held instance still exists, yet references and counts treat it as gone until its room is
  // back.
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(instance_count<Timer>(), 0);
  for (int i = 0; i < 10; ++i) frame();
  g_log.clear();
  // Clearing the flag does not discard the held room: it is still brought back, not built anew.
  room_set_persistent(0, false);
  room_goto(0);
  frame();
  ASSERT_TRUE(ref.alive());
  EXPECT_EQ(ref->fired, 0);
  EXPECT_EQ(ref->alarm[0], ref->alarm_at_end);  // frozen while away
  EXPECT_EQ(ref->alarm[0], 1);
  EXPECT_DOUBLE_EQ(ref->x, ref->x_at_end);
  EXPECT_EQ(g_log, (std::vector<std::string>{"T:roomstart"}));  // no creation again
  frame();
  EXPECT_EQ(ref->fired, 1);
  EXPECT_DOUBLE_EQ(ref->x, ref->x_at_end + 1);
}

TEST_F(WorldTest, RoomRestartCreatesAgain) {
  RoomDef a;
  a.id = 0;
  a.placed.push_back([] { instance_create<Logger>(0, 0, "R"); });
  rooms({a}, 0);
  frame();
  room_restart();
  frame();
  int creates = 0;
  for (auto& s : g_log) creates += s == "R:create";
  EXPECT_EQ(creates, 2);
  EXPECT_EQ(instance_count<Logger>(), 1);
}

TEST_F(WorldTest, ZeroLengthGlideEndsAtOnce) {
  RoomDef a;
  a.id = 0;
  rooms({a}, 0);
  frame();
  auto* l = instance_create<Logger>(10, 10, "G");
  l->glide_to(10, 10, 15);
  g_log.clear();
  frame();
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "G:pathend"), g_log.end());
}

TEST_F(WorldTest, GlideMovesAtConstantSpeedAndEndsOnTheTarget) {
  RoomDef a;
  a.id = 0;
  rooms({a}, 0);
  frame();
  auto* l = instance_create<Logger>(0, 0, "G");
  Ref<Logger> ref(l);
  l->glide_to(100, 0, 15);
  std::vector<double> xs;
  for (int i = 0; i < 8; ++i) {
    frame();
    xs.push_back(ref->x);
  }
  // Six steps of 15 reach 90; the seventh has just 10 left and stops at 100 instead of 105. The
  // eighth shows that it stays there.
  std::vector<double> want = {15, 30, 45, 60, 75, 90, 100, 100};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(xs[k], want[k], 1e-9) << "frame " << k;
  int ends = 0;
  for (auto& s : g_log) ends += s == "G:pathend";
  EXPECT_EQ(ends, 1);
}

TEST_F(WorldTest, PathSpeedFactorIsInterpolatedByDistance) {
  Path p;
  // A point is x, y and a speed factor in percent, and at() takes a share of the whole length.
  // Halfway between 100 and 50 the factor is 75.
  p.points = {{0, 0, 100}, {100, 0, 50}};
  EXPECT_DOUBLE_EQ(p.at(0.5).speed, 75);
  EXPECT_DOUBLE_EQ(p.at(0.5).x, 50);
  Path q;
  q.points = {{0, 0, 100}, {100, 0, 100}, {100, 100, 0}};
  // The path is 200 long, so 0.75 is 150 along it: the middle of the second leg, at y 50, between
  // the factors 100 and 0.
  EXPECT_DOUBLE_EQ(q.at(0.75).speed, 50);
  EXPECT_DOUBLE_EQ(q.at(0.75).y, 50);

  RoomDef a;
  a.id = 0;
  rooms({a}, 0);
  frame();
  auto* c = instance_create<Counter>(0, 0);
  Ref<Counter> ref(c);
  Path slow;
  slow.points = {{0, 0, 50}, {1000, 0, 50}};
  c->path_start(slow, 10);
  frame();
  EXPECT_DOUBLE_EQ(ref->x, 5);  // half speed
}

TEST_F(WorldTest, NewPathReplacesOldAndPathOverridesOwnMove) {
  RoomDef a;
  a.id = 0;
  rooms({a}, 0);
  frame();
  auto* c = instance_create<Counter>(0, 0);
  Ref<Counter> ref(c);
  // Three moves compete. If this speed counted, x would not be exactly 10; if the first glide
  // survived, y would not stay 0.
  c->hspeed = 7;
  c->glide_to(0, 100, 10);
  c->glide_to(100, 0, 10);
  frame();
  EXPECT_DOUBLE_EQ(ref->x, 10);
  EXPECT_DOUBLE_EQ(ref->y, 0);
}

TEST_F(WorldTest, AlarmCountsFramesAndCanRearmItself) {
  struct Rearm : Instance {
    std::vector<uint64_t> at;
    void on_create() override { alarm[1] = 2; }
    void on_alarm(int) override {
      at.push_back(frame_number());
      alarm[1] = 3;
    }
  };
  RoomDef a;
  a.id = 0;
  a.placed.push_back([] { instance_create<Rearm>(0, 0); });
  rooms({a}, 0);
  for (int i = 0; i < 9; ++i) frame();
  // Made in frame 0 with the alarm at 2, it runs in frame 1. The 3 set in the handler is not
  // counted down in the same pass, so it runs three frames later, at 4 and 7. The loop ends with
  // frame 8.
  EXPECT_EQ(instance_first<Rearm>()->at, (std::vector<uint64_t>{1, 4, 7}));
}

TEST_F(WorldTest, AsyncEventsFromAnotherThreadArriveBetweenFrames) {
  RoomDef a;
  a.id = 0;
  a.placed.push_back([] { instance_create<Logger>(0, 0, "A"); });
  rooms({a}, 0);
  frame();
  std::thread t([] { post_async("assets", {{"r", "ready"}}); });
  // Joining first means the event is queued before the frame begins, so the result does not depend
  // on thread timing.
  t.join();
  g_log.clear();
  frame();
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log.front(), "A:async:assets");
}

TEST_F(WorldTest, AnAlarmSetToZeroRunsAtTheNextAlarmPassLikeOne) {
  struct Delay : Instance {
    std::vector<uint64_t> fired;
    int next = -1;  // what the alarm is set to again when it runs
    void on_alarm(int) override {
      fired.push_back(frame_number());
      // -2 means leave the alarm alone. Anything from -1 up is written once, then `next` falls
      // back to -2 so that later runs do not set it again.
      if (next >= -1) alarm[0] = next, next = -2;
    }
  };
  RoomDef r;
  r.id = 0;
  rooms({r}, 0);
  frame();
  // Case {0, 0} runs in frame 0, is set to 0 again and runs in frame 1; {3, -1} runs in frame 2,
  // and the -1 then keeps it off.
  struct Case {
    int start, again;
    std::vector<uint64_t> want;  // frames (counted from the set-up) in which it ran
  } cases[] = {{0, -2, {0}}, {1, -2, {0}}, {2, -2, {1}}, {-1, -2, {}}, {0, 0, {0, 1}}, {3, -1, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " then " + std::to_string(c.again));
    auto* d = instance_create<Delay>(0, 0);
    d->alarm[0] = c.start;
    d->next = c.again;
    // The world is not reset between cases, so each one counts its frames from here.
    const uint64_t base = frame_number();
    for (int i = 0; i < 5; ++i) frame();
    std::vector<uint64_t> got;
    for (uint64_t f : d->fired) got.push_back(f - base);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(d->alarm[0], -1);
    d->destroy();
  }
}
