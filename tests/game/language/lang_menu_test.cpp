// The language menu through the real game, with voice packs served by a
// loopback HTTP server: first-run downloads, failures, the offline dialog,
// cancelling, and codes that must never become paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "engine/core.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "extensions/packfile.h"
#include "extensions/remote_assets.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/kit/kit.h"
#include "shell/language/lang_control.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/startup/scr_def_lang.h"
#include "shell/ui/obj_dlg.h"
#include "shell/ui/obj_dlg_btn.h"
#include "tests/game/support/pack_server.h"
#include "tests/game/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::testing::Driver;
using game::g;
using game::lang_control;
using game::obj_btn_lang;
using test_support::PackServer;

// Binary mode keeps the tar's bytes unchanged, so its size and SHA-256 match what the index
// announces. A path that can't be opened gives an empty string.
std::string read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The German pack the build makes (real voice files).
std::string german_pack() { return read_bytes(fs::path(TEST_BINARY_DIR) / "packs" / "de.tar"); }

// A test first sets up the server's routes, then calls start(), then watches the game through drv.
// Members are destroyed in reverse order, so the game goes first and the server last.
class LangMenuTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The game ends before the download layer is shut down, and the loopback server is still alive
    // during both steps.
    drv.reset();
    ext::remote::shutdown();
  }

  // The game with its packs from the loopback server.
  void start(std::vector<std::string> args, int stall_timeout_s = 30) {
    // Written into this test's own copy of the assets, which --assets then names, so the game
    // finds the loopback address at start-up. 64 << 20 is 67108864 bytes.
    assets.write_config("remote_assets.json", {{"base_url", server.url()},
                                               {"connect_timeout_s", 5},
                                               {"stall_timeout_s", stall_timeout_s},
                                               {"max_pack_bytes", 64 << 20}});
    args.insert(args.end(), {"--assets", assets.path(), "--window", "480x270"});
    // The globals outlive a Driver, and some tests start the game more than once in one process.
    // Each start has to begin from the defaults.
    game::reset_globals();
    drv = std::make_unique<Driver>(game::install, args);
    // A failed ASSERT here only returns from start(), not from the test that called it.
    ASSERT_TRUE(drv->ok());
  }
  // Publishes only the index entry. The tar needs its own serve_ call, so a test can make the file
  // slow, cut or absent. The size is the real one in each case, and an empty sha stands for the
  // correct checksum.
  void serve_german(const std::string& file = "de.tar", const std::string& sha = "") {
    const std::string tar = german_pack();
    server.serve_index(nlohmann::json::array(
        {PackServer::entry("de", file, tar.size(), sha.empty() ? ext::pack::sha256_hex(tar) : sha)}));
  }
  bool reach(int room, int limit = 600) {
    // The room number alone isn't enough: waiting for the pending change to finish means the
    // caller looks at a room that is settled.
    return drv->until([&] { return drv->room() == room && !eng::room_change_pending(); }, limit);
  }
  void tap_at(double rx, double ry) {
    // Instances sit in room coordinates while touches arrive in window pixels, so the point has to
    // be converted for the 480x270 window.
    auto [wx, wy] = drv->room_to_window(rx, ry);
    drv->tap(wx, wy);
  }
  obj_btn_lang* button(const std::string& code) {
    // Gives null when the language has no button, which tests use to prove a code isn't offered.
    // The pointer is good only while the instance lives, so look it up again after a room restart.
    for (auto* b : eng::instances<obj_btn_lang>())
      if (b->locale == code) return b;
    return nullptr;
  }
  // The open dialog's button that runs `script`.
  game::obj_dlg_btn* dialog_button(game::DlgScript script) {
    // Matching on the script finds the button by what it does, whatever its label or place.
    for (auto* b : eng::instances<game::obj_dlg_btn>())
      if (b->use == script) return b;
    return nullptr;
  }
  std::string saved_lang() {
    auto s = drv->save("setting.json");
    // An empty result means no file or no "lang" key. That differs from "XX", which the file holds
    // while a first run has not yet settled on a language.
    return s && s->contains("lang") ? (*s)["lang"].get<std::string>() : "";
  }
  bool installed(const std::string& code) {
    // Either the sound folder or the record beside it counts. A false result therefore proves that
    // both are absent, while a true one proves just one of them.
    return fs::exists(drv->data_dir() / "packs" / "sound" / code) ||
           fs::exists(drv->data_dir() / "packs" / "sound" / (code + ".pack.json"));
  }
  // Analytics ids (the value after the category) in order.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& e : drv->analytics()) {
      std::string line;
      // Values are joined by single spaces. An event without values still adds an empty line, so
      // positions match those in analytics().
      for (const auto& v : e.value("values", nlohmann::json::array())) line += (line.empty() ? "" : " ") + game::text_form(v);
      out.push_back(line);
    }
    return out;
  }

  PackServer server;
  test_support::AssetCopy assets{"lang-menu-assets"};
  std::unique_ptr<Driver> drv;
};

