// Ads, cross-promotion, toast and crash log through the real frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "extensions/ads.h"
#include "extensions/config.h"
#include "extensions/crashlog.h"
#include "extensions/promo.h"
#include "extensions/toast.h"
#include "tests/game/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One async event as the listener received it. The frame number is stored with it so that a test
// can compare the moment of the answer with the moment of the request.
struct Answer {
  uint64_t frame;
  std::string kind;
  nlohmann::json map;
};
// Shared by every test here and not tied to a driver, so entries of an earlier test are still
// present until someone clears it. Tests that count or index answers clear it after their first
// frame.
std::vector<Answer> answers;

// Records whatever async event arrives, without filtering; sorting by kind is left to maps_of().
class obj_listener : public eng::Instance {
 public:
  void on_create() override { persistent = true; }
  void on_async(const std::string& kind, const nlohmann::json& map) override {
    answers.push_back({eng::frame_number(), kind, map});
  }
};

// Handed to each Driver as its set-up function. The listener is given as a creation function in
// the room definition, so nothing is instantiated here; the instance comes with the room, which is
// why tests run one frame before they ask for anything.
void install() {
  eng::RoomDef def;
  def.id = 1;
  def.name = "rm_test";
  def.placed.push_back([] { eng::instance_create<obj_listener>(0, 0); });
  eng::room_define(std::move(def));
  eng::set_first_room(1);
}

// An asset folder holding only the given configuration files.
class ConfigDir : public test_support::TempDir {
 public:
  // Each pair is a file name and the JSON written under it, so a test states its whole
  // configuration in one expression.
  explicit ConfigDir(const std::vector<std::pair<std::string, nlohmann::json>>& files) : TempDir("ext-config") {
    for (const auto& [name, j] : files) write_config(name, j);
  }
};

// Builds the complete map, because the tests compare whole maps: a missing, extra or differently
// typed field fails as surely as a wrong value.
nlohmann::json ad_answer(const char* type, const char* action, int sta) {
  return {{"id", "ad_mediation"}, {"type", type}, {"action", action}, {"sta", sta}};
}

// Copies the maps of one kind and keeps their order of arrival, so front() is the oldest and
// back() the newest. Both need a non-empty result, which the callers check first.
std::vector<nlohmann::json> maps_of(const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (const auto& a : answers)
    if (a.kind == kind) out.push_back(a.map);
  return out;
}

class AdsTest : public ::testing::Test {
 protected:
  // One rate serves banner and interstitial: 0 makes each load fail and 1 makes each succeed,
  // which keeps the tests free of chance unless they ask for a rate between. The delays are short
  // but differ from zero, so an answer given at once would be noticed.
  static nlohmann::json config(double fill) {
    return {{"app_key_ios", "111111111"},          {"app_key_other", "22222222a"},
            {"banner_fill_rate", fill},            {"interstitial_fill_rate", fill},
            {"banner_load_frames", 3},             {"interstitial_load_frames", 4},
            {"interstitial_close_seconds", 2}};
  }
  // The ad state lives outside the driver, so it has to be reset between tests. The driver is a
  // local of the test body and is already gone here, while the config folder, a member, still
  // exists.
  void TearDown() override { ext::ads::shutdown(); }

