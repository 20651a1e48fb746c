// The excavation through the real loop: stones tapped (or the tutorial's
// demo), pickaxe, finds flying to the paleontologist, the end animation and
// the crossfade to the cleaning room.
#include <set>

#include "paleo_fixture.h"
#include "paleontology/action_tap_help.h"
#include "paleontology/excavation.h"

namespace {

using namespace paleo_test;
using game::obj_stone;
using game::obj_stones_break_controll;

// Shared fixture: the helpers look instances up anew on each call, so a test holds no list that a
// room change or a new visit would leave stale.
class Excavation : public PaleoTest {
 protected:
  obj_stones_break_controll* ctl() { return obj_stones_break_controll::get(); }
  std::vector<obj_stone*> stones() { return eng::instances<obj_stone>(); }
  bool busy() { return eng::instance_exists<game::obj_pickaxe>() || eng::instance_exists<game::obj_drop>(); }
  // False also while there is no controller, so it can be polled across a room change.
  bool open() { return ctl() && ctl()->stones_open; }

  // Taps the unbroken stones one after another until the room is left.
  int dig_by_touch() {
    // Returns only the taps made here; a tap made by the demo is for the caller to add.
    int taps = 0;
    // Each round taps at most one stone, so six rounds cover the five stones with one to spare and
    // a stuck room cannot loop forever.
    for (int guard = 0; guard < 6 && drv->room() == game::rm_stones_break; ++guard) {
      // A tap during the pickaxe's work or a find's flight would be ignored yet still counted in
      // taps, hence the wait for both to end. A timeout just ends the digging, and the caller's
      // checks on the count and the room show it.
      if (!drv->until([&] { return drv->room() != game::rm_stones_break || (!busy() && open()); }, 600)) break;
      // The wait also ends on a room change, so the room is tested first and ctl() is not
      // dereferenced after leaving.
      if (drv->room() != game::rm_stones_break || ctl()->finished) break;
      obj_stone* next = nullptr;
      for (obj_stone* s : stones())
        if (!s->broken) {
          next = s;
          break;
        }
      if (!next) break;
      tap(next->x, next->y);
      ++taps;
    }
    return taps;
  }

  // ASSERT_* returns from this function only, so a caller carries on after a failure here.
  void expect_left_to_cleaning() {
    int seen_transition = -1;
    ASSERT_TRUE(drv->until(
        [&] {
          // The transition is read in the same poll that first sees the new room. If another room
          // comes up instead, the value stays -1 and the kSwapFade check fails too.
          if (drv->room() == game::rm_cleaning_finds) seen_transition = transition();
          return drv->room() != game::rm_stones_break;
        },
        900));
    EXPECT_EQ(drv->room(), game::rm_cleaning_finds);
    EXPECT_EQ(seen_transition, game::kSwapFade);
    EXPECT_EQ(saved("tutor_stones_break"), 1);
    // The excavation's own events: the cleaning room sends its "1_enter" next.
    std::vector<std::string> ids;
    const auto all = drv->analytics();
    // Starting at events_at_entry leaves out whatever was recorded before the room was entered.
    for (size_t i = events_at_entry; i < all.size(); ++i)
      if (const auto& v = all[i]["values"]; v.is_array() && v.size() >= 2 && v[0] == "excavation") ids.push_back(v[1]);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "1_enter");
    EXPECT_EQ(count_events("103_exit_success"), 1);
    EXPECT_EQ(count_events("102_exit"), 1);
    EXPECT_EQ(ids.back(), "102_exit");
    // Three finds fly however many stones were broken, because stones with drop 0 hold nothing.
    EXPECT_EQ(count_sound(game::kSndFindFly), 3);
    EXPECT_EQ(count_sound(game::kSndDigFinish), 1);
  }
};

struct Visit {
  int stage;
  int tutorial_done;
};

class ExcavationVisit : public Excavation, public ::testing::WithParamInterface<Visit> {};