TEST(DownloadShare, IsClampedAndTreatsAZeroTotalAsNoProgress) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double dl, total, share;
  } cases[] = {{0, 100, 0}, {50, 100, 0.5}, {100, 100, 1}, {150, 100, 1}, {-5, 100, 0},
               {10, 0, 0},  {10, -4, 0},    {nan, 100, 0}, {10, nan, 0}};
  // 150 of 100 would be 1.5 and is cut to 1, and -5 of 100 is raised to 0. EXPECT_DOUBLE_EQ
  // accepts no NaN, so one leaking through either argument fails its row.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(game::download_share(c.dl, c.total), c.share) << c.dl << "/" << c.total;
}

TEST_F(LangMenuTest, FirstRunInGermanDownloadsWithGrowingProgressAndGreetsInGerman) {
  serve_german();
  // The slow transfer lets the loop below see several frames in mid-download. A quick one could
  // jump from 0 to 1 and leave nothing for the count of partial shares.
  server.serve_slowly("de.tar", german_pack(), 4096, 8);
  start({"--system-lang", "de"});
  ASSERT_TRUE(reach(game::rm_langSel, 600));

  // The download runs by itself: no buttons, the bar fills.
  std::vector<double> shares;
  const bool menu = drv->until(
      [&] {
        // The condition doubles as a probe, sampling the bar each time it is evaluated. The null
        // check matters because the control goes away with its room.
        if (auto* c = eng::instance_first<lang_control>(); c && c->load == 1) {
          EXPECT_EQ(eng::instance_count<obj_btn_lang>(), 0);
          shares.push_back(c->progress());
        }
        return drv->room() == game::rm_menu;
      },
      3000);
  ASSERT_TRUE(menu);
  ASSERT_FALSE(shares.empty());
  // Equal neighbours pass, since frames without new data repeat a share. Only a step backwards
  // fails.
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  // 0 and 1 are left out, so at least three samples must lie strictly between them.
  EXPECT_GT(std::count_if(shares.begin(), shares.end(), [](double s) { return s > 0 && s < 1; }), 2);

  drv->frames(5);
  EXPECT_EQ(saved_lang(), "de");
  EXPECT_EQ(g().current_mod, "de");
  const auto sounds = drv->sounds_started();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sound/de/hello.ogg"), sounds.end());
  EXPECT_TRUE(installed("de"));
  // The very first completed download sends no "language_success".
  for (const std::string& e : events()) EXPECT_EQ(e.find("language_success"), std::string::npos) << e;
  auto metrica = drv->save("metrica.json");
  ASSERT_TRUE(metrica);
  EXPECT_EQ((*metrica)["first_auto"], 1);
  EXPECT_EQ((*metrica)["first_success_lang"], 1);
}

