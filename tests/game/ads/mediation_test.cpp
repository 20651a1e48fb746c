// The advertising controller through the real loop over the simulated ad
// network: the banner across rooms and the pause, the interstitial and its
// cool-down, the ad callback and the banner click event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "extensions/ads.h"
#include "shell/ads/mediation.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "tests/game/support/temp_dir.h"
#include "tests/game/support/rooms.h"

namespace {

namespace fs = std::filesystem;
using game::g;
using game::mediation;

// The generated assets with our own ad settings: every load fills after a
// few frames; a shown interstitial closes after two seconds.
class AssetDir : public test_support::AssetCopy {
 public:
  AssetDir() : AssetCopy("mediation-assets", false) {
    write_config("ads.json", {{"app_key_ios", "111111111"}, {"app_key_other", "22222222a"},
                              {"banner_fill_rate", 1},      {"interstitial_fill_rate", 1},
                              {"banner_load_frames", 3},    {"interstitial_load_frames", 3},
                              {"interstitial_close_seconds", 2}});
  }
};

void install() { test_support::install_rooms({}, game::rm_menu); }

// Records the user events it gets, as an ad callback owner would.
class obj_callback : public eng::Instance {
 public:
  void on_create() override { persistent = true; }
  void on_user(int n) override { got.push_back(n); }
  std::vector<int> got;
};

nlohmann::json answer(const char* type, const char* action, int sta) {
  return {{"id", "ad_mediation"}, {"type", type}, {"action", action}, {"sta", sta}};
}

class MediationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv = std::make_unique<eng::testing::Driver>(install, std::vector<std::string>{"--assets", assets.path(), "--window", "320x180"});
    game::setup_view();  // the view fitted to the window, as the logo room does
    drv->frames(1);
    m = eng::instance_create<mediation>(1, 1);
  }
  void TearDown() override {
    drv.reset();
    ext::ads::shutdown();
  }
  void go(int room) {
    game::room_goto_ext(room, game::kSwapFade, true);
    drv->frames(1);
    ASSERT_EQ(drv->room(), room);
  }
  // In rm_puzzle with its banner placed and shown.
  void banner_up() {
    go(game::rm_puzzle);
    ASSERT_TRUE(drv->until([] { return ext::ads::banner_on_display(); }, 7 * eng::kFps));
  }

  AssetDir assets;
  std::unique_ptr<eng::testing::Driver> drv;
  mediation* m = nullptr;
};

TEST_F(MediationTest, BannerRoomsAreTheSevenGameRooms) {
  for (int r = 0; r < game::kRoomCount; ++r) {
    const bool banner = r == game::rm_puzzle || r == game::rm_gas || r == game::rm_wash ||
                        r == game::rm_dino_puzzle || r == game::rm_map_puzzle || r == game::rm_egg_puzzle ||
                        r == game::rm_cleaning_finds;
    EXPECT_EQ(game::is_banner_room(r), banner) << r;
  }
}

TEST_F(MediationTest, BannerIsAddedAndShownTopLeftInAGameRoom) {
  banner_up();
  EXPECT_EQ(m->xx_pad, 0);
  EXPECT_EQ(m->yy_pad, 0);
  EXPECT_EQ(ext::ads::banner_x(), 0);
  EXPECT_EQ(ext::ads::banner_y(), 0);
}

TEST_F(MediationTest, BannerMovesBetweenBannerRoomsAndHidesElsewhere) {
  banner_up();
  // Puzzle to fuel station: kept on display, nothing armed at the start.
  go(game::rm_gas);
  EXPECT_TRUE(ext::ads::banner_on_display());
  EXPECT_LE(m->alarm[mediation::kAlarmPlaceBanner], 0);

  // On to the story scene: hidden, removed 25 s later.
  go(game::rm_action_lvl);
  EXPECT_FALSE(ext::ads::banner_on_display());
  EXPECT_GT(m->alarm[mediation::kAlarmRemoveBanner], 24 * eng::kFps);

  // Into the car wash: bottom-right 40 frames after the start.
  go(game::rm_wash);
  drv->frames(38);
  EXPECT_FALSE(ext::ads::banner_on_display());
  drv->frames(2);
  EXPECT_TRUE(ext::ads::banner_on_display());
  const game::Globals& s = g();
  EXPECT_EQ(m->xx_pad, s.display_w - m->b_width);
  EXPECT_EQ(m->yy_pad, s.display_h - m->b_height);
  EXPECT_EQ(ext::ads::banner_x(), eng::gfx::window_width() - ext::ads::banner_width());
  EXPECT_LE(m->alarm[mediation::kAlarmRemoveBanner], 0);
}

