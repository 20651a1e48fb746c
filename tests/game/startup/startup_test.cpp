// The logo room: settings files, run count, install type, logo, routing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/testing.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/kit/kit.h"
#include "shell/rooms.h"

namespace {

namespace fs = std::filesystem;
using eng::storage::Map;
using eng::testing::Driver;

// A data folder that outlives one run, so a second start can find the files.
struct DataDir {
  fs::path path;
  DataDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("dino-startup-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path / file, std::ios::binary) << bytes;
  }
  void write_map(const std::string& file, const Map& m) const { write(file, eng::storage::encode_map(m)); }
  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    more.push_back("--data-dir");
    more.push_back(path.string());
    return more;
  }
};

bool on_first_screen(const Driver& d) { return d.room() == game::rm_menu || d.room() == game::rm_langSel; }

// Logo (150 frames), one second, then the room change.
constexpr int kLogoLimit = 400;

Map fresh_setting(int run) {
  return Map::parse(R"({"na":0,"rate":0,"last_na":0,"music":1,"sound":1,"lang":"XX","run":)" + std::to_string(run) +
                    R"(,"tutor_puzzle":0,"tutor_map_puzzle":0,"tutor_dino_puzzle":0,"tutor_gas":0,
      "tutor_action":0,"tutor_action_click":0,"tutor_wash":0,"tutor_cleaning_finds":0,
      "tutor_dino_revive":0,"tutor_stones_break":0})");
}

const Map kFreshMetrica = Map::parse(R"({"first_enter_pc":0,"first_enter_lang":0,"first_press_lang":0,
    "first_success_lang":0,"first_enter_menu":0,"first_action_menu":0,"first_spent_menu":0,
    "first_no_inet":0,"first_auto":0})");

// Keys in file order (ordered_json compares order too, this says so plainly).
std::vector<std::string> keys(const Map& m) {
  std::vector<std::string> out;
  for (auto it = m.begin(); it != m.end(); ++it) out.push_back(it.key());
  return out;
}

TEST(Startup, FreshDataFolderGetsTheThreeFilesBeforeTheLogoPlays) {
  Driver d(game::install, {"--system-lang", "ru"});
  ASSERT_TRUE(d.ok());
  d.frames(1);

  auto setting = d.save("setting.json");
  ASSERT_TRUE(setting);
  EXPECT_EQ(keys(*setting), keys(fresh_setting(1)));
  EXPECT_EQ(*setting, fresh_setting(1));
  auto metrica = d.save("metrica.json");
  ASSERT_TRUE(metrica);
  EXPECT_EQ(keys(*metrica), keys(kFreshMetrica));
  EXPECT_EQ(*metrica, kFreshMetrica);
  EXPECT_EQ(d.save("ver.json"), Map::parse(R"({"ver":"0.0.34"})"));

  auto events = d.analytics();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["category"], "inst_0.0.34+logo");
  EXPECT_EQ(events[0]["values"], nlohmann::json::parse(R"(["start","1"])"));
}

TEST(Startup, EveryStartCountsTheRun) {
  DataDir dir;
  for (int run = 1; run <= 3; ++run) {
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
    EXPECT_EQ(d.save("setting.json")->at("run"), run);
    EXPECT_EQ(game::g().run_count, run);
    EXPECT_EQ(d.analytics().back()["values"][1], std::to_string(run));
  }
}

TEST(Startup, UnreadableSettingsFileStartsOverFromTheDefaults) {
  Map played = fresh_setting(7);
  played["na"] = 5;
  played["lang"] = "de";
  const std::string good = eng::storage::encode_map(played);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", "this is not a settings file"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    DataDir dir;
    dir.write("setting.json", bytes);
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
    EXPECT_EQ(d.save("setting.json"), fresh_setting(1));
  }
}

TEST(Startup, LoadedSettingsMissingKeysReadAsDefaultsButAreNotAdded) {
  DataDir dir;
  dir.write_map("setting.json", Map::parse(R"({"na":3,"lang":"de"})"));
  Driver d(game::install, dir.args({"--system-lang", "ru"}));
  d.frames(1);
  // Only the run count is written; "music" and "sound" read as on.
  EXPECT_EQ(d.save("setting.json"), Map::parse(R"({"na":3,"lang":"de","run":1})"));
  EXPECT_EQ(game::g().sound, 1);
  EXPECT_EQ(game::g().music, 1);
  ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, kLogoLimit));
  EXPECT_EQ(d.room(), game::rm_menu);  // "de" counts as a chosen language
}

TEST(Startup, InstallTypeComparesVersionDigitsAsText) {
  struct Case {
    const char* stored;  // ver.json content; nullptr: no file
    const char* type;
  };
  const Case cases[] = {
      {R"({"ver":"0.0.33"})", "reinst"}, {R"({"ver":"0.0.34"})", "inst"},
      {R"({"ver":"0.0.9"})", "inst"},    {R"({"ver":"0.1.0"})", "inst"},
      {R"({"ver":"0.0.100"})", "reinst"}, {R"({"other":"0.0.34"})", "reinst"},
      {nullptr, "inst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no ver.json");
    DataDir dir;
    if (c.stored) dir.write_map("ver.json", Map::parse(c.stored));
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
    EXPECT_EQ(d.analytics().at(0)["category"], std::string(c.type) + "_0.0.34+logo");
    // A stored version is never written again.
    EXPECT_EQ(d.save("ver.json"), Map::parse(c.stored ? c.stored : R"({"ver":"0.0.34"})"));
  }
}

