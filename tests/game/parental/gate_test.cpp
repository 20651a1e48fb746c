// The parental gate and the parental corner through the real game: the
// tasks, the ways out of the gate with their events, the menu underneath,
// and the corner's switches, rate and other-games buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "extensions/remote_assets.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/kit/kit.h"
#include "shell/language/obj_lang_menu.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/navigation/navigation.h"
#include "shell/parental/obj_captcha.h"
#include "shell/parental/parental_corner.h"
#include "shell/rooms.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace {

using eng::testing::Driver;
using game::g;
using game::obj_captcha;

// Runs without a driver: the task is drawn from the platform's generator, so seeding that is
// enough to repeat a case. A task such as 3 + 4 = 7 has to offer 7 once among four different
// numbers from 0 to 10.
TEST(CaptchaTask, EveryTaskHasOneRightAnswerAmongFourDistinctOnes) {
  std::set<std::pair<int, int>> seen;
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    eng::platform::seed(seed);
    const game::CaptchaTask t = game::captcha_task();
    SCOPED_TRACE(seed);
    EXPECT_EQ(t.a + t.b, t.sum);
    EXPECT_GE(t.a, 0);
    EXPECT_GE(t.b, 0);
    EXPECT_LE(t.sum, 10);
    // Duplicates collapse in a set: answers 7, 3, 7, 5 would leave three entries and fail.
    EXPECT_EQ(std::set<int>(t.answers.begin(), t.answers.end()).size(), 4u);
    EXPECT_EQ(std::count(t.answers.begin(), t.answers.end(), t.sum), 1);
    for (int v : t.answers) EXPECT_TRUE(v >= 0 && v <= 10) << v;
    seen.insert({t.a, t.b});
    // The run's generator decides: the same seed gives the same task.
    eng::platform::seed(seed);
    const game::CaptchaTask again = game::captcha_task();
    EXPECT_EQ(again.answers, t.answers);
  }
  // The checks on single tasks would still pass if the range lost its ends, so both extremes, 0 +
  // 0 and 10 + 0, must turn up somewhere in the 3000 seeds.
  EXPECT_TRUE(seen.count({0, 0}));
  EXPECT_TRUE(seen.count({10, 0}));
}

// Each test gets its own game, started up to the menu. No seed is passed here, so the tests read
// the right answer from the open gate instead of assuming one.
class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Globals outlive a single test in the process, so they are cleared before the driver starts
    // the game on them.
    game::reset_globals();
    drv = std::make_unique<Driver>(game::install, std::vector<std::string>{"--system-lang", "en", "--window", "480x270"});
    ASSERT_TRUE(drv->ok());
    ASSERT_TRUE(reach(game::rm_menu, 600));
    drv->frames(5);
  }
  void TearDown() override {
    // The game goes first, so no frame of it can run after the remote assets are shut down.
    drv.reset();
    ext::remote::shutdown();
  }
  // Being in the room is not enough: a change that is still pending could carry the game on, so
  // both conditions must hold in the same check.
  bool reach(int room, int limit) {
    return drv->until([&] { return drv->room() == room && !eng::room_change_pending(); }, limit);
  }
  void tap_at(double rx, double ry) {
    auto [wx, wy] = drv->room_to_window(rx, ry);
    drv->tap(wx, wy);
  }
  // A failed ASSERT here leaves only this helper, not the calling test, so callers check for
  // themselves what the tap should have brought about. The pointer is not used after the tap,
  // since a press may remove objects.
  template <class T>
  void tap_first() {
    T* t = eng::instance_first<T>();
    ASSERT_TRUE(t);
    tap_at(t->x, t->y);
    drv->frames(12);  // the button's press animation
  }
  // Returns null when no gate has appeared after the press animation; callers assert on the result
  // before using it.
  obj_captcha* open_gate() {
    tap_first<game::obj_btnParental>();
    return eng::instance_first<obj_captcha>();
  }
  // The "captcha" details sent so far, for the screen.
  std::vector<std::string> captcha_events(const std::string& screen) {
    std::vector<std::string> out;
    for (const auto& e : drv->analytics()) {
      // The list covers the whole run since the driver started. A test that wants the events of
      // one gate notes the size beforehand and compares only what was added.
      if (e["category"].get<std::string>().find("+" + screen) == std::string::npos) continue;
      if (e["values"][0] == "captcha") out.push_back(e["values"][1]);
    }
    return out;
  }
  // Takes the first value as the event name, whereas gate events carry "captcha" there and their
  // detail second.
  std::vector<std::string> corner_events() {
    std::vector<std::string> out;
    for (const auto& e : drv->analytics())
      if (e["category"].get<std::string>().ends_with("+parent_corner")) out.push_back(e["values"][0]);
    return out;
  }
  // Reads the stored file, not the globals. A missing file or key gives -1, which keeps "never
  // saved" apart from a saved 0.
  double saved(const char* key) {
    auto s = drv->save("setting.json");
    return s && s->contains(key) ? (*s)[key].get<double>() : -1;
  }

  std::unique_ptr<Driver> drv;
};

