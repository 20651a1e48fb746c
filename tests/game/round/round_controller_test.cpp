// The round-controller base through the real loop: the tutorial flag, the
// hint alarm and request, the sound session at the room end and the
// parameters that tell the mini-games apart.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/round/round_controller.h"
#include "shell/sound/sound.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;
using game::round_controller;

// A mini-game controller reduced to the cycle: its round starts the dig
// music and arms the hint alarm; its hint is counted.
class TestRound : public round_controller {
 public:
  explicit TestRound(Params p) : round_controller(std::move(p)) {}
  int lines = 0, hints = 0, intros = 0, other_events = 0;
  bool retry_once = false;
  game::SoundRef music = 0;

 protected:
  void start_round() override {
    music = game::snd("dino_dig", 1, 1);
    arm_hint_alarm();
  }
  std::string hint_line() override {
    ++lines;
    return "ph_continue_1";
  }
  bool hint_at_once() override { return tutorial(); }
  void show_hint() override {
    if (retry_once) {
      retry_once = false;
      retry_hint_request();
      return;
    }
    ++hints;
  }
  void intro_done() override { ++intros; }
  void round_user(int) override { ++other_events; }
};

round_controller::Params params() { return {.tutor_flag = "tutor_gas"}; }

class RoundBase : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    g().help_timer = 3;  // seconds; the help line is shorter
    drv.frames(1);
    game::room_goto_ext(game::rm_gas, game::kSwapFade, true);
    drv.frames(1);
  }
  TestRound* start(int flag, round_controller::Params p = params()) {
    g().setting["tutor_gas"] = flag;
    eng::storage::map_save("setting.json", g().setting);
    return eng::instance_create<TestRound>(0, 0, std::move(p));
  }
  int saved_flag() const { return (*drv.save("setting.json"))["tutor_gas"].get<int>(); }
  int enter_events() const {
    int n = 0;
    for (const auto& e : drv.analytics())
      if (e["values"].size() >= 2 && e["values"][0] == "fuel_station" && e["values"][1] == "1_enter") ++n;
    return n;
  }
  eng::testing::Driver drv{[] { test_support::install_rooms({game::rm_menu, game::rm_gas, game::rm_pause}, game::rm_menu); }, {"--window", "320x180"}};
};

struct CycleCase {
  int flag;     // 0: tutorial pending
  bool acted;   // the child acts once the hint alarm has run out
  bool pause;   // leaves for the pause, else for the menu
  int lines, hints;
  bool rearmed;
};

TEST_F(RoundBase, HintCycleTutorialAndRoomEnd) {
  const CycleCase cases[] = {
      // A tutorial goes to its request at once: the demo comes whatever follows.
      {0, false, false, 0, 1, true}, {0, false, true, 0, 1, true},
      {0, true, false, 0, 1, true},  {0, true, true, 0, 1, true},
      // Otherwise the help line plays first; an act while it plays stops the hint.
      {1, false, false, 1, 1, true}, {1, false, true, 1, 1, true},
      {1, true, false, 1, 0, false}, {1, true, true, 1, 0, false},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.flag) + (c.acted ? " acted" : " idle") + (c.pause ? " pause" : " menu"));
    SetUp();
    const int enters = enter_events();
    g().help_destr = 1;  // left over from the room before
    TestRound* r = start(c.flag);
    eng::Ref<TestRound> ref(r);
    EXPECT_EQ(r->tutor, c.flag);
    EXPECT_EQ(r->alarm[1], 3 * 60);
    EXPECT_EQ(enter_events(), enters + 1);

    ASSERT_TRUE(drv.until([&] { return r->lines + r->hints > 0; }, 3 * 60 + 2));
    EXPECT_EQ(g().help_destr, 0);  // cleared by the alarm
    if (c.acted) {
      g().help_destr = 1;
      r->helper_off = 1;
    }
    drv.frames(150);  // the help line ends and calls back, before the next alarm
    ASSERT_TRUE(ref.alive());
    EXPECT_EQ(r->lines, c.lines);
    EXPECT_EQ(r->hints, c.hints);
    EXPECT_EQ(r->alarm[1] > 0, c.rearmed);
    const game::SoundRef music = r->music;
    ASSERT_TRUE(eng::audio::is_playing(music));

    if (c.pause) {
      eng::room_set_persistent(game::rm_gas, true);
      g().room_next_ = game::rm_pause;
      eng::room_goto(game::rm_pause);
    } else {
      game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    }
    drv.frames(2);
    EXPECT_EQ(eng::audio::is_playing(music), c.pause);  // the held room keeps its session
    EXPECT_EQ(saved_flag(), c.flag);                    // leaving never completes the tutorial
    if (c.pause) {
      eng::room_goto(game::rm_gas);
      drv.frames(1);
      EXPECT_TRUE(ref.alive());
      eng::room_set_persistent(game::rm_gas, false);
    }
    eng::audio::stop_all();
  }
}