TEST(Startup, LogoRoutesByLanguage) {
  struct Case {
    const char* system;
    const char* stored;  // "lang" in setting.json; nullptr: fresh folder
    int room;
    const char* lang_after;
  };
  const Case cases[] = {
      {"en", nullptr, game::rm_menu, "en"},     // English device: English at once
      {"ru", nullptr, game::rm_langSel, "XX"},  // anyone else chooses
      {"ru", "de", game::rm_menu, "de"},        // chosen before
      {"en", "fr", game::rm_menu, "fr"},
      {"ru", "../x", game::rm_langSel, "../x"},  // not a language code: none chosen
      {"en", "EN", game::rm_menu, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " / " + (c.stored ? c.stored : "-"));
    DataDir dir;
    if (c.stored) {
      Map m = fresh_setting(4);
      m["lang"] = c.stored;
      dir.write_map("setting.json", m);
    }
    Driver d(game::install, dir.args({"--system-lang", c.system}));
    ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, kLogoLimit));
    EXPECT_EQ(d.room(), c.room);
    EXPECT_EQ(d.save("setting.json")->at("lang"), c.lang_after);
    EXPECT_EQ(game::g().room_pre, game::rm_start);
    EXPECT_EQ(game::g().room_next_, c.room);
  }
}

TEST(Startup, LogoSoundAndLengthFollowTheSystemAndTheSoundSwitch) {
  struct Case {
    const char* os;
    int sound;
    bool logo_sound;
  };
  const Case cases[] = {{"linux", 1, true}, {"android", 1, true}, {"android", 0, false}, {"windows", 1, false}};
  int full_logo_frame = -1, windows_frame = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " sound " + std::to_string(c.sound));
    DataDir dir;
    Map m = fresh_setting(0);
    m["sound"] = c.sound;
    m["lang"] = "en";
    dir.write_map("setting.json", m);
    Driver d(game::install, dir.args({"--os", c.os}));
    ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, kLogoLimit));
    auto sounds = d.sounds_started();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "snd_logo"), c.logo_sound ? 1 : 0);
    const int entered = d.runner().trace().back()["frame"].get<int>();
    if (std::string(c.os) == "windows") windows_frame = entered;
    else full_logo_frame = entered;
  }
  // Windows starts the logo at frame 120.
  EXPECT_EQ(full_logo_frame - windows_frame, 120);
}

TEST(Startup, GameControlComesOneSecondAfterTheLogoAndStays) {
  Driver d(game::install, {"--system-lang", "en"});
  auto logo_ended = [&] { return d.analytics().size() == 2; };
  ASSERT_TRUE(d.until(logo_ended, kLogoLimit));
  EXPECT_EQ(d.analytics()[1]["category"], "inst_0.0.34+logo");
  EXPECT_EQ(d.analytics()[1]["values"], nlohmann::json::parse(R"(["end","1"])"));
  EXPECT_FALSE(eng::instance_exists<game::game_control>());

  int waited = 0;
  while (!eng::instance_exists<game::game_control>() && waited < 100) waited += d.frames(1);
  EXPECT_EQ(waited, eng::kFps);

  ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, 10));
  d.frames(30);
  EXPECT_EQ(eng::instance_count<game::game_control>(), 1);
  EXPECT_EQ(game::g().auto_puzzle, 1);
}

TEST(Startup, MenuCrossfadesInFromTheLogosLastFrame) {
  Driver d(game::install, {"--system-lang", "en"});
  ASSERT_TRUE(d.until([&] { return d.room() == game::rm_menu; }, kLogoLimit));
  // The logo room is white round the logo. The first frame of the crossfade
  // is still all logo room, the last one 90 % menu.
  d.frames(1);
  EXPECT_EQ(d.screen_pixel(5, 5), 0xFFFFFFFFu);
  d.frames(9);
  const uint32_t late = d.screen_pixel(5, 5);
  d.frames(1);
  const uint32_t menu = d.screen_pixel(5, 5);
  ASSERT_NE(menu, 0xFFFFFFFFu);
  for (int shift : {0, 8, 16}) {
    const double want = 0.1 * 255 + 0.9 * ((menu >> shift) & 0xFF);
    EXPECT_NEAR(static_cast<double>((late >> shift) & 0xFF), want, 4) << "channel at bit " << shift;
  }
}

TEST(Startup, SetSettingStoresTheSwitchesAndTheLanguage) {
  Driver d(game::install, {"--system-lang", "ru"});
  d.frames(1);
  game::Globals& s = game::g();
  s.sound = 0;
  s.music = 0;
  s.current_mod = "tr";
  s.setting["na"] = 4;  // a key the caller set just before
  game::set_setting();
  Map want = fresh_setting(1);
  want["na"] = 4;
  want["music"] = 0;
  want["sound"] = 0;
  want["lang"] = "tr";
  EXPECT_EQ(d.save("setting.json"), want);
}

}  // namespace
