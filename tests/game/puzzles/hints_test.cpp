// The hint cycle of the puzzle controllers: the idle hint line and hand, a
// grab that cancels it, a request while a piece is held, and the auto demo
// carrying a piece that was grabbed before.
#include <cmath>

#include "engine/audio.h"
#include "puzzle_fixture.h"
#include "shell/sound/sound.h"

namespace {

using namespace puzzle_test;
using game::Variant;
using game::obj_help_drag;
using game::puzzle_controller;

class Hints : public PuzzleTest {
 protected:
  obj_help_drag* hand() { return eng::instance_first<obj_help_drag>(); }
  int lines_started() {
    int n = 0;
    for (const auto& s : drv->sounds_started())
      if (s.find("ph_") != std::string::npos) ++n;
    return n;
  }
  std::string last_line() {
    std::string out;
    for (const auto& s : drv->sounds_started())
      if (s.find("ph_") != std::string::npos) out = s;
    return out;
  }
  void leave() {
    game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    drv->frames(20);
  }
};

struct IdleCase {
  Variant v;
  int stage;
  std::vector<std::string> lines;  // one of these
};
const std::vector<std::string> kTutorLines = {"ph_light_tutor_puzzle_1", "ph_light_tutor_puzzle_2",
                                              "ph_light_tutor_puzzle_3", "ph_light_tutor_puzzle_4"};
const IdleCase kIdleCases[] = {{Variant::vehicle, 1, {"ph_light_tutor_puzzle_2"}},
                               {Variant::skeleton, 4, kTutorLines},
                               {Variant::egg, 9, {"ph_light_tutor_puzzle_2"}},
                               {Variant::map, 5, {"ph_light_tutor_puzzle_2"}}};

// One variant a test, so they run side by side.
class IdleHints : public Hints, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleHints, EightSecondsOfIdlingPlayAHintLineAndThenAShowHand) {
  const IdleCase& c = GetParam();
  SCOPED_TRACE(static_cast<int>(c.v));
  enter(c.v, c.stage, 1);
  drv->frames(1);
  const int before = lines_started();
  ASSERT_TRUE(drv->until([&] { return controller()->alarm[puzzle_controller::kHintAlarm] == 1; }, 8 * 60));
  drv->frames(1);
  ASSERT_EQ(lines_started(), before + 1);
  const std::string line = last_line();
  bool expected = false;
  for (const auto& l : c.lines) expected = expected || line.find("/" + l + ".ogg") != std::string::npos || line == l;
  EXPECT_TRUE(expected) << line;
  // The line's end asks for the hint: a show hand on a piece in sight.
  ASSERT_TRUE(drv->until([&] { return hand() != nullptr; }, 4 * 60));
  obj_help_drag* h = hand();
  EXPECT_EQ(h->mode, 0);
  auto* item = dynamic_cast<game::puzzle_piece*>(h->idd.get());
  ASSERT_NE(item, nullptr);
  EXPECT_LE(item->pos, 2);
  EXPECT_EQ(count_events("4_hint_detail_" + std::to_string(item->ind)), 1);
  EXPECT_NEAR(controller()->alarm[puzzle_controller::kHintAlarm], 8 * 60, 2);  // re-armed by the request
  // It shows the move and puts the piece back.
  ASSERT_TRUE(drv->until([&] { return hand() == nullptr; }, 120));
  EXPECT_EQ(item->busy, 0);
  EXPECT_DOUBLE_EQ(item->x, item->xstart);
  EXPECT_DOUBLE_EQ(item->y, item->ystart);
  EXPECT_EQ(item->help_cnt, 1);
  leave();
}

std::string variant_name(const ::testing::TestParamInfo<IdleCase>& i) {
  static const char* const names[] = {"vehicle", "skeleton", "egg", "map"};
  return names[static_cast<int>(i.param.v)];
}
INSTANTIATE_TEST_SUITE_P(Variants, IdleHints, ::testing::ValuesIn(kIdleCases), variant_name);

TEST_F(Hints, AGrabDuringTheHintLineStopsTheHand) {
  enter(Variant::vehicle, 1, 1);
  ASSERT_TRUE(drv->until([&] { return controller()->alarm[puzzle_controller::kHintAlarm] == -1; }, 8 * 60 + 2));
  EXPECT_EQ(controller()->helper_off, 0);
  // The hint line plays; the child takes a piece and keeps holding it.
  game::puzzle_piece* p = in_cell(2);
  down(p->x, p->y);
  drv->frames(1);
  move(p->x + 20, p->y + 20);
  drv->frames(1);
  ASSERT_EQ(p->md, 1);
  EXPECT_EQ(controller()->helper_off, 1);
  drv->frames(4 * 60);  // past the end of any hint line
  EXPECT_EQ(hand(), nullptr);
  EXPECT_EQ(controller()->alarm[puzzle_controller::kHintAlarm], -1);
  EXPECT_EQ(count_events("4_hint_detail_1") + count_events("4_hint_detail_2") + count_events("4_hint_detail_3") +
                count_events("4_hint_detail_4"),
            0);
  // Let go: home again, and the cycle starts over.
  up(p->x, p->y);
  drv->frames(1);
  ASSERT_TRUE(drv->until([&] { return !p->gliding(); }, 30));
  EXPECT_NEAR(controller()->alarm[puzzle_controller::kHintAlarm], 8 * 60, 2);
}

