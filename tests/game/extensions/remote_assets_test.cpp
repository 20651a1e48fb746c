// Voice-pack downloads against a real HTTP server on the loopback interface,
// through the real frame loop: progress, install, and failures that must
// leave nothing installed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>

#include "engine/core.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "extensions/packfile.h"
#include "extensions/remote_assets.h"
#include "tests/game/support/pack_server.h"

namespace {

namespace fs = std::filesystem;
using ext::pack::TarEntry;

std::vector<nlohmann::json> answers;

class obj_listener : public eng::Instance {
 public:
  void on_create() override { persistent = true; }
  void on_async(const std::string& kind, const nlohmann::json& map) override {
    if (kind == ext::remote::kAsyncKind) answers.push_back(map);
  }
};

void install() {
  eng::RoomDef def;
  def.id = 1;
  def.name = "rm_test";
  def.placed.push_back([] { eng::instance_create<obj_listener>(0, 0); });
  eng::room_define(std::move(def));
  eng::set_first_room(1);
}

const std::string kHello = std::string(3000, 'h');
const std::string kBye = std::string(70000, 'b');

std::string good_tar() { return ext::pack::tar_write({{"hello.ogg", kHello}, {"bye.ogg", kBye}}); }

using test_support::PackServer;

nlohmann::json entry(const std::string& code, const std::string& file, size_t size, const std::string& sha) {
  return PackServer::entry(code, file, size, sha);
}

class RemoteAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    answers.clear();
    drv.frames(1);
  }
  void TearDown() override { ext::remote::shutdown(); }

  // Serves the index and one archive body per file name.
  void serve(const nlohmann::json& packs) { server.serve_index(packs); }
  void serve_file(const std::string& name, const std::string& body) { server.serve_file(name, body); }

  // Frames until this run's index answer came; bounded in time.
  bool wait_index() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& a : answers)
        if (a.value("status", "") == ext::remote::kIndexArrived) return true;
      drv.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Frames until an answer with a final status came; bounded in time.
  std::string run_to_end() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& a : answers) {
        const std::string s = a.value("status", "");
        if (s == "complete" || s == "error") return s;
      }
      drv.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return "timeout";
  }

  void expect_nothing_installed(const std::string& code) {
    const fs::path packs = drv.data_dir() / "packs";
    EXPECT_NE(ext::remote::check("sound/" + code), R"({"r":"ready"})");
    EXPECT_FALSE(fs::exists(packs / "sound" / code));
    EXPECT_FALSE(fs::exists(packs / "sound" / (code + ".pack.json")));
    EXPECT_FALSE(fs::exists(packs / "sound" / "evil.ogg"));
    EXPECT_FALSE(fs::exists(packs / "evil.ogg"));
    EXPECT_FALSE(fs::exists(drv.data_dir() / "evil.ogg"));
    const fs::path tmp = drv.data_dir() / "packs_tmp";
    EXPECT_TRUE(!fs::exists(tmp) || fs::is_empty(tmp));
  }

  PackServer server;
  eng::testing::Driver drv{install};
};

TEST_F(RemoteAssetsTest, DownloadReportsProgressThenInstallsAVerifiedPack) {
  const std::string tar = good_tar();
  serve({entry("ru", "ru.tar", tar.size(), ext::pack::sha256_hex(tar)),
         entry("de", "de.tar", tar.size(), ext::pack::sha256_hex(tar))});
  serve_file("ru.tar", tar);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());
  answers.clear();

  EXPECT_EQ(ext::remote::list_first("./sound/"), "ru");
  EXPECT_EQ(ext::remote::list_next(), "de");
  EXPECT_EQ(ext::remote::list_next(), "");
  EXPECT_EQ(ext::remote::check("sound/ru"), R"({"r":"absent"})");

  EXPECT_EQ(nlohmann::json::parse(ext::remote::download("sound/ru"))["r"], "start");
  EXPECT_EQ(nlohmann::json::parse(ext::remote::download("sound/de"))["r"], "busy");
  EXPECT_TRUE(answers.empty());  // answers only come between frames
  ASSERT_EQ(run_to_end(), "complete");

  // Progress first, growing, up to the full size; the final answer last.
  ASSERT_GE(answers.size(), 3u);
  double last = -1;
  for (size_t i = 0; i + 1 < answers.size(); ++i) {
    const auto& a = answers[i];
    EXPECT_EQ(a["id"], "remote_assets");
    ASSERT_EQ(a["status"], "download");
    EXPECT_EQ(a["total_size"].get<double>(), static_cast<double>(tar.size()));
    EXPECT_GE(a["downloaded_size"].get<double>(), last);
    last = a["downloaded_size"].get<double>();
  }
  EXPECT_EQ(last, static_cast<double>(tar.size()));
  EXPECT_EQ(answers.back(), (nlohmann::json{{"id", "remote_assets"}, {"status", "complete"}}));

  EXPECT_EQ(ext::remote::check("sound/ru"), R"({"r":"ready"})");
  EXPECT_EQ(eng::storage::assets::read("sound/ru/hello.ogg"), kHello);
  EXPECT_EQ(eng::storage::assets::read("sound/ru/bye.ogg"), kBye);

  // A file of the pack lost afterwards: no longer ready.
  fs::remove(drv.data_dir() / "packs/sound/ru/bye.ogg");
  EXPECT_EQ(ext::remote::check("sound/ru"), R"({"r":"damaged"})");
}