TEST_F(LangMenuTest, FailedPacksAnswerAsFailuresAndLeaveNothingInstalled) {
  const std::string tar = german_pack();
  struct Case {
    const char* name;
    const char* file;
    std::string sha;
  };
  // Each case breaks at another step. The first names a file with no route, the second gets a cut
  // body under the right checksum, and the third gets the whole tar but a checksum taken over one
  // extra byte.
  const Case cases[] = {{"not found", "missing.tar", ext::pack::sha256_hex(tar)},
                        {"truncated", "cut.tar", ext::pack::sha256_hex(tar)},
                        {"wrong checksum", "de.tar", ext::pack::sha256_hex(tar + "x")}};
  server.serve_file("de.tar", tar);
  server.serve_truncated("cut.tar", tar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve_german(c.file, c.sha);
    start({"--system-lang", "de"});
    ASSERT_TRUE(reach(game::rm_langSel, 600));
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_dlg>(); }, 1200));
    drv->frames(2);
    auto* d = eng::instance_first<game::obj_dlg>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "start_lang");
    EXPECT_EQ(eng::instance_first<lang_control>()->load, 0);
    EXPECT_GT(eng::instance_count<obj_btn_lang>(), 1);  // the buttons are back
    EXPECT_FALSE(installed("de"));
    EXPECT_EQ(saved_lang(), "XX");
    // The temporary folder may be absent or empty. exists() has to come first because is_empty()
    // throws on a missing path.
    EXPECT_FALSE(fs::exists(drv->data_dir() / "packs_tmp") && !fs::is_empty(drv->data_dir() / "packs_tmp"));
    // The old game must be gone before the next start(). Otherwise reset_globals() would run under
    // it, and the new Driver would be built before the assignment destroyed the old one.
    drv.reset();
  }
}

TEST_F(LangMenuTest, OfflineFirstRunOffersRetryAnotherLanguageAndEnglish) {
  serve_german();
  // The server is up the whole time, so being offline comes from the switch alone.
  start({"--system-lang", "de", "--net", "off"});
  ASSERT_TRUE(reach(game::rm_langSel, 600));
  drv->frames(3);
  auto* d = eng::instance_first<game::obj_dlg>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "start_lang");
  // The suggested language stands first and blinks; nothing is downloading.
  obj_btn_lang* de = button("de");
  ASSERT_TRUE(de);
  EXPECT_EQ(de->x, 145);
  EXPECT_EQ(de->y, 170);
  EXPECT_EQ(de->blink, 1);
  EXPECT_EQ(de->download, 1);
  EXPECT_EQ(de->online, 0);

  // Retry while offline: nothing changes, the dialog stays.
  auto* retry = dialog_button(game::scr_retry_download);
  ASSERT_TRUE(retry);
  tap_at(retry->x, retry->y);
  drv->frames(12);
  EXPECT_TRUE(eng::instance_exists<game::obj_dlg>());
  EXPECT_EQ(eng::instance_first<lang_control>()->load, 0);

  // "Select another language" closes it over the buttons.
  auto* another = dialog_button(game::scr_another_lang);
  ASSERT_TRUE(another);
  tap_at(another->x, another->y);
  drv->frames(12);
  EXPECT_FALSE(eng::instance_exists<game::obj_dlg>());
  EXPECT_TRUE(button("en"));

  // The back key does nothing on a first run.
  drv->back();
  drv->frames(30);
  EXPECT_EQ(drv->room(), game::rm_langSel);
  drv.reset();

  // Another first run: the dialog's English button leads to the menu.
  start({"--system-lang", "de", "--net", "off"});
  ASSERT_TRUE(reach(game::rm_langSel, 600));
  drv->frames(3);
  auto* english = dialog_button(game::scr_def_lang);
  ASSERT_TRUE(english);
  tap_at(english->x, english->y);
  ASSERT_TRUE(reach(game::rm_menu, 60));
  EXPECT_EQ(saved_lang(), "en");
}