TEST_F(Hints, AHintRequestWhileAPieceIsHeld) {
  struct Case {
    Variant v;
    int stage;
    bool alarm_cancelled;  // else re-armed
    int hint_events;
  };
  // The vehicle controller does not test for a held piece: its hand stops
  // itself and the alarm; the others only re-arm the alarm.
  const Case cases[] = {{Variant::vehicle, 1, true, 1},
                        {Variant::skeleton, 4, false, 0},
                        {Variant::egg, 9, false, 0},
                        {Variant::map, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.v));
    enter(c.v, c.stage, 1);
    game::puzzle_piece* p = in_cell(1);
    down(p->x, p->y);
    drv->frames(1);
    move(p->x + 10, p->y + 10);
    drv->frames(1);
    ASSERT_EQ(p->md, 1);
    // The hint line's callback arrives after an alarm that ran while held.
    controller()->helper_off = 0;
    const size_t events = drv->analytics().size();
    controller()->user_event(puzzle_controller::kHintRequest);
    drv->frames(1);
    EXPECT_EQ(hand(), nullptr);
    const int alarm = controller()->alarm[puzzle_controller::kHintAlarm];
    if (c.alarm_cancelled) EXPECT_EQ(alarm, -1);
    else EXPECT_NEAR(alarm, 8 * 60, 2);
    int hints = 0;
    const auto all = drv->analytics();
    for (size_t i = events; i < all.size(); ++i)
      if (all[i]["values"][1].get<std::string>().starts_with("4_hint_detail_")) ++hints;
    EXPECT_EQ(hints, c.hint_events);
    up(p->x, p->y);
    drv->frames(20);
    leave();
  }
}

TEST_F(Hints, TheAutoDemoCarriesAPieceGrabbedBeforeExactlyOntoItsSlot) {
  enter(Variant::vehicle, 1, 0);
  game::puzzle_piece* p = in_cell(0);
  ASSERT_NE(p, nullptr);
  // Taken off-centre and dropped again before the demo (unlocked by hand
  // here: a tutorial keeps it locked).
  p->mt_enable = 1;
  down(p->x + 30, p->y + 20);
  drv->frames(1);
  ASSERT_EQ(p->md, 1);
  EXPECT_NEAR(p->md_x, -30, 0.5);
  move(p->x + 200, p->y + 60);
  drv->frames(2);
  up(p->x, p->y);
  drv->frames(1);
  ASSERT_TRUE(drv->until([&] { return !p->gliding(); }, 30));

  game::puzzle_slot* s = slot_for(p);
  const double sx = s->x, sy = s->y;
  ASSERT_TRUE(drv->until([&] { return hand() != nullptr && hand()->drag_item == 1; }, 14 * 60));
  EXPECT_EQ(hand()->mode, 1);
  // The carry starts from the hand: the old grab offset is gone, and the
  // piece rides on the hand (one frame's move behind it at most).
  EXPECT_EQ(p->md_x, 0);
  EXPECT_EQ(p->md_y, 0);
  int carried = 0;
  while (hand() && !p->busy && carried < 120) {
    drv->frames(1);
    if (hand() && !p->busy) EXPECT_LE(std::hypot(p->x - hand()->x, p->y - hand()->y), obj_help_drag::kSpeed + 1e-6);
    ++carried;
  }
  EXPECT_GT(carried, 5);
  ASSERT_EQ(p->busy, 1);
  ASSERT_TRUE(drv->until([&] { return hand() == nullptr && all_at_rest(); }, 120));
  EXPECT_DOUBLE_EQ(p->x, sx);
  EXPECT_DOUBLE_EQ(p->y, sy);
  for (auto* q : pieces()) EXPECT_EQ(q->mt_enable, 1);
}

TEST_F(Hints, ADemoCutShortLetsGoOfItsPieceWhichGoesHome) {
  enter(Variant::map, 0, 1);
  game::puzzle_piece* p = in_cell(0);
  game::puzzle_slot* s = slot_for(p);
  game::help_drag(p->x, p->y, s->x, s->y, 1, p);
  ASSERT_TRUE(drv->until([&] { return hand() && hand()->drag_item == 1; }, 20));
  drv->frames(3);
  ASSERT_EQ(p->md, 1);
  ASSERT_EQ(p->busy, 0);
  hand()->destroy();
  drv->frames(1);
  EXPECT_EQ(p->md, 0);
  EXPECT_TRUE(p->gliding());
  ASSERT_TRUE(drv->until([&] { return !p->gliding(); }, 30));
  EXPECT_DOUBLE_EQ(p->x, p->xstart);
  EXPECT_DOUBLE_EQ(p->y, p->ystart);
  // Still playable: a grab works.
  drag_piece(p, s->x, s->y);
  EXPECT_EQ(p->busy, 1);
}

TEST_F(Hints, LeavingTheRoomStopsItsSoundsUnlessThePauseHoldsIt) {
  for (bool to_pause : {false, true}) {
    SCOPED_TRACE(to_pause);
    enter(Variant::vehicle, 1, 1);
    // A looping sound of the room's session.
    const game::SoundRef s = game::snd("snd_puzzle_pickup", 1);
    ASSERT_NE(s, 0u);
    drv->frames(2);
    ASSERT_TRUE(eng::audio::is_playing(s));
    if (to_pause) {
      // As the pause opens: the room is kept, and the pause comes next.
      g().room_next_ = game::rm_pause;
      eng::room_set_persistent(game::rm_puzzle, true);
      eng::room_goto(game::rm_pause);
      drv->frames(2);
      EXPECT_TRUE(eng::audio::is_playing(s));
      eng::audio::stop(s);
      eng::room_set_persistent(game::rm_puzzle, false);
    } else {
      leave();
      EXPECT_FALSE(eng::audio::is_playing(s));
    }
  }
}

}  // namespace