// On windows outside the aspect range the drawn area is letterboxed; the
// banner sits in the window's corner and its glow must surround it there.
TEST_F(MediationTest, TheCarWashGlowSurroundsTheBannerOnALetterboxedWindow) {
  for (const char* window : {"1500x500", "700x700"}) {
    SCOPED_TRACE(window);
    drv.reset();
    ext::ads::shutdown();
    game::reset_globals();
    drv = std::make_unique<eng::testing::Driver>(install,
                                                 std::vector<std::string>{"--assets", assets.path(), "--window", window});
    game::setup_view();
    drv->frames(1);
    m = eng::instance_create<mediation>(1, 1);
    const game::Globals& s = g();
    ASSERT_TRUE(s.display_w < eng::gfx::window_width() || s.display_h < eng::gfx::window_height());
    banner_up();
    go(game::rm_wash);
    drv->frames(41);
    ASSERT_TRUE(ext::ads::banner_on_display());
    EXPECT_EQ(m->xx_pad, ext::ads::banner_x());
    EXPECT_EQ(m->yy_pad, ext::ads::banner_y());
    EXPECT_EQ(m->xx_pad + m->b_width, eng::gfx::window_width());
    EXPECT_EQ(m->yy_pad + m->b_height, eng::gfx::window_height());
    // The fringe, in the glow's yellow-green, just left of and just above the banner.
    const int bx = static_cast<int>(ext::ads::banner_x()), by = static_cast<int>(ext::ads::banner_y());
    for (auto [x, y] : {std::pair{bx - 2, by + static_cast<int>(m->b_height) / 2},
                        std::pair{bx + static_cast<int>(m->b_width) / 2, by - 2}}) {
      const uint32_t p = drv->screen_pixel(x, y);
      const int r = p >> 16 & 0xFF, gr = p >> 8 & 0xFF, b = p & 0xFF;
      EXPECT_GT(gr, 120) << x << "," << y;
      EXPECT_GT(gr, b + 30) << x << "," << y;
      EXPECT_GE(gr, r) << x << "," << y;
    }
    // Nothing of it at the drawn area's own corner, away from the banner.
    if (s.display_w + 20 < eng::gfx::window_width() - m->b_width) {
      const int ax = static_cast<int>((eng::gfx::window_width() + s.display_w) / 2) - 2;
      EXPECT_NE(drv->screen_pixel(ax, by - 2), drv->screen_pixel(bx + 5, by - 2));
    }
  }
}

TEST_F(MediationTest, ABannerHiddenTooLongIsRemovedAndAddedAnew) {
  banner_up();
  go(game::rm_menu);
  drv->frames(25 * eng::kFps);
  EXPECT_FALSE(ext::ads::banner_exists());
  go(game::rm_map_puzzle);
  // Placing finds none, adds one the frame after, places it once loaded.
  ASSERT_TRUE(drv->until([] { return ext::ads::banner_on_display(); }, 40 + 1 + 3 + 10 + 5));
}

TEST_F(MediationTest, ThePauseHidesTheBannerAndContinuingShowsItAgain) {
  banner_up();
  go(game::rm_pause);
  EXPECT_FALSE(ext::ads::banner_on_display());
  go(game::rm_puzzle);
  EXPECT_EQ(g().room_pre, game::rm_pause);
  drv->frames(39);
  EXPECT_FALSE(ext::ads::banner_on_display());
  drv->frames(1);
  EXPECT_TRUE(ext::ads::banner_on_display());
}

TEST_F(MediationTest, NoBannerWhileTheAdsFlagIsOff) {
  g().ad = 0;
  go(game::rm_puzzle);
  drv->frames(7 * eng::kFps);
  EXPECT_FALSE(ext::ads::banner_exists());
  EXPECT_FALSE(ext::ads::banner_on_display());
}

