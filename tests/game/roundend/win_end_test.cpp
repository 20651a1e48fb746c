// The round-end wipe through the real loop: the stage step it makes, the
// wait for an interstitial, the safety timer and its end in the next room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "engine/testing.h"
#include "extensions/ads.h"
#include "shell/ads/mediation.h"
#include "shell/input/mtObj.h"
#include "shell/input/obj_mtPool.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"
#include "tests/game/support/temp_dir.h"
#include "tests/game/support/rooms.h"

namespace {

namespace fs = std::filesystem;
using game::g;
using game::obj_win_end;

// The generated assets with our own ad settings: every load fills after a
// few frames, and a shown interstitial closes after `close_seconds`.
class AssetDir : public test_support::AssetCopy {
 public:
  explicit AssetDir(double close_seconds, bool with_wipe = true) : AssetCopy("win-end-assets", false) {
    write_config("ads.json", {{"app_key_ios", "111111111"}, {"app_key_other", "22222222a"},
                              {"banner_fill_rate", 1},      {"interstitial_fill_rate", 1},
                              {"banner_load_frames", 3},    {"interstitial_load_frames", 3},
                              {"interstitial_close_seconds", close_seconds}});
    if (!with_wipe) fs::remove(dir() / obj_win_end::kAnimationFile);
  }
};

// Counts every touch and back key that reaches it.
class obj_counter : public game::mtObj {
 public:
  void on_create() override {
    mt_global = 1;
    track_back_key = 1;
  }
  void on_touch_global_press(int) override { ++presses; }
  void on_back_key() override { ++backs; }
  int presses = 0, backs = 0;
};

void install() {
  test_support::install_rooms({game::rm_wash, game::rm_puzzle, game::rm_menu, game::rm_pause, game::rm_dino_puzzle,
                               game::rm_map_puzzle, game::rm_egg_puzzle, game::rm_cleaning_finds},
                              game::rm_wash, {.extra = {game::place<game::obj_mtPool>(), game::place<obj_counter>()}});
}

class WinEndTest : public ::testing::Test {
 protected:
  void start(double close_seconds = 3, bool with_wipe = true) {
    assets = std::make_unique<AssetDir>(close_seconds, with_wipe);
    game::reset_globals();
    drv = std::make_unique<eng::testing::Driver>(install, std::vector<std::string>{"--assets", assets->path(), "--window", "320x180"});
    drv->frames(1);
  }
  void TearDown() override {
    drv.reset();
    ext::ads::shutdown();
  }

  // Puts the game in `room` at `stage` with the progress already raised, as
  // the last room of a chain leaves it.
  void enter(game::Room room, int stage) {
    g().cur_stage = stage;
    g().setting["na"] = stage;
    if (drv->room() != room) {
      eng::room_goto(room);
      drv->frames(1);
    }
  }

  // The advertising controller with an interstitial loaded.
  game::mediation* ads_with_interstitial() {
    auto* m = eng::instance_create<game::mediation>(1, 1);
    m->alarm[game::mediation::kAlarmLoadInter] = 1;
    EXPECT_TRUE(drv->until([&] { return m->int_load == 1; }, 30));
    return m;
  }

  obj_win_end* wipe() { return eng::instance_first<obj_win_end>(); }

  obj_win_end* make_wipe() {
    return eng::instance_create<obj_win_end>(eng::room_width() / 2.0, eng::room_height() / 2.0);
  }

  std::unique_ptr<AssetDir> assets;
  std::unique_ptr<eng::testing::Driver> drv;
};

struct LeadCase {
  game::Room from;
  int stage;
  game::Room opens;
  int progress;  // stored afterwards
};

TEST_F(WinEndTest, CoversTheScreenThenOpensWhatFollowsAndEndsThere) {
  start();
  g().ad = 0;
  const LeadCase cases[] = {
      {game::rm_wash, 1, game::rm_puzzle, 2},
      {game::rm_wash, 3, game::rm_dino_puzzle, 4},
      {game::rm_cleaning_finds, 4, game::rm_map_puzzle, 5},
      // The last stage leads back to the menu.
      {game::rm_wash, 9, game::rm_menu, 10},
      // Home from the pause: the progress stays as it was.
      {game::rm_pause, 2, game::rm_menu, 2},
  };
  for (const LeadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " at stage " + std::to_string(c.stage));
    enter(c.from, c.stage);
    obj_win_end* w = make_wipe();
    EXPECT_EQ(w->depth, -999);
    ASSERT_TRUE(eng::gfx::sprite_exists(w->sprite_index));

    // Nothing to wait for: the change comes in the frame the screen is covered.
    int covered = 0;
    while (drv->room() == c.from && covered < 60) covered += drv->frames(1);
    EXPECT_NEAR(covered, obj_win_end::kStopFrame, 2);
    EXPECT_EQ(drv->room(), c.opens);
    EXPECT_EQ(game::get_progress(0), c.progress);
    // It plays its second half over the fresh room and then goes.
    ASSERT_NE(wipe(), nullptr);
    drv->frames(1);
    EXPECT_TRUE(eng::gfx::sprite_exists(wipe()->sprite_index));  // the room change kept it
    EXPECT_GT(eng::skel::frame(*wipe()), obj_win_end::kStopFrame);
    ASSERT_TRUE(drv->until([&] { return wipe() == nullptr; }, 40));
    EXPECT_EQ(drv->room(), c.opens);
  }
  auto saved = drv->save("setting.json");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["na"], 10);
}