TEST_F(GateTest, RightAnswerOpensTheCornerAndTheFirstPressSendsNoEnter) {
  obj_captcha* gate = open_gate();
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->task_string, std::to_string(gate->num1) + " + " + std::to_string(gate->num2) + " = ?");
  auto answers = eng::instances<game::obj_capBtn>();
  ASSERT_EQ(answers.size(), 4u);
  // num3 holds the sum. The four answers differ, so one button at most can match.
  game::obj_capBtn* right = nullptr;
  for (auto* a : answers)
    if (a->num == gate->num3) right = a;
  ASSERT_TRUE(right);
  tap_at(right->x, right->y);
  ASSERT_TRUE(reach(game::rm_parental, 60));
  EXPECT_FALSE(eng::instance_exists<obj_captcha>());
  // The installation's first menu action: no "enter"; the gate's removal: "close".
  EXPECT_EQ(captcha_events("parent_corner"), (std::vector<std::string>{"close"}));
  auto metrica = drv->save("metrica.json");
  EXPECT_EQ((*metrica)["first_action_menu"], 1);
  EXPECT_EQ((*metrica)["first_spent_menu"], 1);
}

TEST_F(GateTest, WrongAnswerAndEveryCancelCloseTheGateAndStayInTheMenu) {
  struct Way {
    const char* name;
    // The exact events this way out adds, in order.
    std::vector<std::string> details;
  };
  const Way ways[] = {{"wrong answer", {"enter", "solved_wrong", "close"}},
                      {"close button", {"enter", "close"}},
                      {"tap beside", {"enter", "close"}},
                      {"back key", {"enter", "close"}}};
  // The first press of an installation sends no "enter": spend it.
  open_gate();
  drv->back();
  drv->frames(2);
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // Events pile up over the loop: the spent first press leaves one "close", so the wrong answer
    // starts at 1 and ends at 4, and the close button is compared from 4 on.
    const size_t before = captcha_events("parent_corner").size();
    obj_captcha* gate = open_gate();
    ASSERT_TRUE(gate);
    const std::string name = w.name;
    if (name == "wrong answer") {
      for (auto* a : eng::instances<game::obj_capBtn>())
        if (a->num != gate->num3) {
          tap_at(a->x, a->y);
          // Three buttons are wrong; one tap is enough, and a second could add events or reach for
          // a button already removed.
          break;
        }
      drv->frames(12);
    } else if (name == "close button") {
      tap_first<game::obj_btn_close>();
    } else if (name == "tap beside") {
      tap_at(20, 560);
      drv->frames(2);
    } else {
      drv->back();
      drv->frames(2);
    }
    EXPECT_FALSE(eng::instance_exists<obj_captcha>());
    EXPECT_FALSE(eng::instance_exists<game::obj_capBtn>());
    EXPECT_FALSE(eng::instance_exists<game::obj_btn_close>());
    // Gives a late room change time to show before the room is checked.
    drv->frames(30);
    EXPECT_EQ(drv->room(), game::rm_menu);
    // Kept in a variable because each call returns a new vector, and both iterators below must
    // come from the same one.
    auto all = captcha_events("parent_corner");
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), w.details);
  }
}

TEST_F(GateTest, ATapThroughTheOpenGateNeverStartsAStage) {
  // The centred tile of the carousel, and a hold on it when the gate opens.
  game::obj_btn_game* tile = nullptr;
  for (auto* t : eng::instances<game::obj_btn_game>())
    if (t->active) tile = t;
  ASSERT_TRUE(tile);
  auto [tx, ty] = drv->room_to_window(tile->x, tile->y);
  // Finger 1 goes down on the tile before the gate exists and is lifted after it opens, so the
  // release alone must neither start the stage nor close the gate.
  drv->down(1, tx, ty);
  drv->frames(2);
  ASSERT_TRUE(open_gate());
  drv->up(1, tx, ty);
  drv->frames(2);
  EXPECT_TRUE(eng::instance_exists<obj_captcha>());
  // A tap on the tile itself lands on the gate's dimmer.
  tap_at(tile->x, tile->y);
  drv->frames(40);
  EXPECT_EQ(drv->room(), game::rm_menu);
  // A change that was requested but not yet carried out would still show the menu as the current
  // room, hence this second check.
  EXPECT_FALSE(eng::room_change_pending());
}