TEST_F(RemoteAssetsTest, FailedDownloadsAnswerErrorAndInstallNothing) {
  const std::string tar = good_tar();
  const std::string escaping = ext::pack::tar_write({{"ok.ogg", "x"}, {"../evil.ogg", "bad"}});
  const std::string absolute = ext::pack::tar_write({{"/tmp/evil.ogg", "bad"}});
  const std::string linked = ext::pack::tar_write({{"ok.ogg", "x"}, {"evil.ogg", "", '2', "/etc/passwd"}});
  struct Case {
    const char* name;
    nlohmann::json entry;
  };
  const Case cases[] = {
      {"not found (404)", entry("es", "missing.tar", tar.size(), ext::pack::sha256_hex(tar))},
      {"truncated body", entry("fa", "cut.tar", tar.size(), ext::pack::sha256_hex(tar))},
      {"wrong checksum", entry("fr", "ru.tar", tar.size(), ext::pack::sha256_hex(tar + "x"))},
      {"longer than listed", entry("hi", "ru.tar", tar.size() - 512, ext::pack::sha256_hex(tar))},
      {"entry with ../", entry("id", "esc.tar", escaping.size(), ext::pack::sha256_hex(escaping))},
      {"absolute entry", entry("it", "abs.tar", absolute.size(), ext::pack::sha256_hex(absolute))},
      {"symbolic link entry", entry("nl", "link.tar", linked.size(), ext::pack::sha256_hex(linked))},
  };
  nlohmann::json all = nlohmann::json::array();
  for (const Case& c : cases) all.push_back(c.entry);
  serve(all);
  serve_file("ru.tar", tar);
  serve_file("esc.tar", escaping);
  serve_file("abs.tar", absolute);
  serve_file("link.tar", linked);
  server.serve_truncated("cut.tar", tar);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    const std::string id = c.entry["id"];
    ASSERT_EQ(ext::remote::download(id), R"({"r":"start"})");
    EXPECT_EQ(run_to_end(), "error");
    EXPECT_EQ(answers.back(), (nlohmann::json{{"id", "remote_assets"}, {"status", "error"}}));
    expect_nothing_installed(id.substr(6));
  }
}

TEST_F(RemoteAssetsTest, CancelMidwayStopsTheDownloadAndInstallsNothing) {
  const std::string big(512 * 1024, 'v');
  const std::string tar = ext::pack::tar_write({{"hello.ogg", big}});
  serve(nlohmann::json::array({entry("ru", "slow.tar", tar.size(), ext::pack::sha256_hex(tar))}));
  // Sends 8 KiB chunks slowly (2.5 s in all), so the cancel lands in the
  // middle even on a loaded machine.
  server.serve_slowly("slow.tar", tar, 8192, 40);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());
  answers.clear();
  ASSERT_EQ(ext::remote::download("sound/ru"), R"({"r":"start"})");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto started = [] {
    for (const auto& a : answers)
      if (a["status"] == "download" && a["downloaded_size"].get<double>() > 0) return true;
    return false;
  };
  while (!started() && std::chrono::steady_clock::now() < deadline) drv.frames(1);
  ASSERT_TRUE(started());
  ext::remote::cancel();
  const auto stop_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ext::remote::downloading() && std::chrono::steady_clock::now() < stop_deadline) {
    drv.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  drv.frames(2);
  EXPECT_FALSE(ext::remote::downloading());
  // A cancel answers nothing: the game asked for it.
  for (const auto& a : answers) EXPECT_EQ(a["status"], "download");
  EXPECT_LT(answers.back()["downloaded_size"].get<double>(), static_cast<double>(tar.size()));
  expect_nothing_installed("ru");
}