TEST_F(MediationTest, AnInterstitialPausesTheGameRunsTheCallbackAndStartsTheCoolDown) {
  go(game::rm_wash);
  ASSERT_TRUE(drv->until([&] { return m->int_load == 1; }, 31 * eng::kFps));
  game::SoundRef music = game::snd("dino_dig", 1, 1, 0);
  auto* cb = eng::instance_create<obj_callback>(0, 0);
  cb->alarm[0] = 500;  // the owner's own safety timer

  m->user_event(mediation::kShowInter);
  m->cb_obj = cb->id();
  m->cb_ev = 1;
  drv->frames(1);
  EXPECT_TRUE(ext::ads::interstitial_showing());
  const double at = eng::audio::position(music);
  drv->frames(30);
  EXPECT_EQ(eng::audio::position(music), at);

  ASSERT_TRUE(drv->until([&] { return !cb->got.empty(); }, 3 * eng::kFps));
  EXPECT_EQ(cb->got, std::vector<int>{1});
  EXPECT_EQ(cb->alarm[0], -1);
  EXPECT_EQ(m->time_inter, 0);
  EXPECT_EQ(m->int_load, 0);
  drv->frames(1);
  EXPECT_GT(eng::audio::position(music), at);

  // A new one is loaded 2 s later, but none is shown before 30 s are over.
  ASSERT_TRUE(drv->until([&] { return m->int_load == 1; }, 2 * eng::kFps + 10));
  m->user_event(mediation::kShowInter);
  drv->frames(1);
  EXPECT_FALSE(ext::ads::interstitial_showing());
  drv->frames(28 * eng::kFps - 20);
  EXPECT_EQ(m->time_inter, 0);
  ASSERT_TRUE(drv->until([&] { return m->time_inter == 1; }, 40));
  m->user_event(mediation::kShowInter);
  drv->frames(1);
  EXPECT_TRUE(ext::ads::interstitial_showing());
}

TEST_F(MediationTest, ARequestWithNothingLoadedNeverPausesTheSound) {
  go(game::rm_wash);
  m->alarm[mediation::kAlarmLoadInter] = -1;
  game::SoundRef music = game::snd("dino_dig", 1, 1, 0);
  m->user_event(mediation::kShowInter);
  EXPECT_EQ(m->alarm[mediation::kAlarmLoadInter], 2 * eng::kFps);
  drv->frames(1);
  const double at = eng::audio::position(music);
  drv->frames(2);
  EXPECT_GT(eng::audio::position(music), at);
  EXPECT_FALSE(ext::ads::interstitial_showing());
}

struct AnswerCase {
  const char* what;
  nlohmann::json map;
  bool callback;
  int time_inter;  // afterwards, from 1
  bool cool_down_armed;
};

TEST_F(MediationTest, InterstitialAnswersDecideTheCallbackAndTheCoolDown) {
  const AnswerCase cases[] = {
      {"closed", answer("inter", "close", 1), true, 0, true},
      {"failed to show", answer("inter", "show", 0), true, 1, true},
      {"shown", answer("inter", "show", 1), false, 1, false},
      {"close without sta 1", answer("inter", "close", 0), false, 1, false},
      {"another sender", {{"id", "IPromo"}, {"type", "inter"}, {"action", "close"}, {"sta", 1}}, false, 1, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* cb = eng::instance_create<obj_callback>(0, 0);
    m->time_inter = 1;
    m->int_load = 1;
    m->alarm[mediation::kAlarmCoolDown] = -1;
    m->cb_obj = cb->id();
    m->cb_ev = 1;
    eng::post_async("ads", c.map);
    drv->frames(1);
    EXPECT_EQ(cb->got.size(), c.callback ? 1u : 0u);
    EXPECT_EQ(m->time_inter, c.time_inter);
    EXPECT_EQ(m->alarm[mediation::kAlarmCoolDown] > 0, c.cool_down_armed);
    EXPECT_EQ(m->int_load, c.callback ? 0 : 1);
    // A callback runs once: a later close runs one still pending, never a used one.
    eng::post_async("ads", answer("inter", "close", 1));
    drv->frames(1);
    EXPECT_EQ(cb->got.size(), 1u);
    cb->destroy();
  }
}

TEST_F(MediationTest, ABannerTapSendsTheClickEventOfTheRoom) {
  g().run_count = 4;
  go(game::rm_gas);
  eng::post_async("ads", answer("banner", "click", 1));
  drv->frames(1);
  const auto events = drv->analytics();
  ASSERT_FALSE(events.empty());
  const auto& values = events.back()["values"];
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[1], "101_adv_click");
  EXPECT_EQ(values[2], "4");
}

}  // namespace