TEST_F(LangMenuTest, BackKeyCancelsADownloadAndRestartsTheRoomInstallingNothing) {
  serve_german();
  server.serve_slowly("de.tar", german_pack(), 4096, 10);
  start({"--system-lang", "en"});
  ASSERT_TRUE(reach(game::rm_menu, 600));
  // An English device reaches the menu without a download, so the test opens the language room
  // itself. This is no longer a first run, and the back key may act here.
  game::room_goto_ext(game::rm_langSel, game::kSwapFade, true);
  ASSERT_TRUE(reach(game::rm_langSel, 30));
  drv->frames(12);

  // English goes first (the current language, checked); German downloads.
  auto buttons = eng::instances<obj_btn_lang>();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->locale, "en");
  EXPECT_EQ(buttons[0]->sel, 1);
  obj_btn_lang* de = button("de");
  ASSERT_TRUE(de);
  tap_at(de->x, de->y);
  // Waiting for the first received bytes makes the cancel hit a transfer that is really under way.
  ASSERT_TRUE(drv->until([] { auto* c = eng::instance_first<lang_control>(); return c && c->dl > 0; }, 2000));
  const uint64_t restarted_from = eng::frame_number();

  drv->back();
  drv->frames(3);
  EXPECT_EQ(drv->room(), game::rm_langSel);
  // Fetched anew, because the restart replaces the room's instances and older pointers no longer
  // count.
  auto* c = eng::instance_first<lang_control>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->load, 0);
  EXPECT_EQ(c->pending_loc, "");
  EXPECT_GE(eng::frame_number(), restarted_from);
  // The cancelled transfer has to wind down first, and 30 more frames let a late result arrive.
  // Checking sooner could miss a dialog or an install that comes afterwards.
  drv->until([] { return !ext::remote::downloading(); }, 600);
  drv->frames(30);
  // The child's own cancel is no network failure.
  EXPECT_FALSE(eng::instance_exists<game::obj_dlg>());
  EXPECT_EQ(eng::instance_count<obj_btn_lang>(), 2);
  EXPECT_FALSE(installed("de"));
  EXPECT_EQ(saved_lang(), "en");

  // Not downloading: back to the menu.
  drv->back();
  ASSERT_TRUE(reach(game::rm_menu, 60));
}

TEST_F(LangMenuTest, AFirstRunDownloadThatNeverAnswersGivesTheButtonsBack) {
  serve_german();
  std::atomic<bool>* stopping = &server.stopping_;
  // Accepts the request and then sends nothing until the test ends.
  server.svr().Get("/de.tar", [stopping](const httplib::Request&, httplib::Response& r) {
    // The response promises 1000 bytes and writes none. The loop watches the server's stop flag so
    // that the handler's thread can finish at the end of the test.
    r.set_content_provider(1000, "application/octet-stream", [stopping](size_t, size_t, httplib::DataSink&) {
      while (!*stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // False tells httplib to abandon the response.
      return false;
    });
  });
  // The layer's own stall timer (wall-clock) stays out of the way.
  start({"--system-lang", "de"}, 600);
  ASSERT_TRUE(reach(game::rm_langSel, 600));
  // Proves the download had begun, so the buttons seen next are a return and not the room's
  // opening state.
  ASSERT_EQ(eng::instance_first<lang_control>()->load, 1);
  // The control's own frame count has to run out here; 60 frames are spare.
  ASSERT_TRUE(drv->until([] { return eng::instance_count<obj_btn_lang>() > 0; },
                         lang_control::kFirstRunWaitFrames + 60));
  EXPECT_EQ(eng::instance_first<lang_control>()->load, 0);
  // Time for a late dialog to show up. Unlike a failed pack, giving up on the wait opens none.
  drv->frames(60);
  EXPECT_FALSE(eng::instance_exists<game::obj_dlg>());
  EXPECT_EQ(saved_lang(), "XX");
  // English switches at once.
  obj_btn_lang* en = button("en");
  ASSERT_TRUE(en);
  tap_at(en->x, en->y);
  ASSERT_TRUE(reach(game::rm_menu, 60));
  EXPECT_EQ(saved_lang(), "en");
}

TEST_F(LangMenuTest, AnIndexArrivingAfterTheRoomOpenedStartsTheFirstRunDownload) {
  const std::string tar = german_pack();
  // The inner braces make an array of one entry and the outer ones an object, giving
  // {"packs":[{...}]}.
  const std::string index =
      nlohmann::json{{"packs", {PackServer::entry("de", "de.tar", tar.size(), ext::pack::sha256_hex(tar))}}}.dump();
  // Shared, because the handler is stored in the server and outlives this test body. Atomic,
  // because the server's thread reads it while the test writes it.
  auto release = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool>* stopping = &server.stopping_;
  // Holds the index back until the test releases it. Watching the stop flag as well keeps a test
  // that fails early from hanging on this handler.
  server.svr().Get("/index.json", [release, stopping, index](const httplib::Request&, httplib::Response& r) {
    while (!*release && !*stopping) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r.set_content(index, "application/json");
  });
  server.serve_file("de.tar", tar);
  start({"--system-lang", "de"});
  ASSERT_TRUE(reach(game::rm_langSel, 600));
  drv->frames(5);
  // Nothing listed yet: English alone, nothing downloading.
  auto* c = eng::instance_first<lang_control>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->load, 0);
  EXPECT_EQ(eng::instance_count<obj_btn_lang>(), 1);
  *release = true;
  // No tap is made after the release, so arriving here means the open room noticed the index and
  // began the download by itself.
  ASSERT_TRUE(reach(game::rm_menu, 1200));
  EXPECT_EQ(saved_lang(), "de");
}

