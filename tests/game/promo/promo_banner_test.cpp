// The menu's cross-promotion banner through the real game: when it comes,
// how long it stays, how long the next one waits, what its picture is and
// which links a tap opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "engine/collision.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/promo/obj_ipromo.h"
#include "shell/rooms.h"
#include "tests/game/support/temp_dir.h"

namespace {

using game::obj_ipromo;
using game::obj_ipromo_control;

constexpr int kFps = 60;
// Where the banner's "GET" button and its icon show (the banner stands at
// the room centre; its picture sits in the bottom-left corner).
constexpr double kGetX = 512 - 362 + 60, kGetY = 287.5 + 212;
constexpr double kIconX = 512 - 362 - 62, kIconY = 287.5 + 212 - 36;  // above its label

nlohmann::json promo_config(const std::string& link, double life, double pause) {
  return {{"default_url", "https://example.com/our-games"},
          {"promos", {{{"name", "trucks"}, {"image", "menu/spr_ipromo_0.png"}, {"link", link}, {"life", life},
                       {"pause", pause}}}}};
}

// The game started headless into its menu with its own assets (and their
// promotion configuration).
struct PromoRun {
  PromoRun(const std::string& os, const nlohmann::json& config, std::vector<std::string> extra = {})
      : assets("promo-assets") {
    game::reset_globals();
    if (!config.is_null()) assets.write_config("promo.json", config);
    std::vector<std::string> args{"--assets", assets.path(), "--os", os, "--system-lang", "en", "--seed", "3",
                                  "--window", "320x180"};
    args.insert(args.end(), extra.begin(), extra.end());
    drv = std::make_unique<eng::testing::Driver>(game::install, args);
  }
  // Runs to the first frame of the menu.
  bool to_menu() { return drv->until([&] { return drv->room() == game::rm_menu; }, 900); }
  // Frames run until pred holds (-1 when it did not within `limit`).
  template <class P>
  int frames_until(P pred, int limit) {
    for (int n = 0; n <= limit; ++n) {
      if (pred()) return n;
      drv->frames(1);
    }
    return -1;
  }
  void tap_room(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->tap(wx, wy);
  }

  test_support::AssetCopy assets;
  std::unique_ptr<eng::testing::Driver> drv;
};

obj_ipromo* banner() { return eng::instance_first<obj_ipromo>(); }
bool leaving() { return banner() && eng::skel::animation(*banner()) == "0_action_1"; }
bool staying() { return banner() && eng::skel::animation(*banner()) == "0_action_0_"; }

struct Timing {
  const char* name;
  const char* os;
  nlohmann::json config;  // null: the shipped configuration
  std::vector<std::string> extra;
  bool ads = true;
  int first = -1;  // frames from the menu's first frame to the banner; -1: none comes
  int life = 0;    // frames from the banner to its leaving
  int pause = 0;   // frames from its removal to the next banner
};
void PrintTo(const Timing& t, std::ostream* os) { *os << t.name; }

const Timing kTimings[] = {
    // Windows: built-in defaults, no wait for the service.
    {"WindowsDefaults", "windows", nullptr, {}, true, 1 * kFps, 5 * kFps, 10 * kFps},
    // Elsewhere the service's life and pause.
    // The service's ready answer comes as the menu opens and sets the first
    // poll two seconds on.
    {"ServiceTimes", "android", promo_config("market://details?id=x", 3, 7), {}, true, 2 * kFps, 3 * kFps, 7 * kFps},
    {"Offline", "windows", nullptr, {"--net", "off"}, true, -1},
    {"AdsOff", "android", nullptr, {}, false, -1},
    // A promotion whose link is neither https nor a store is dropped: none left.
    {"PlainHttpLinkOnly", "android", promo_config("http://example.com/x", 3, 7), {}, true, -1},
    {"NoPromotions", "ios", nlohmann::json{{"promos", nlohmann::json::array()}}, {}, true, -1},
};

class PromoTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(PromoTiming, ComesStaysAndWaitsAsTheServiceSays) {
  const Timing& t = GetParam();
  PromoRun run(t.os, t.config, t.extra);
  ASSERT_TRUE(run.drv->ok());
  ASSERT_TRUE(run.to_menu());
  game::g().ad = t.ads ? 1 : 0;
  if (t.first < 0) {
    // The poll goes on every five seconds; nothing ever shows.
    EXPECT_EQ(run.frames_until([] { return banner() != nullptr; }, 25 * kFps), -1);
    ASSERT_TRUE(eng::instance_exists<obj_ipromo_control>());
    EXPECT_GT(eng::instance_first<obj_ipromo_control>()->alarm[obj_ipromo_control::kPoll], 0);
    return;
  }
  const int first = run.frames_until([] { return banner() != nullptr; }, 3 * kFps);
  EXPECT_NEAR(first, t.first, 1);
  // Nothing at the room centre, where it stands, takes a touch.
  ASSERT_NE(banner(), nullptr);
  EXPECT_FALSE(eng::collision::point_hits(*banner(), 512, 287.5, true));
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->depth, obj_ipromo::kDepth);
  const eng::SpriteId picture = banner()->spr_asset;
  EXPECT_NE(picture, eng::gfx::sprite_placeholder());