TEST_F(RemoteAssetsTest, FileBaseUrlsServeLocalPacks) {
  const fs::path dir = drv.data_dir() / "local_packs";
  fs::create_directories(dir);
  const std::string tar = good_tar();
  std::ofstream(dir / "fr.tar", std::ios::binary) << tar;
  std::ofstream(dir / "index.json")
      << nlohmann::json{{"packs", nlohmann::json::array({entry("fr", "fr.tar", tar.size(), ext::pack::sha256_hex(tar))})}}
             .dump();
  ASSERT_TRUE(ext::remote::init("file://" + dir.string()));
  ASSERT_TRUE(wait_index());
  EXPECT_EQ(ext::remote::list_first("./sound/"), "fr");
  ASSERT_EQ(ext::remote::download("sound/fr"), R"({"r":"start"})");
  EXPECT_EQ(run_to_end(), "complete");
  EXPECT_EQ(ext::remote::check("sound/fr"), R"({"r":"ready"})");
  EXPECT_EQ(eng::storage::assets::read("sound/fr/hello.ogg"), kHello);
}

// The index arrives before anyone lists: the listing and the download use it.
TEST_F(RemoteAssetsTest, IndexFirstThenListingAndDownload) {
  const std::string tar = good_tar();
  serve(nlohmann::json::array({entry("de", "de.tar", tar.size(), ext::pack::sha256_hex(tar))}));
  serve_file("de.tar", tar);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());
  EXPECT_TRUE(ext::remote::index_arrived());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (nlohmann::json{{"id", "remote_assets"}, {"status", "index"}}));

  EXPECT_EQ(ext::remote::list_first("./sound/"), "de");
  EXPECT_EQ(ext::remote::list_next(), "");
  ASSERT_EQ(ext::remote::download("sound/de"), R"({"r":"start"})");
  EXPECT_EQ(run_to_end(), "complete");
  EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"ready"})");
}

// An index server that accepts and does not answer until the test lets it.
// The frames run on regardless; the listing is empty (a first start keeps no
// copy), a download is refused as unknown, and the "index" answer tells when
// the list is there. Then the same first start still gets its pack. A later
// run with a server that never answers lists the copy kept from this fetch.
TEST_F(RemoteAssetsTest, SlowIndexNeverHoldsUpAFrameAndAnswersWhenItArrives) {
  const std::string tar = good_tar();
  const std::string index =
      nlohmann::json{{"packs", nlohmann::json::array({entry("de", "de.tar", tar.size(), ext::pack::sha256_hex(tar))})}}
          .dump();
  // Shared with the server thread, which may outlive this function's frame.
  struct Gate {
    std::atomic<bool> asked{false}, release{false}, gave_up{false};
  };
  auto gate = std::make_shared<Gate>();
  auto& [asked, release, gave_up] = *gate;
  std::atomic<bool>* stopping = &server.stopping_;
  server.svr().Get("/index.json", [gate, index, stopping](const httplib::Request&, httplib::Response& r) {
    auto& [asked, release, gave_up] = *gate;
    asked = true;
    // Held until released; a safety limit so a broken build cannot hang the suite.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!release && !*stopping) {
      if (std::chrono::steady_clock::now() > limit) {
        gave_up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.set_content(index, "application/json");
  });
  serve_file("de.tar", tar);

  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(drv.until([&] { return asked.load(); }, 100000));
  // A language menu that opens now and asks every frame: 120 frames go by
  // while the request is still held. Each call that waited for the network
  // would hold its frame for seconds and the server would give up first.
  const uint64_t first = eng::frame_number();
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(ext::remote::list_first("./sound/"), "");
    EXPECT_EQ(ext::remote::download("sound/de"), R"({"r":"unknown"})");
    EXPECT_NE(ext::remote::check("sound/de"), R"({"r":"ready"})");
    drv.frames(1);
  }
  EXPECT_EQ(eng::frame_number() - first, 120u);
  EXPECT_FALSE(gave_up) << "the frames waited for the index server";
  EXPECT_FALSE(ext::remote::index_arrived());
  EXPECT_TRUE(answers.empty());

  release = true;
  ASSERT_TRUE(wait_index());
  EXPECT_EQ(ext::remote::list_first("./sound/"), "de");
  ASSERT_EQ(ext::remote::download("sound/de"), R"({"r":"start"})");
  EXPECT_EQ(run_to_end(), "complete");
  EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"ready"})");

  // Next run: the server hangs for good; the kept copy answers at once.
  release = false;
  answers.clear();
  ASSERT_TRUE(ext::remote::init(server.url()));
  EXPECT_EQ(ext::remote::list_first("./sound/"), "de");
  EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"ready"})");
  drv.frames(60);
  EXPECT_TRUE(answers.empty());
  ext::remote::shutdown();  // stops the held fetch
  EXPECT_FALSE(gave_up);
}

