// The game controller through the real loop: music by room, the rate
// dialog offer, the greeting, the text rebuild and the banner box.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "extensions/ads.h"
#include "shell/ads/mediation.h"
#include "shell/analytics/Analytic.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Creates one game_control in the start room and then watches what it does as the rooms change:
// sounds started, dialogs opened, text sprites replaced, the ad controller made. Each test calls
// start() for clean globals and a new driver, adjusts the globals it needs, calls make_control()
// and moves on with go(). That order counts, because run count, progress and stage have to be in
// place before the room change that reads them. Tests with a table of cases drop the driver at the
// end of each case and begin again.
void install() {
  test_support::install_rooms({game::rm_start, game::rm_menu, game::rm_langSel, game::rm_parental, game::rm_puzzle,
                               game::rm_action_lvl, game::rm_pause, game::rm_wash},
                              game::rm_start);
}

class GameControlTest : public ::testing::Test {
 protected:
  // Resets the globals before the driver is built, so a test sets its own values only after this
  // call. The language is set here because the greeting tests expect files under sound/en.
  void start(std::vector<std::string> args = {}) {
    game::reset_globals();
    g().current_mod = "en";
    drv = std::make_unique<eng::testing::Driver>(install, args);
    drv->frames(1);
  }
  void TearDown() override {
    // The driver goes first; the ads extension is shut down separately, once no loop is left.
    drv.reset();
    ext::ads::shutdown();
  }
  // Called once per start(); the tests expect this one controller to keep acting in every room
  // entered later.
  game::game_control* make_control() { return eng::instance_create<game::game_control>(1, 1); }
  // Moves by the game's own room change and checks the arrival after one frame. It has to stay
  // void, since ASSERT_EQ returns from the function it stands in; a failure therefore ends this
  // helper and not the calling test.
  void go(game::Room room) {
    game::room_goto_ext(room, game::kSwapFade, true);
    drv->frames(1);
    ASSERT_EQ(drv->room(), room);
  }
  // Counts every start the driver has recorded, not what plays now, so a test that needs the
  // starts of one step takes the difference of two calls.
  int count_started(const std::string& name) const {
    auto s = drv->sounds_started();
    return static_cast<int>(std::count(s.begin(), s.end(), name));
  }
  bool logged(const std::string& line) const {
    const auto& log = eng::platform::recent_log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Looks the dialog up by name, so another open dialog is not mistaken for it; null when there is
  // none.
  static game::obj_dlg* rate_dialog() {
    for (game::obj_dlg* d : eng::instances<game::obj_dlg>())
      if (d->name == "rate_us") return d;
    return nullptr;
  }

  std::unique_ptr<eng::testing::Driver> drv;
};

struct MusicCase {
  const char* what;
  game::Room from, to;
  int stage;
  // The music setting, written only after `from` has been entered, so it bears on the step into
  // `to` alone.
  int music;
  const char* plays;     // the one track playing afterwards, "" for none
  bool started_anew;     // a new copy was started on entering `to`
};

TEST_F(GameControlTest, EachRoomHasItsTrack) {
  // The stage decides only in the action room here: from the same puzzle room, stage 9 changes to
  // dino_music while stage 2 lets dino_dig run on.
  const MusicCase cases[] = {
      {"menu to parental keeps the menu track", game::rm_menu, game::rm_parental, 1, 1, "dino_menu", false},
      {"menu to language menu keeps it too", game::rm_menu, game::rm_langSel, 1, 1, "dino_menu", false},
      {"menu to a game room digs", game::rm_menu, game::rm_puzzle, 1, 1, "dino_dig", true},
      {"facts scene at stage 9", game::rm_puzzle, game::rm_action_lvl, 9, 1, "dino_music", true},
      {"story scene at stage 2 keeps digging", game::rm_puzzle, game::rm_action_lvl, 2, 1, "dino_dig", false},
      {"back to the menu", game::rm_wash, game::rm_menu, 1, 1, "dino_menu", true},
      {"music off starts nothing", game::rm_menu, game::rm_puzzle, 1, 0, "", false},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    make_control();
    g().cur_stage = c.stage;
    go(c.from);
    g().music = c.music;
    // Entering `from` may already have started the same track. From menu to parental, dino_menu
    // has been started once before and once after, so the difference is 0 and the track was kept.
    const int before = c.plays[0] ? count_started(c.plays) : 0;
    go(c.to);
    // All three tracks are checked, so an old one playing on under the new one fails too. With ""
    // none of them may play.
    for (const char* t : {"dino_dig", "dino_music", "dino_menu"})
      EXPECT_EQ(eng::audio::asset_playing(t), std::string(t) == c.plays) << t;
    if (c.plays[0]) EXPECT_EQ(count_started(c.plays) - before, c.started_anew ? 1 : 0);
    // Without this, start() would build the next driver while the old one still exists, as the
    // assignment destroys the old one last.
    drv.reset();
  }
}

TEST_F(GameControlTest, ThePauseHoldsEverySoundAndTheWayBackStartsNoSecondTrack) {
  start();
  make_control();
  go(game::rm_puzzle);
  ASSERT_TRUE(eng::audio::asset_playing("dino_dig"));
  drv->frames(1);
  // Sound must be heard first, or the silence measured in the pause would prove nothing.
  EXPECT_GT(eng::audio::peak_last_frame(), 0.0);
  go(game::rm_pause);
  drv->frames(2);
  EXPECT_EQ(eng::audio::peak_last_frame(), 0.0);
  EXPECT_TRUE(eng::audio::asset_playing("dino_dig"));  // held, not stopped
  go(game::rm_puzzle);
  // Still the single start from the first entry: the held track went on.
  EXPECT_EQ(count_started("dino_dig"), 1);
}

struct RateCase {
  const char* what;
  int run;
  game::Room enter_from;  // the room the first menu entry comes from
  // Not 0 once the player has rated; that alone rules the offer out, even on run 3.
  int rate;
  bool offered;
};

TEST_F(GameControlTest, OffersTheRateDialogOnEveryThirdRunStraightFromTheLogo) {
  const RateCase cases[] = {
      {"run 3 from the logo", 3, game::rm_start, 0, true},
      {"run 6 from the logo", 6, game::rm_start, 0, true},
      {"run 1", 1, game::rm_start, 0, false},
      {"run 4", 4, game::rm_start, 0, false},
      {"run 3 via the language menu", 3, game::rm_langSel, 0, false},
      {"run 3 after rating", 3, game::rm_start, 1, false},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    g().run_count = c.run;
    g().setting["rate"] = c.rate;
    make_control();
    // The driver already stands in rm_start, so the cases from the logo need no step of their own.
    if (c.enter_from != game::rm_start) go(c.enter_from);
    eng::platform::clear_recent_log();
    go(game::rm_menu);
    game::obj_dlg* d = rate_dialog();
    ASSERT_EQ(d != nullptr, c.offered);
    if (d) {
      EXPECT_EQ(d->sprite_index, game::cached_sprite("spr_frame_pause"));
      ASSERT_TRUE(d->ist);
      EXPECT_DOUBLE_EQ(d->ist->x, d->right_edge() - 22);
      EXPECT_DOUBLE_EQ(d->ist->y, d->top_edge() + 30);
    }
    // Never again in the same run.
    go(game::rm_parental);
    // This entry comes from rm_parental, and the first dialog must not have outlived the room
    // change either.
    go(game::rm_menu);
    EXPECT_EQ(rate_dialog(), nullptr);
    drv.reset();
  }
}

TEST_F(GameControlTest, IosAsksTheSystemInstead) {
  start({"--os", "ios"});
  // The same run number and path that bring up the dialog in the first case above; only the system
  // differs.
  g().run_count = 3;
  make_control();
  go(game::rm_menu);
  EXPECT_EQ(rate_dialog(), nullptr);
}

struct GreetCase {
  const char* what;
  int progress;
  bool chapter_line;
};

TEST_F(GameControlTest, GreetsOnTheFirstMenuEntryAndAddsTheChapterLineAtTheStart) {
  const GreetCase cases[] = {{"new player", 0, true}, {"on the way", 3, false}};
  for (const GreetCase& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    g().setting["na"] = c.progress;
    make_control();
    go(game::rm_menu);
    EXPECT_EQ(count_started("sound/en/hello.ogg"), 1);
    // The result is left unused on purpose: for progress 3 the line never comes and the full ten
    // seconds pass, after which the count below decides.
    drv->until([&] { return count_started("sound/en/gc_na.ogg") > 0; }, 10 * eng::kFps);
    EXPECT_EQ(count_started("sound/en/gc_na.ogg"), c.chapter_line ? 1 : 0);

    // A later entry greets again only when a language was chosen meanwhile.
    go(game::rm_parental);
    go(game::rm_menu);
    EXPECT_EQ(count_started("sound/en/hello.ogg"), 1);
    go(game::rm_langSel);
    // Set by hand in place of a choice in the language menu; the next menu entry greets and puts
    // it back to 0.
    g().hello = 1;
    go(game::rm_menu);
    EXPECT_EQ(count_started("sound/en/hello.ogg"), 2);
    EXPECT_EQ(g().hello, 0);
    drv.reset();
  }
}

TEST_F(GameControlTest, RendersTheTextsAgainAfterTheLanguageMenu) {
  start();
  make_control();
  go(game::rm_parental);
  // A copy, so the old ids are still at hand after the controller has replaced the list.
  const auto before = g().spr_text;
  ASSERT_TRUE(eng::gfx::sprite_exists(before[game::kRateTextSlot]));
  go(game::rm_menu);
  EXPECT_EQ(g().spr_text, before);  // not coming from the language menu: kept

  go(game::rm_langSel);
  // Changed while still in the language menu, because the texts are rendered again on the way from
  // there into the menu.
  g().current_mod = "de";
  go(game::rm_menu);
  const auto after = g().spr_text;
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[game::kRateTextSlot], before[game::kRateTextSlot]);
  EXPECT_TRUE(eng::gfx::sprite_exists(after[game::kRateTextSlot]));
  EXPECT_FALSE(eng::gfx::sprite_exists(before[game::kRateTextSlot]));
  // The rate text now takes two lines.
  EXPECT_GT(eng::gfx::sprite_height(after[game::kRateTextSlot]), eng::gfx::sprite_height(before[game::kRateTextSlot]));
}