  // A driver over a config folder; answers cleared after the first frame.
  std::unique_ptr<eng::testing::Driver> start(double fill, std::vector<std::string> extra = {}) {
    // Held in a member because the folder must outlive this function; a second start() in the same
    // test replaces it.
    cfg = std::make_unique<ConfigDir>(std::vector<std::pair<std::string, nlohmann::json>>{{"ads.json", config(fill)}});
    std::vector<std::string> args = {"--assets", cfg->path()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The driver comes before init() because it carries the --assets argument that leads to
    // ads.json.
    auto d = std::make_unique<eng::testing::Driver>(install, args);
    // This frame brings the listener into the room. Whatever it hears during start-up is then
    // dropped, so the first entry in answers belongs to the test's own request.
    d->frames(1);
    answers.clear();
    ext::ads::init();
    return d;
  }

  std::unique_ptr<ConfigDir> cfg;
};

TEST_F(AdsTest, KeyOfTheRunningSystemAndBannerSizeInWindowPixels) {
  // Only ios has a key of its own here; android and windows both fall back to app_key_other.
  for (auto [os, key] : {std::pair{"ios", "111111111"}, {"android", "22222222a"}, {"windows", "22222222a"}}) {
    SCOPED_TRACE(os);
    auto d = start(1, {"--os", os});
    EXPECT_EQ(ext::ads::app_key(), key);
    // Sizes are given in units of 1/160 inch and rounded to whole window pixels. At 320 dpi dp is
    // 2, so the banner measures 640 x 100; at 160 dpi it measures 320 x 50.
    const double dp = eng::platform::display_dpi() / 160;
    EXPECT_EQ(ext::ads::banner_width(), std::round(320 * dp));
    EXPECT_EQ(ext::ads::banner_height(), std::round(50 * dp));
    // The key must not turn up in any line of the recent log, wherever in the line it might stand.
    for (const auto& line : eng::platform::recent_log()) EXPECT_EQ(line.find(key), std::string::npos);
  }
}

TEST_F(AdsTest, InterstitialLoadShowAndCloseAnswerInOrderAfterFrames) {
  auto d = start(1);
  ext::ads::interstitial_load();
  const uint64_t asked = eng::frame_number();
  // The request itself must not answer: callers rely on hearing the result in a later frame.
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(d->until([] { return !answers.empty(); }, 30));
  EXPECT_GT(answers[0].frame, asked + 1);  // the configured delay, then the next frame
  EXPECT_EQ(answers[0].kind, ext::ads::kAsyncKind);
  EXPECT_EQ(answers[0].map, ad_answer("inter", "load", 1));
  EXPECT_TRUE(ext::ads::interstitial_loaded());

  ext::ads::interstitial_show();
  EXPECT_TRUE(ext::ads::interstitial_showing());
  // Gives the placeholder a few frames to be drawn before the pixel is read.
  d->frames(3);
  // The placeholder covers the screen.
  const uint32_t mid = d->screen_pixel(eng::gfx::window_width() / 2, eng::gfx::window_height() / 10);
  // The mask drops the top byte, so only the three colour bytes are compared.
  EXPECT_EQ(mid & 0xFFFFFF, 0x141E3Cu);
  double x, y, s;
  // The box is reported as its top-left corner and one side length, so adding half the side to
  // both coordinates hits its centre.
  ext::ads::interstitial_close_box(&x, &y, &s);
  d->tap(x + s / 2, y + s / 2);
  // Three answers in total: the load from before, then show and close. The exact count below also
  // proves that the tap on the box was not reported as a click as well.
  ASSERT_TRUE(d->until([] { return answers.size() >= 3; }, 10));
  EXPECT_EQ(answers[1].map, ad_answer("inter", "show", 1));
  EXPECT_EQ(answers[2].map, ad_answer("inter", "close", 1));
  EXPECT_EQ(answers.size(), 3u);
  EXPECT_FALSE(ext::ads::interstitial_showing());
  EXPECT_FALSE(ext::ads::interstitial_loaded());

  // Nothing loaded now: the show fails.
  ext::ads::interstitial_show();
  d->frames(2);
  EXPECT_EQ(answers.back().map, ad_answer("inter", "show", 0));
}

TEST_F(AdsTest, ShownInterstitialClosesByItselfAfterItsTime) {
  auto d = start(1);
  ext::ads::interstitial_load();
  ASSERT_TRUE(d->until([] { return ext::ads::interstitial_loaded(); }, 30));
  ext::ads::interstitial_show();
  // Stops five frames short of the two seconds set in config(); at 60 frames a second that is
  // frame 115 of 120. The ad must still be up here and must close within the next 20 frames, so
  // both too early and too late fail.
  d->frames(2 * eng::kFps - 5);
  EXPECT_TRUE(ext::ads::interstitial_showing());
  // The emptiness check has to come first, since back() on an empty vector is undefined.
  ASSERT_TRUE(d->until([] { return !maps_of("ads").empty() && maps_of("ads").back() == ad_answer("inter", "close", 1); },
                       20));
}

TEST_F(AdsTest, FillRateDecidesLoadsTheSameWayForTheSameSeed) {
  // Each call starts a fresh driver with the same seed, so two runs differ only in the fill rate
  // passed in.
  auto run = [&](double fill) {
    auto d = start(fill, {"--seed", "1234"});
    std::vector<int> got;
    for (int i = 0; i < 16; ++i) {
      answers.clear();
      ext::ads::banner_add();
      // A load that never answers ends the run with an empty list instead of reading answers[0].
      // Two empty lists would compare equal, but the count checks on half further down would then
      // fail.
      if (!d->until([] { return !answers.empty(); }, 30)) return std::vector<int>{};
      got.push_back(answers[0].map["sta"]);
      EXPECT_EQ(ext::ads::banner_exists(), got.back() == 1);
      // Removing the banner makes each of the 16 rounds start from the same state, with no banner
      // left from the round before.
      ext::ads::banner_remove();
    }
    return got;
  };
  const std::vector<int> none = run(0), all = run(1), half = run(0.5), again = run(0.5);
  EXPECT_EQ(none, std::vector<int>(16, 0));
  EXPECT_EQ(all, std::vector<int>(16, 1));
  EXPECT_EQ(half, again);
  // Equality alone would also hold if a rate of 0.5 always loaded or never did. Both results must
  // therefore occur in the 16 tries.
  EXPECT_NE(std::count(half.begin(), half.end(), 1), 0);
  EXPECT_NE(std::count(half.begin(), half.end(), 0), 0);
}

TEST_F(AdsTest, BannerIsOnDisplayOnlyWhenReallyVisibleAndAnswersATap) {
  auto d = start(1);
  EXPECT_FALSE(ext::ads::banner_on_display());
  ext::ads::banner_add();
  ASSERT_TRUE(d->until([] { return !maps_of("ads").empty(); }, 30));
  EXPECT_EQ(maps_of("ads").front(), ad_answer("banner", "load", 1));
  EXPECT_TRUE(ext::ads::banner_exists());
  EXPECT_FALSE(ext::ads::banner_on_display());  // hidden until shown

  // The first number picks the horizontal place and the second the vertical one: 1 and 5 give
  // right and bottom, while 3 and 4 further down give left and top.
  ext::ads::banner_set_position(1, 5);
  ext::ads::banner_set_visible(true);
  EXPECT_TRUE(ext::ads::banner_on_display());
  const double w = ext::ads::banner_width(), h = ext::ads::banner_height();
  EXPECT_EQ(ext::ads::banner_x(), eng::gfx::window_width() - w);
  EXPECT_EQ(ext::ads::banner_y(), eng::gfx::window_height() - h);
  d->frames(2);
  // Three pixels inside the corner, so the sample does not depend on how the outermost edge is
  // drawn.
  EXPECT_EQ(d->screen_pixel(static_cast<int>(ext::ads::banner_x() + 3), static_cast<int>(ext::ads::banner_y() + 3)) &
                0xFFFFFF,
            0xFAFAF0u);
  answers.clear();
  d->tap(ext::ads::banner_x() + w / 2, ext::ads::banner_y() + h / 2);
  d->frames(2);
  // Comparing the whole list proves that one tap gives exactly one click and nothing else.
  const std::vector<nlohmann::json> click = {ad_answer("banner", "click", 1)};
  EXPECT_EQ(maps_of("ads"), click);

  ext::ads::banner_set_position(3, 4);
  EXPECT_EQ(ext::ads::banner_x(), 0);
  EXPECT_EQ(ext::ads::banner_y(), 0);
  ext::ads::interstitial_load();
  ASSERT_TRUE(d->until([] { return ext::ads::interstitial_loaded(); }, 30));
  ext::ads::interstitial_show();
  EXPECT_FALSE(ext::ads::banner_on_display());  // covered by the interstitial
  // The interstitial closes itself after two seconds, so three seconds of frames leave room to
  // spare. The banner then returns without another call.
  ASSERT_TRUE(d->until([] { return !ext::ads::interstitial_showing(); }, 3 * eng::kFps));
  EXPECT_TRUE(ext::ads::banner_on_display());
  ext::ads::banner_set_visible(false);
  EXPECT_FALSE(ext::ads::banner_on_display());
  // Made visible again first, so that the removal alone has to take the banner off display and not
  // the earlier hiding.
  ext::ads::banner_set_visible(true);
  ext::ads::banner_remove();
  EXPECT_FALSE(ext::ads::banner_on_display());
  EXPECT_FALSE(ext::ads::banner_exists());
}

// Numbers of the configuration files are clamped before any use or cast;
// values of the wrong kind count as missing.
TEST(Config, NumbersAreClampedAndWrongKindsCountAsMissing) {
  const nlohmann::json cfg = {{"big", 1e300},     {"small", -1e300}, {"mid", 2.5},        {"text", "7"},
                              {"null", nullptr},  {"list", {1, 2}},  {"whole", 3},        {"negative", -4}};
  struct Case {
    const char* key;
    double want;
  };
  const Case cases[] = {{"big", 10},  {"small", 0}, {"mid", 2.5}, {"text", 5},    {"null", 5},
                        {"list", 5},  {"whole", 3}, {"negative", 0}, {"missing", 5}};
  // The arguments after the key are the fallback 5 and the range 0 to 10. So 1e300 becomes 10 and
  // -4 becomes 0, while the string "7" gives 5: text is not parsed as a number.
  for (const Case& c : cases) EXPECT_EQ(ext::config_number(cfg, c.key, 5, 0, 10), c.want) << c.key;
  // A configuration that is not an object at all behaves like one with the key missing.
  EXPECT_EQ(ext::config_number(nlohmann::json::array(), "big", 5, 0, 10), 5);
  EXPECT_EQ(ext::config_text(cfg, "text"), "7");
  // Numbers are not turned into text either: the result is empty, not "3".
  EXPECT_EQ(ext::config_text(cfg, "whole"), "");
  EXPECT_EQ(ext::config_text(cfg, "missing"), "");
  EXPECT_EQ(ext::config_text(nlohmann::json(3), "text"), "");
}

TEST_F(AdsTest, AbsurdTimesInTheConfigurationAreBroughtIntoRange) {
  // Covers a rate above 1, a rate of the wrong kind and times far outside any integer. Converting
  // a double such as 1e300 to an integer type is undefined in C++, so the limit has to be applied
  // before the conversion.
  cfg = std::make_unique<ConfigDir>(std::vector<std::pair<std::string, nlohmann::json>>{
      {"ads.json",
       {{"banner_fill_rate", 1e300}, {"interstitial_fill_rate", "all"}, {"banner_load_frames", -1e300},
        {"interstitial_load_frames", 1e300}, {"interstitial_close_seconds", 1e300}}}});
  eng::testing::Driver d(install, {"--assets", cfg->path()});
  d.frames(1);
  answers.clear();
  ext::ads::init();
  ext::ads::banner_add();
  ASSERT_TRUE(d.until([] { return !answers.empty(); }, 5));  // at least one frame, and loaded
  EXPECT_EQ(answers[0].map, ad_answer("banner", "load", 1));
  answers.clear();
  ext::ads::interstitial_load();  // within a minute of frames, not in a thousand years
  // A delay cut down to the upper limit is still longer than 60 frames. An early answer would mean
  // that the huge value had turned into a small or negative one.
  d.frames(60);
  EXPECT_TRUE(answers.empty());
}

TEST(PromoLinks, OnlyHttpsAndStoreLinksAreAccepted) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/app", true},     {"market://details?id=com.example", true},
      {"itms-apps://apps.apple.com/app/1", true}, {"http://example.com/app", false},
      {"javascript:alert(1)", false},        {"file:///etc/passwd", false},
      {"intent://x#Intent;end", false},      {"https://", false},
      {"https://exa mple.com", false},       {"HTTPS//example.com", false},
      {"", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(ext::promo::link_allowed(url), ok) << url;
}

TEST(Promo, RefusedEntriesAreDroppedAndReadinessIsAnswered) {
  const nlohmann::json promo = {
      {"default_url", "http://example.com"},
      {"promos",
       {{{"name", "plain"}, {"image", "p.png"}, {"link", "http://example.com/a"}, {"life", 5}, {"pause", 10}},
        {{"name", "store"}, {"image", "s.png"}, {"link", "market://details?id=x"}, {"life", 4}, {"pause", 12}},
        {{"name", "web"}, {"image", "w.png"}, {"link", "https://example.com/w"}, {"life", 6}, {"pause", 8}},
        {{"name", "escape"}, {"image", "../w.png"}, {"link", "https://example.com/e"}, {"life", 6}, {"pause", 8}}}}};
  // Two of the four entries survive. "plain" falls for its http link and "escape" for an image
  // path that climbs out of the folder, though its link is fine.
  ConfigDir cfg({{"promo.json", promo}});
  eng::testing::Driver d(install, {"--assets", cfg.path()});
  d.frames(1);
  answers.clear();
  ext::promo::init(0);
  // Readiness is not reported from inside init(); it comes with the next frame, and exactly once.
  EXPECT_TRUE(answers.empty());
  d.frames(1);
  const std::vector<nlohmann::json> ready = {nlohmann::json{{"id", "IPromo"}}};
  ASSERT_EQ(maps_of("promo"), ready);

  EXPECT_TRUE(ext::promo::validate());
  // The default address obeys the same link rule as the entries, so the http one is replaced by an
  // empty string.
  EXPECT_EQ(ext::promo::default_url(), "");
  // Each call of current() moves on to the next entry and wraps at the end: store, web, store.
  // link(), life() and pause() describe the entry named last, so the order of these lines matters.
  EXPECT_EQ(ext::promo::current(), "store");
  EXPECT_EQ(ext::promo::link(), "market://details?id=x");
  EXPECT_EQ(ext::promo::life(), 4);
  EXPECT_EQ(ext::promo::pause(), 12);
  EXPECT_EQ(ext::promo::current(), "web");
  EXPECT_EQ(ext::promo::current(), "store");
  // A missing picture still gives a sprite the banner may delete.
  EXPECT_EQ(ext::promo::icon(ext::promo::image()), eng::gfx::sprite_placeholder());
  ext::promo::shutdown();
  EXPECT_EQ(ext::promo::current(), "empty_promo");
}

TEST(Toast, ShowsItsTextForAboutTwoSeconds) {
  eng::testing::Driver d(install);
  d.frames(1);
  ext::toast("Check your network connection");
  EXPECT_EQ(ext::toast_text(), "Check your network connection");
  // After one second the text must still stand; it is not cleared by the first frames drawn.
  d.frames(eng::kFps);
  EXPECT_EQ(ext::toast_text(), "Check your network connection");
  ext::toast("Second");  // replaces the first
  EXPECT_EQ(ext::toast_text(), "Second");
  // The second toast gets a full time of its own, counted from its call; two extra frames cover
  // the edge.
  d.frames(ext::kToastFrames + 2);
  EXPECT_EQ(ext::toast_text(), "");
}

TEST(CrashLog, AppendsLinesInOrderAndKeepsEarlierOnes) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("ext-crash-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  eng::storage::set_save_dir(dir);
  // The stream is a temporary and closes at the end of this statement, so the old line is on disk
  // before crash_log() appends to the same file.
  std::ofstream(dir / "crash.log") << "earlier run\n";
  ext::crash_log("first");
  // This text brings its own line break and the first one does not. The result has one break after
  // each, so a missing one is added and an existing one is not doubled.
  ext::crash_log("second\n");
  std::ifstream in(dir / "crash.log");
  // Stream buffer iterators copy every character, line breaks included, which the exact comparison
  // needs.
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "earlier run\nfirst\nsecond\n");
  fs::remove_all(dir);
}

}  // namespace