// Entries that would reach beyond the voice packs are dropped from the index
// and name no pack anywhere in the layer.
TEST_F(RemoteAssetsTest, OnlyVoicePacksOfTheGamesLanguagesAreAccepted) {
  const std::string tar = good_tar();
  const std::string sha = ext::pack::sha256_hex(tar);
  auto e = [&](const std::string& id) {
    return nlohmann::json{{"id", id}, {"file", "p.tar"}, {"size", tar.size()}, {"sha256", sha}};
  };
  const char* hostile[] = {"menu/na", "sound/en", "sound/xx", "sound/DE", "sound/de/x", "other/de", "sound/..",
                           "sound/", "sound"};
  nlohmann::json all = nlohmann::json::array();
  for (const char* id : hostile) all.push_back(e(id));
  // Values of the wrong kind are dropped, not a reason to stop.
  all.push_back({{"id", 5}, {"file", 7}, {"size", "big"}, {"sha256", nullptr}});
  all.push_back({{"id", nlohmann::json::array({"sound/de"})}, {"file", "p.tar"}, {"size", -1}, {"sha256", sha}});
  all.push_back(e("sound/de"));
  serve(all);
  serve_file("p.tar", tar);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());
  EXPECT_EQ(ext::remote::list_first("./sound/"), "de");
  EXPECT_EQ(ext::remote::list_next(), "");
  EXPECT_EQ(ext::remote::list_first("./menu/"), "");
  for (const char* id : hostile) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ext::remote::download(id), R"({"r":"unknown"})");
    EXPECT_EQ(ext::remote::check(id), R"({"r":"absent"})");
  }
  EXPECT_FALSE(fs::exists(drv.data_dir() / "packs" / "menu"));
}

TEST_F(RemoteAssetsTest, PlainHttpIsRefusedExceptOnThisMachine) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"http://packs.example.com/v1", false},
      {"http://127.0.0.1.example.com", false},
      {"http://localhost.example.com/x", false},
      {"ftp://packs.example.com", false},
      {"gopher://127.0.0.1", false},
      {"https://packs.example.com/v1", true},
      {server.url(), true},
      {"http://localhost:1/none", true},
      {"file:///nowhere", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ext::remote::init(c.url), c.accepted);
    ext::remote::shutdown();
  }
}