TEST_F(RoundBase, CompletionSavesTheFlagAndTheIntroCallsBack) {
  TestRound* r = start(0);
  r->play_intro("ph_continue_1", true);
  r->user_event(3);
  EXPECT_TRUE(drv.until([&] { return r->intros == 1; }, 10 * 60));
  EXPECT_EQ(r->other_events, 1);
  EXPECT_EQ(saved_flag(), 0);
  r->finish_tutorial();
  EXPECT_EQ(saved_flag(), 1);
  EXPECT_EQ(g().setting["tutor_gas"], 1);
  EXPECT_EQ(r->tutor, 0);  // as read at the start
  EXPECT_EQ(r->tutor_flag_now(), 1);
}

struct ParamCase {
  const char* what;
  round_controller::Params p;
  int hints;       // after the alarm and the help line
  bool rearmed;    // the hint alarm runs again by then
  bool music_after_menu;
};

TEST_F(RoundBase, ParametersOfTheMiniGames) {
  const ParamCase cases[] = {
      {"defaults", params(), 1, true, false},
      {"no sound session: the music joins the room after", {.tutor_flag = "tutor_gas", .sound_session = false}, 1, true, true},
      {"the alarm re-arms itself", {.tutor_flag = "tutor_gas", .alarm_rearms = true}, 1, true, false},
      {"the request waits while the child has acted", {.tutor_flag = "tutor_gas", .request_waits_for_act = true}, 0, false, false},
      {"another hint alarm and intro event", {.tutor_flag = "tutor_gas", .hint_alarm = 4, .intro_event = 0}, 1, true, false},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TestRound* r = start(1, c.p);
    EXPECT_EQ(r->alarm[c.p.hint_alarm], 3 * 60);
    ASSERT_TRUE(drv.until([&] { return r->lines > 0; }, 3 * 60 + 2));
    if (c.p.alarm_rearms) {
      EXPECT_EQ(r->alarm[c.p.hint_alarm], 3 * 60);  // armed again as it ran out
    }
    g().help_destr = 1;  // the child acts while the line plays; helper_off stays clear
    drv.frames(150);
    EXPECT_EQ(r->hints, c.hints);
    EXPECT_EQ(r->alarm[c.p.hint_alarm] > 0, c.rearmed);
    r->user_event(c.p.intro_event);
    EXPECT_EQ(r->intros, 1);
    const game::SoundRef music = r->music;
    game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    drv.frames(2);
    EXPECT_EQ(eng::audio::is_playing(music), c.music_after_menu);
    eng::audio::stop_all();
  }
}

TEST_F(RoundBase, ARequestCanRetryAfterOneSecond) {
  round_controller::Params p = params();
  p.alarm_rearms = true;
  p.retry_alarm = 5;
  TestRound* r = start(1, p);
  r->retry_once = true;
  r->user_event(round_controller::kHintRequest);
  EXPECT_EQ(r->hints, 0);
  EXPECT_EQ(r->alarm[5], 60);
  drv.frames(59);
  EXPECT_EQ(r->hints, 0);
  drv.frames(1);
  EXPECT_EQ(r->hints, 1);
  EXPECT_EQ(r->alarm[1], 3 * 60 - 60);  // the request leaves a self-arming alarm alone
}

}  // namespace