TEST_F(GameControlTest, MakesTheAdControllerAfterOneSecondAndTakesTheBannerBox) {
  start({"--window", "2048x1150"});
  ASSERT_EQ(game::setup_view(), 1);
  // With equal widths the scaling checked at the end would be a factor of 1, and a box left in
  // window pixels would pass.
  ASSERT_NE(g().display_w, g().game_width);  // window pixels are not room units here
  make_control();
  EXPECT_TRUE(eng::instance_exists<game::Analytic>());
  EXPECT_EQ(g().banner_x_end, eng::room_width());
  // Brackets the moment: nothing two frames short of a second, exactly one controller when the
  // second is full.
  drv->frames(eng::kFps - 2);
  EXPECT_FALSE(eng::instance_exists<game::mediation>());
  drv->frames(2);
  EXPECT_EQ(eng::instance_count<game::mediation>(), 1);
  const game::Globals& s = g();
  // The banner is measured in window pixels and scaled to room units from the view's corner. On a
  // display twice as wide as the game, 640 pixels become 320 units.
  EXPECT_DOUBLE_EQ(s.banner_x_end, s.view_x + ext::ads::banner_width() * s.game_width / s.display_w);
  EXPECT_DOUBLE_EQ(s.banner_y_end, s.view_y + ext::ads::banner_height() * s.game_height / s.display_h);
  EXPECT_LT(s.banner_x_end, 400);  // a banner of 320 x 50 units, not window pixels
}

}  // namespace