// An update that fails or is cut short at any step of putting the new pack
// in place: afterwards either the old pack is ready and is what the game
// reads, or the new one is complete. A crash is settled by the next start.
TEST_F(RemoteAssetsTest, AnUpdateThatFailsAtAnyStepKeepsTheOldPackOrFinishesTheNew) {
  const std::string old_hello = std::string(1000, 'o'), new_hello = std::string(2000, 'n');
  const std::string old_tar = ext::pack::tar_write({{"hello.ogg", old_hello}, {"old_only.ogg", "x"}});
  const std::string new_tar = ext::pack::tar_write({{"hello.ogg", new_hello}, {"new_only.ogg", "y"}});
  auto index = std::make_shared<std::string>();
  server.svr().Get("/index.json", [index](const httplib::Request&, httplib::Response& r) {
    r.set_content(*index, "application/json");
  });
  serve_file("old.tar", old_tar);
  serve_file("new.tar", new_tar);
  auto use_index = [&](const std::string& file, const std::string& tar) {
    *index = nlohmann::json{{"packs", nlohmann::json::array({entry("de", file, tar.size(), ext::pack::sha256_hex(tar))})}}
                 .dump();
    answers.clear();
    ASSERT_TRUE(ext::remote::init(server.url()));
    ASSERT_TRUE(wait_index());
    answers.clear();
  };
  const fs::path packs = drv.data_dir() / "packs";

  struct Case {
    const char* step;
    ext::remote::InstallFault fault;
    bool new_wins;  // the new pack is complete afterwards
  };
  using F = ext::remote::InstallFault;
  const Case cases[] = {
      {"manifest", F::fail, false}, {"journal", F::fail, false},  {"move_old", F::fail, false},
      {"move_new", F::fail, false}, {"commit", F::fail, false},   {"cleanup", F::fail, true},
      {"manifest", F::crash, false}, {"journal", F::crash, false}, {"move_old", F::crash, false},
      {"move_new", F::crash, false}, {"commit", F::crash, false},  {"cleanup", F::crash, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault == F::fail ? "fails at " : "crash before ") + c.step);
    fs::remove_all(packs);
    use_index("old.tar", old_tar);
    ASSERT_EQ(ext::remote::download("sound/de"), R"({"r":"start"})");
    ASSERT_EQ(run_to_end(), "complete");

    use_index("new.tar", new_tar);
    const std::string step = c.step;
    ext::remote::set_install_fault([step, f = c.fault](const std::string& at) { return at == step ? f : F::none; });
    ASSERT_EQ(ext::remote::download("sound/de"), R"({"r":"start"})");
    if (c.fault == F::fail) {
      EXPECT_EQ(run_to_end(), c.new_wins ? "complete" : "error");
    } else {
      ASSERT_TRUE(drv.until([] { return !ext::remote::downloading(); }, 100000));
      drv.frames(2);
      for (const auto& a : answers) EXPECT_EQ(a["status"], "download") << "a crash answers nothing";
    }
    ext::remote::set_install_fault({});
    // The next start (also after a clean failure) settles what is left.
    use_index(c.new_wins ? "new.tar" : "old.tar", c.new_wins ? new_tar : old_tar);
    EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"ready"})");
    EXPECT_EQ(eng::storage::assets::read("sound/de/hello.ogg"), c.new_wins ? new_hello : old_hello);
    EXPECT_EQ(eng::storage::assets::exists("sound/de/old_only.ogg"), !c.new_wins);
    EXPECT_EQ(eng::storage::assets::exists("sound/de/new_only.ogg"), c.new_wins);
    const fs::path tmp = drv.data_dir() / "packs_tmp";
    EXPECT_TRUE(!fs::exists(tmp) || fs::is_empty(tmp));
  }
}

// A first install cut short before its manifest: the folder is not read
// (the overlay answers only for installed packs) and the next start removes it.
TEST_F(RemoteAssetsTest, AFirstInstallCutShortIsNeitherReadNorKept) {
  const std::string tar = good_tar();
  serve(nlohmann::json::array({entry("de", "de.tar", tar.size(), ext::pack::sha256_hex(tar))}));
  serve_file("de.tar", tar);
  ASSERT_TRUE(ext::remote::init(server.url()));
  ASSERT_TRUE(wait_index());
  using F = ext::remote::InstallFault;
  ext::remote::set_install_fault([](const std::string& at) { return at == "commit" ? F::crash : F::none; });
  ASSERT_EQ(ext::remote::download("sound/de"), R"({"r":"start"})");
  ASSERT_TRUE(drv.until([] { return !ext::remote::downloading(); }, 100000));
  ext::remote::set_install_fault({});
  ASSERT_TRUE(fs::exists(drv.data_dir() / "packs/sound/de/hello.ogg"));
  EXPECT_FALSE(eng::storage::assets::exists("sound/de/hello.ogg"));
  EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"absent"})");
  ASSERT_TRUE(ext::remote::init(server.url()));
  EXPECT_FALSE(fs::exists(drv.data_dir() / "packs/sound/de"));
  EXPECT_EQ(ext::remote::check("sound/de"), R"({"r":"absent"})");
}

TEST(RemoteAssetsBaseUrl, RelativeFileUrlsResolveAgainstTheAssetsParent) {
  EXPECT_EQ(ext::remote::resolve_base_url("file://packs", "/opt/game"), "file:///opt/game/packs");
  EXPECT_EQ(ext::remote::resolve_base_url("file://packs/", "/opt/my game"), "file:///opt/my%20game/packs");
  EXPECT_EQ(ext::remote::resolve_base_url("file:///srv/packs", "/opt/game"), "file:///srv/packs");
  EXPECT_EQ(ext::remote::resolve_base_url("https://cdn.example.com/v1/", "/opt/game"), "https://cdn.example.com/v1");
}

}  // namespace