TEST_F(LangMenuTest, CodesThatAreNotLanguagesNeverReachAPath) {
  const std::string tar = german_pack();
  const std::string sha = ext::pack::sha256_hex(tar);
  server.serve_index(nlohmann::json::array({PackServer::entry("zz", "zz.tar", tar.size(), sha),
                                            PackServer::entry("EN", "EN.tar", tar.size(), sha),
                                            PackServer::entry("de", "de.tar", tar.size(), sha)}));
  // The zz pack is real, with matching size and checksum. Only its code can be the reason it is
  // refused.
  server.serve_file("zz.tar", tar);
  server.serve_file("de.tar", tar);
  // The device says "zz": not a language of the game, so nothing starts.
  start({"--system-lang", "zz"});
  ASSERT_TRUE(reach(game::rm_langSel, 600));
  drv->frames(10);
  auto* c = eng::instance_first<lang_control>();
  ASSERT_TRUE(c);
  // "EN" is dropped, not folded into "en", and "en" is listed although the index has no such
  // entry.
  EXPECT_EQ(c->lang_list, (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(c->load, 0);
  EXPECT_FALSE(button("zz"));
  auto buttons = eng::instances<obj_btn_lang>();
  ASSERT_FALSE(buttons.empty());
  EXPECT_EQ(buttons[0]->locale, "en");
  for (auto* b : buttons) EXPECT_EQ(b->blink, 0) << b->locale;
  // Even the valid German pack isn't fetched, since the device didn't ask for it.
  for (const std::string& p : server.paths()) EXPECT_EQ(p, "/index.json");
  EXPECT_FALSE(fs::exists(drv->data_dir() / "packs" / "sound" / "zz"));
}

}  // namespace

namespace {

// A newcomer with a Russian device and the game's own configuration: the
// pack comes from the bundled offline source and the menu opens in Russian.
TEST(LangMenuNewcomer, ARussianDeviceReachesTheMenuInRussianByItself) {
  // There is no fixture and no loopback server here, so the globals are reset by hand and the
  // shipped settings apply.
  game::reset_globals();
  Driver d(game::install, {"--system-lang", "ru", "--window", "480x270"});
  ASSERT_TRUE(d.ok());
  ASSERT_TRUE(d.until([&] { return d.room() == game::rm_menu; }, 1200));
  d.frames(5);
  EXPECT_EQ(g().current_mod, "ru");
  auto s = d.save("setting.json");
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)["lang"], "ru");
  const auto sounds = d.sounds_started();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sound/ru/hello.ogg"), sounds.end());
  ext::remote::shutdown();
}

}  // namespace