  const int life = run.frames_until(leaving, t.life + kFps);
  EXPECT_NEAR(life, t.life, 1);
  EXPECT_GT(run.frames_until([] { return banner() == nullptr; }, 2 * kFps), 0);
  // A picture made by the service is the banner's and goes with it.
  if (std::string(t.os) != "windows") {
    EXPECT_FALSE(eng::gfx::sprite_exists(picture));
  }

  const int pause = run.frames_until([] { return banner() != nullptr; }, t.pause + kFps);
  EXPECT_NEAR(pause, t.pause, 1);
}

INSTANTIATE_TEST_SUITE_P(Promo, PromoTiming, ::testing::ValuesIn(kTimings),
                         [](const auto& info) { return std::string(info.param.name); });

// The promotion's picture shows in the banner's icon slot.
TEST(PromoBanner, ShowsThePromotionPictureInItsIcon) {
  PromoRun run("windows", nullptr, {"--window", "1024x575"});
  ASSERT_TRUE(run.to_menu());
  ASSERT_GE(run.frames_until(staying, 3 * kFps), 0);
  auto [wx, wy] = run.drv->room_to_window(kIconX, kIconY);
  const uint32_t px = run.drv->screen_pixel(static_cast<int>(wx), static_cast<int>(wy));
  // The built-in picture is orange; the slot's own placeholder is white.
  EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 0xf0, 16);
  EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 0x8a, 16);
  EXPECT_NEAR(static_cast<int>(px & 0xFF), 0x24, 16);
}

// A tap opens the banner's link only when it is an https page or a store page.
TEST(PromoBanner, TapOpensOnlyHttpsAndStoreLinks) {
  PromoRun run("windows", nullptr);
  ASSERT_TRUE(run.to_menu());
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/app", true},
      {"market://details?id=com.example.app", true},
      {"itms-apps://itunes.example.com/app/id1", true},
      {"http://example.com/app", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https://example.com/a b", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_GE(run.frames_until(staying, 20 * kFps), 0);
    banner()->url = c.url;
    eng::platform::clear_opened_urls();
    run.tap_room(kGetX, kGetY);
    const std::vector<std::string> opened = eng::platform::opened_urls();
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{c.url});
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

// On other systems the link is the service's.
TEST(PromoBanner, TapOpensTheServicesLink) {
  PromoRun run("android", promo_config("market://details?id=com.example.trucks", 5, 10));
  ASSERT_TRUE(run.to_menu());
  ASSERT_GE(run.frames_until(staying, 4 * kFps), 0);
  eng::platform::clear_opened_urls();
  run.tap_room(kGetX, kGetY);
  EXPECT_EQ(eng::platform::opened_urls(), std::vector<std::string>{"market://details?id=com.example.trucks"});
}

// Leaving the menu removes the banner at once; back in the menu the poll
// comes one second later.
TEST(PromoBanner, LeavingTheMenuRemovesItAndTheNextEntryPollsAfterASecond) {
  PromoRun run("windows", nullptr);
  ASSERT_TRUE(run.to_menu());
  ASSERT_GE(run.frames_until([] { return banner() != nullptr; }, 3 * kFps), 0);
  game::room_goto_ext(game::rm_parental, game::kSwapFade, true);
  run.drv->frames(1);
  ASSERT_EQ(run.drv->room(), game::rm_parental);
  EXPECT_EQ(banner(), nullptr);
  run.drv->frames(3 * kFps);
  game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
  run.drv->frames(1);
  ASSERT_EQ(run.drv->room(), game::rm_menu);
  EXPECT_NEAR(run.frames_until([] { return banner() != nullptr; }, 3 * kFps), kFps, 1);
}

// A banner that finds no promotion removes itself and the next poll waits
// the default pause.
TEST(PromoBanner, WithoutAPromotionItGoesAtOnceAndThePollWaitsTenSeconds) {
  PromoRun run("android", nlohmann::json{{"promos", nlohmann::json::array()}});
  ASSERT_TRUE(run.to_menu());
  obj_ipromo* b = eng::instance_create_depth<obj_ipromo>(512, 287, obj_ipromo::kDepth);
  EXPECT_TRUE(b->destroyed());
  EXPECT_EQ(eng::instance_first<obj_ipromo_control>()->alarm[obj_ipromo_control::kPoll], 10 * kFps);
}

}  // namespace