// The same gate with another destination: its events are filed under "language_menu", and here too
// the first press sends no "enter".
TEST_F(GateTest, TheFlagButtonLeadsThroughTheGateToTheLanguageMenu) {
  tap_first<game::obj_lang_menu>();
  obj_captcha* gate = eng::instance_first<obj_captcha>();
  ASSERT_TRUE(gate);
  for (auto* a : eng::instances<game::obj_capBtn>())
    if (a->num == gate->num3) tap_at(a->x, a->y);
  ASSERT_TRUE(reach(game::rm_langSel, 60));
  EXPECT_EQ(captcha_events("language_menu"), (std::vector<std::string>{"close"}));
}

TEST_F(GateTest, CornerSwitchesRateAndOtherGames) {
  // Goes straight to the corner, past the gate, so no gate events can mix with the list checked
  // below.
  game::room_goto_ext(game::rm_parental, game::kSwapFade, true);
  ASSERT_TRUE(reach(game::rm_parental, 30));
  drv->frames(12);
  auto* sound = eng::instance_first<game::obj_btnSound>();
  auto* music = eng::instance_first<game::obj_btnMusic>();
  ASSERT_TRUE(sound && music);
  // Image 1 is the switch turned on, image 0 turned off.
  EXPECT_EQ(sound->image_index, 1);
  EXPECT_TRUE(eng::audio::asset_playing("dino_menu"));

  // Sound off takes the music with it.
  tap_first<game::obj_btnSound>();
  EXPECT_EQ(g().sound, 0);
  EXPECT_EQ(g().music, 0);
  EXPECT_EQ(sound->image_index, 0);
  EXPECT_EQ(music->image_index, 0);
  EXPECT_EQ(saved("sound"), 0);
  EXPECT_EQ(saved("music"), 0);
  EXPECT_FALSE(eng::audio::asset_playing("dino_menu"));
  // The music button does nothing while the sound is off.
  tap_first<game::obj_btnMusic>();
  EXPECT_EQ(g().music, 0);
  // Sound on again: music on, the menu track plays.
  tap_first<game::obj_btnSound>();
  EXPECT_EQ(g().music, 1);
  EXPECT_EQ(saved("music"), 1);
  EXPECT_TRUE(eng::audio::asset_playing("dino_menu"));
  tap_first<game::obj_btnMusic>();
  EXPECT_EQ(g().music, 0);
  EXPECT_EQ(g().sound, 1);
  EXPECT_FALSE(eng::audio::asset_playing("dino_menu"));
  tap_first<game::obj_btnMusic>();
  // Six presses, five names including "enter": the music press made while the sound was off sends
  // nothing, and sound switching the music along with it sends no music event.
  EXPECT_EQ(corner_events(),
            (std::vector<std::string>{"enter", "sound_off", "sound_on", "music_off", "music_on"}));

  // Offline: both store buttons open "no_inet" and nothing else.
  eng::platform::clear_opened_urls();
  eng::platform::set_network_available(false);
  tap_first<game::obj_rate_it>();
  drv->frames(2);
  ASSERT_TRUE(eng::instance_exists<game::obj_dlg>());
  EXPECT_EQ(eng::instance_first<game::obj_dlg>()->name, "no_inet");
  game::scr_ok();
  drv->frames(2);
  tap_first<game::obj_btnOther>();
  drv->frames(2);
  EXPECT_TRUE(eng::instance_exists<game::obj_dlg>());
  game::scr_ok();
  EXPECT_TRUE(eng::platform::opened_urls().empty());
  // Expects a stored 0, not the -1 of a missing key: the offline press must not count as a rating.
  EXPECT_EQ(saved("rate"), 0);

  // Online: the store page (rate stored) and the developer page.
  eng::platform::set_network_available(true);
  drv->frames(2);
  tap_first<game::obj_rate_it>();
  tap_first<game::obj_btnOther>();
  EXPECT_EQ(saved("rate"), 1);
  // Has to stop the test on failure, as the next lines index both entries.
  ASSERT_EQ(eng::platform::opened_urls().size(), 2u);
  EXPECT_EQ(eng::platform::opened_urls()[0], game::store_url());
  EXPECT_EQ(eng::platform::opened_urls()[1], game::developer_page_url());
  EXPECT_FALSE(game::developer_page_url().empty());
  auto ev = corner_events();
  // Compares the last two events only, so whatever the offline presses sent does not matter here.
  EXPECT_EQ(std::vector<std::string>(ev.end() - 2, ev.end()), (std::vector<std::string>{"rate_us", "other_games"}));

  drv->back();
  ASSERT_TRUE(reach(game::rm_menu, 60));
  EXPECT_EQ(corner_events().back(), "to_menu");
}

TEST_F(GateTest, FeedbackOpensOnlyASecureSupportPage) {
  // The list of opened pages belongs to the platform, not to this test's driver, so it is emptied
  // before counting.
  eng::platform::clear_opened_urls();
  game::scr_feedback();
  ASSERT_EQ(eng::platform::opened_urls().size(), 1u);
  EXPECT_TRUE(eng::platform::opened_urls()[0].starts_with("https://"));
}

}  // namespace