TEST_F(WinEndTest, WaitsForTheInterstitialToCloseBeforeGoingOn) {
  start(3);
  enter(game::rm_wash, 1);
  game::mediation* m = ads_with_interstitial();
  game::SoundRef music = game::snd("dino_dig", 1, 1, 0);
  ASSERT_NE(music, 0u);

  make_wipe();
  ASSERT_TRUE(drv->until([&] { return wipe()->ps == 1; }, 40));
  drv->frames(1);
  EXPECT_TRUE(ext::ads::interstitial_showing());
  // The game is silent under the ad: the music does not move on.
  const double at = eng::audio::position(music);
  drv->frames(60);
  EXPECT_EQ(eng::audio::position(music), at);
  EXPECT_EQ(drv->room(), game::rm_wash);
  EXPECT_NEAR(eng::skel::frame(*wipe()), obj_win_end::kStopFrame, 1);

  // Closed after 3 s: well before the 10 s timer.
  int waited = 0;
  while (drv->room() == game::rm_wash && waited < 11 * eng::kFps) waited += drv->frames(1);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
  EXPECT_LT(waited, 5 * eng::kFps);
  EXPECT_EQ(game::get_progress(0), 2);
  EXPECT_EQ(m->time_inter, 0);  // the cool-down runs
  drv->frames(2);
  EXPECT_GT(eng::audio::position(music), at);
}

TEST_F(WinEndTest, GoesOnAfterTenSecondsWhenTheAdNeverAnswersAndTheSoundComesBack) {
  start(1000);  // the interstitial stays up far longer than the wipe waits
  enter(game::rm_wash, 1);
  ads_with_interstitial();
  game::SoundRef music = game::snd("dino_dig", 1, 1, 0);

  make_wipe();
  ASSERT_TRUE(drv->until([&] { return wipe()->ps == 1; }, 40));
  drv->frames(10 * eng::kFps - 5);
  EXPECT_EQ(drv->room(), game::rm_wash);
  const double at = eng::audio::position(music);
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 10));
  EXPECT_EQ(game::get_progress(0), 2);
  drv->frames(2);
  EXPECT_GT(eng::audio::position(music), at);

  // A late answer does nothing more: the game stays in the next stage.
  ASSERT_TRUE(drv->until([&] { return wipe() == nullptr; }, 40));
  eng::post_async("ads", {{"id", "ad_mediation"}, {"type", "inter"}, {"action", "close"}, {"sta", 1}});
  drv->frames(5);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
  EXPECT_EQ(game::get_progress(0), 2);
}

TEST_F(WinEndTest, DoesNotWaitDuringTheCoolDownOrWithNothingLoaded) {
  start();
  struct Case {
    const char* what;
    int time_inter, int_load;
    bool load_requested;
  };
  const Case cases[] = {{"cool-down", 0, 1, false}, {"nothing loaded", 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(game::rm_wash, 1);
    eng::instance_destroy_all<game::mediation>();
    auto* m = eng::instance_create<game::mediation>(1, 1);
    m->time_inter = c.time_inter;
    m->int_load = c.int_load;
    m->alarm[game::mediation::kAlarmLoadInter] = -1;
    make_wipe();
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 40));
    EXPECT_FALSE(ext::ads::interstitial_showing());
    EXPECT_EQ(m->alarm[game::mediation::kAlarmLoadInter] > 0, c.load_requested);
    ASSERT_TRUE(drv->until([&] { return wipe() == nullptr; }, 40));
  }
}

TEST_F(WinEndTest, ContinuesOnlyOnce) {
  start();
  g().ad = 0;
  enter(game::rm_wash, 1);
  make_wipe();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 40));
  // A second continue (a late ad answer, the timer) opens nothing more.
  wipe()->user_event(obj_win_end::kContinue);
  drv->frames(2);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
  EXPECT_EQ(g().cur_stage, 2);
  EXPECT_EQ(game::get_progress(0), 2);
}

TEST_F(WinEndTest, WithoutItsAnimationItGoesOnAtOnceAndSoonLeaves) {
  start(3, false);
  enter(game::rm_wash, 1);
  game::mediation* m = ads_with_interstitial();
  make_wipe();
  EXPECT_FALSE(eng::gfx::sprite_exists(wipe()->sprite_index));
  drv->frames(2);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
  EXPECT_EQ(game::get_progress(0), 2);
  EXPECT_FALSE(ext::ads::interstitial_showing());
  EXPECT_EQ(m->int_load, 1);
  // Input stays blocked only for a short while.
  ASSERT_NE(wipe(), nullptr);
  ASSERT_TRUE(drv->until([&] { return wipe() == nullptr; }, obj_win_end::kNoPictureFrames + 2));
}

TEST_F(WinEndTest, NothingCanBeTouchedWhileItPlaysInEitherRoom) {
  start();
  g().ad = 0;
  enter(game::rm_wash, 1);
  make_wipe();
  auto counter = [] { return eng::instance_first<obj_counter>(); };
  drv->frames(10);
  drv->tap(100, 100);
  drv->back();
  drv->frames(1);
  EXPECT_EQ(counter()->presses + counter()->backs, 0);

  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 40));
  drv->tap(100, 100);
  drv->back();
  drv->frames(1);
  ASSERT_NE(wipe(), nullptr);
  EXPECT_EQ(counter()->presses + counter()->backs, 0);

  // Once it has gone the room takes input again.
  ASSERT_TRUE(drv->until([&] { return wipe() == nullptr; }, 40));
  drv->tap(100, 100);
  drv->back();
  drv->frames(1);
  EXPECT_EQ(counter()->presses, 1);
  EXPECT_EQ(counter()->backs, 1);
}

}  // namespace