TEST_P(ExcavationVisit, DigsThreeFossilsAndCrossfadesToTheCleaningRoom) {
  const Visit v = GetParam();
  enter(game::rm_stones_break, v.stage, {{"tutor_stones_break", v.tutorial_done}});
  ASSERT_NE(ctl(), nullptr);
  ASSERT_EQ(stones().size(), 5u);
  std::multiset<int> drops;
  for (obj_stone* s : stones()) {
    drops.insert(s->drop);
    EXPECT_EQ(s->lock, 1);
  }
  // Compared as a multiset because the order is shuffled: two empty stones and one each of fossils
  // 1, 2 and 3.
  EXPECT_EQ(drops, (std::multiset<int>{0, 0, 1, 2, 3}));
  EXPECT_EQ(ctl()->active, v.tutorial_done ? 0 : 1);

  int taps = 0;
  if (!v.tutorial_done) {
    // Nobody taps: the demo hand shows the last stone holding a fossil and
    // presses it, and only once the stones are open.
    obj_stone* target = nullptr;
    // There is no break, so the last match wins: drops 1, 0, 3, 2, 0 give the fourth stone.
    for (obj_stone* s : stones())
      if (s->drop) target = s;
    eng::Ref<obj_stone> aim(target);
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 1200));
    EXPECT_TRUE(open());
    auto* hand = eng::instance_first<game::action_tap_help>();
    // Mode 1 presses the stone itself; the idle hint further down uses mode 0, which only points.
    EXPECT_EQ(hand->mode, 1);
    EXPECT_EQ(hand->idd, aim->id());
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_pickaxe>(); }, 60));
    EXPECT_EQ(ctl()->active, 0);
    EXPECT_EQ(eng::instance_first<game::obj_pickaxe>()->tarid.get(), aim.get());
    EXPECT_EQ(count_events("4_tap_action_0"), 1);
    // The demo's press breaks a stone and sends an event like a finger's tap, so it counts towards
    // the totals below.
    taps = 1;
  }
  taps += dig_by_touch();
  // Three taps suffice when the fossils come first; five are needed when the last stone reached
  // holds one.
  EXPECT_GE(taps, 3);
  EXPECT_LE(taps, 5);
  EXPECT_EQ(count_sound(game::kSndStoneBreak), taps);
  // Event numbers start at zero: four taps must give 4_tap_action_0 to 4_tap_action_3, once each.
  for (int i = 0; i < taps; ++i) EXPECT_EQ(count_events("4_tap_action_" + std::to_string(i)), 1) << i;
  expect_left_to_cleaning();
}

INSTANTIATE_TEST_SUITE_P(Stages, ExcavationVisit,
                         ::testing::Values(Visit{0, 1}, Visit{0, 0}, Visit{5, 1}, Visit{5, 0}),
                         [](const auto& info) {
                           // Stage and visit kind together keep the generated names unique, such
                           // as stage5_tutorial.
                           return "stage" + std::to_string(info.param.stage) +
                                  (info.param.tutorial_done ? "_second_visit" : "_tutorial");
                         });

TEST_F(Excavation, TapsWhileThePickaxeWorksAreIgnoredAndKeepTheHintAlarm) {
  enter(game::rm_stones_break, 0, {{"tutor_stones_break", 1}});
  // Locked during the paleontologist's start animation.
  drv->frames(20);
  tap(stones()[0]->x, stones()[0]->y);
  EXPECT_FALSE(eng::instance_exists<game::obj_pickaxe>());
  EXPECT_EQ(count_events("4_tap_action_0"), 0);

  ASSERT_TRUE(drv->until([&] { return open(); }, 600));
  tap(stones()[0]->x, stones()[0]->y);
  ASSERT_TRUE(eng::instance_exists<game::obj_pickaxe>());
  // Read after the accepted tap, so that the next check measures the ignored tap alone.
  const int armed = ctl()->alarm[obj_stones_break_controll::kHintAlarm];
  tap(stones()[1]->x, stones()[1]->y);
  EXPECT_EQ(eng::instance_count<game::obj_pickaxe>(), 1);
  // The countdown simply runs on through the ignored tap; re-arming would have raised the value
  // instead of lowering it by 3.
  EXPECT_EQ(ctl()->alarm[obj_stones_break_controll::kHintAlarm], armed - 3);
  EXPECT_EQ(count_events("4_tap_action_1"), 0);
  // The second stone is itself unlocked, so its own lock is not what refuses the tap.
  EXPECT_EQ(stones()[1]->lock, 0);
}

TEST_F(Excavation, EveryVisitShufflesTheFossilsAnew) {
  std::vector<std::vector<int>> seen;
  for (int visit = 0; visit < 3; ++visit) {
    enter(game::rm_stones_break, 0, {{"tutor_stones_break", 1}});
    seen.push_back(ctl()->l_item_drop);
    drv->frames(12);
  }
  // A shuffle may repeat by chance, so one equal pair is tolerated: A, A, B passes and only three
  // identical lists fail.
  EXPECT_TRUE(seen[0] != seen[1] || seen[1] != seen[2]);
}

TEST_F(Excavation, HintsShowTheLastStoneWithAFossilAfterAHelpLine) {
  enter(game::rm_stones_break, 0, {{"tutor_stones_break", 1}});
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 60 * 20));
  auto* hand = eng::instance_first<game::action_tap_help>();
  EXPECT_EQ(hand->mode, 0);
  obj_stone* last = nullptr;
  for (obj_stone* s : stones())
    if (s->drop) last = s;
  EXPECT_EQ(hand->idd, last->id());
  // Either help line will do, but exactly one may have played.
  EXPECT_EQ(count_sound("ph_seek_help_1") + count_sound("ph_seek_help_2"), 1);
  // A shown hint changes nothing.
  ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::action_tap_help>(); }, 60));
  EXPECT_FALSE(eng::instance_exists<game::obj_pickaxe>());
}

}  // namespace
