// The logo room: settings files, run count, install type, logo, routing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <algorithm>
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
  // Starts the installed game on prepared data folders and checks what the logo room loads, saves,
  // logs and opens next. A test writes files through DataDir, passes the folder to a Driver with
  // --data-dir, steps frames, and reads the outcome from the driver, the globals or the folder
  // itself. One frame is enough for the settings files, while the routing tests run on until the
  // menu or the language choice opens. DataDir is declared before the drivers that use it, so the
  // folder is removed after they are destroyed.
  fs::path path;
  // Two random numbers in the name keep tests that run side by side out of each other's folders.
  DataDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("dino-startup-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  // The error_code form of remove_all doesn't throw on a filesystem error, which would end the
  // program if it left a destructor.
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // driver starts. Binary mode keeps newlines as given, which matters for the length and checksum
  // in the header.
  void write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path / file, std::ios::binary) << bytes;
  }
  // Adds the header that a readable save needs; write alone stores raw bytes and serves for the
  // damaged cases.
  void write_map(const std::string& file, const Map& m) const { write(file, eng::storage::encode_map(m)); }
  // Takes the list by value, so the caller's own arguments stay unchanged while the folder is
  // appended.
  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    more.push_back("--data-dir");
    more.push_back(path.string());
    return more;
  }
};

bool on_first_screen(const Driver& d) { return d.room() == game::rm_menu || d.room() == game::rm_langSel; }

// Logo (150 frames), one second, then the room change.
constexpr int kLogoLimit = 400;

// The settings a new player has after the given number of starts. The key order is part of the
// expectation, as keys() and the map comparison both look at it.
Map fresh_setting(int run) {
  return Map::parse(R"({"na":0,"rate":0,"last_na":0,"music":1,"sound":1,"lang":"XX","run":)" + std::to_string(run) +
                    R"(,"tutor_puzzle":0,"tutor_map_puzzle":0,"tutor_dino_puzzle":0,"tutor_gas":0,
      "tutor_action":0,"tutor_action_click":0,"tutor_wash":0,"tutor_cleaning_finds":0,
      "tutor_dino_revive":0,"tutor_stones_break":0})");
}

// Shared by several tests, so one that needs other flags changes a copy.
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
  // Compares the names alone first, so a missing or misplaced key shows up as a short list before
  // the full comparison fails.
  EXPECT_EQ(keys(*setting), keys(fresh_setting(1)));
  EXPECT_EQ(*setting, fresh_setting(1));
  auto metrica = d.save("metrica.json");
  ASSERT_TRUE(metrica);
  EXPECT_EQ(keys(*metrica), keys(kFreshMetrica));
  EXPECT_EQ(*metrica, kFreshMetrica);
  EXPECT_EQ(d.save("ver.json"), Map::parse(R"({"ver":"0.0.34"})"));

  auto events = d.analytics();
  ASSERT_EQ(events.size(), 1u);
  // The category joins the install type, the version and the place; the values hold the event and
  // the run count as text.
  EXPECT_EQ(events[0]["category"], "inst_0.0.34+logo");
  EXPECT_EQ(events[0]["values"], nlohmann::json::parse(R"(["start","1"])"));
}

TEST(Startup, EveryStartCountsTheRun) {
  DataDir dir;
  for (int run = 1; run <= 3; ++run) {
    // The driver is rebuilt in each pass while the folder stays, so the second start reads run 1
    // from the file and saves 2.
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
    EXPECT_EQ(d.save("setting.json")->at("run"), run);
    EXPECT_EQ(game::g().run_count, run);
    EXPECT_EQ(d.analytics().back()["values"][1], std::to_string(run));
  }
}

TEST(Startup, UnreadableSettingsFileStartsOverFromTheDefaults) {
  // Run 7, stage 5 and a chosen language differ from the defaults, so any value carried over from
  // the unreadable file would show. A start over gives run 1, where a successful load would give
  // 8.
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

// A payload framed as a map file, with its CRC-32 computed bit by bit (an
// ordered map of that many keys would take the test itself ages to build).
std::string framed(const std::string& payload) {
  // The usual reflected CRC-32: the register starts as all ones and is inverted at the end. The
  // factor 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
  // applied without a branch.
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : payload) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  // Eight hex digits and the terminating zero.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(~c));
  // The header holds the format name, the version, the payload's length in bytes and its checksum,
  // closed by a newline. A payload of 7 bytes gives "DINOSAVE 1 7 " followed by the eight digits.
  return "DINOSAVE 1 " + std::to_string(payload.size()) + " " + crc + "\n" + payload;
}

// The copies set aside in the data folder ("<file>.bad-<time>").
std::vector<fs::path> bad_copies(const fs::path& dir, const std::string& file) {
  std::vector<fs::path> out;
  // Searching backwards from position 0 can match just at the start, so this is a prefix test; the
  // live file itself lacks ".bad-" and is not listed.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(file + ".bad-", 0) == 0) out.push_back(e.path());
  return out;
}

// Binary again, so the bytes can be compared exactly with those written.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Startup, DamagedFilesAreKeptAsideLoggedAndReplacedByDefaults) {
  Map played = fresh_setting(7);
  played["na"] = 5;
  played["lang"] = "de";
  const std::string good = eng::storage::encode_map(played);
  // The header ends at this newline and the payload starts one past it. Counting back, the eight
  // checksum digits fill nl - 8 to nl - 1 and a space sits at nl - 9, so nl - 10 is the last digit
  // of the length.
  const size_t nl = good.find('\n');
  // Changes a single bit in a copy, leaving good intact for the other cases. In a length digit
  // this turns '3' into '7', for example.
  auto flip = [&](size_t at) {
    std::string b = good;
    b[at] ^= 0x04;
    return b;
  };
  // Built as text, {"k0":1,"k1":1,...}, with a comma before each key but the first. It is framed
  // with a correct length and checksum, so it can be turned down for its size and not as damaged.
  std::string many = "{";
  for (int i = 0; i < 200000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  many += "}";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // part of the logged line
  };
  // The version case cuts off the first 10 characters, which are "DINOSAVE 1", and puts a 7 in
  // place of the 1; the rest of the header and the payload stay valid.
  const Case cases[] = {
      {"one flipped payload byte", flip(nl + 10), "checksum"},
      {"one flipped header byte", flip(2), "magic"},
      {"flipped length digit", flip(nl - 10), ""},
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"one byte short", good.substr(0, good.size() - 1), "truncated"},
      {"empty", "", "empty"},
      {"trailing bytes", good + "\n", "trailing"},
      {"wrong version", "DINOSAVE 7" + good.substr(10), "version"},
      {"plain JSON", played.dump(), "header"},
      {"binary", std::string("\x00\x01\xff\xfe\x89PNG\r\n\x1a\n", 12), ""},
      {"header only", good.substr(0, nl + 1), "truncated"},
      {"200,000 keys", framed(many), "larger than any save"},
  };
  const char* files[] = {"setting.json", "metrica.json", "ver.json"};
  for (const char* file : files) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(file) + ": " + c.what);
      // A new folder for each pairing of file and damage, so the copy and the log lines found
      // below belong to this start.
      DataDir dir;
      dir.write(file, c.bytes);
      Driver d(game::install, dir.args({"--system-lang", "ru"}));
      d.frames(1);
      // The damaged bytes are kept, once, under the new name...
      auto copies = bad_copies(dir.path, file);
      // Must stop the test on failure, because copies[0] is read next.
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(read_all(copies[0]), c.bytes);
      // ... the crash log names the file, the reason and the copy ...
      const std::string log = read_all(dir.path / "crash.log");
      EXPECT_NE(log.find(std::string(file) + " unreadable ("), std::string::npos) << log;
      EXPECT_NE(log.find(c.reason), std::string::npos) << log;
      EXPECT_NE(log.find("kept as " + copies[0].filename().string()), std::string::npos) << log;
      // ... and the run goes on from the defaults.
      if (std::string(file) == "setting.json") EXPECT_EQ(d.save(file), fresh_setting(1));
      // Each file falls back to its own defaults: the flags are all 0 here, and the version file
      // below gets the current version.
      if (std::string(file) == "metrica.json") EXPECT_EQ(d.save(file), kFreshMetrica);
      if (std::string(file) == "ver.json") EXPECT_EQ(d.save(file), Map::parse(R"({"ver":"0.0.34"})"));
    }
  }
}

TEST(Startup, RepeatedDamageKeepsOnlyTheNewestFewCopies) {
  DataDir dir;
  for (int run = 0; run < 5; ++run) {
    // Overwrites the valid settings that the previous start saved after its own fallback, so each
    // of the five starts meets damage anew.
    dir.write("setting.json", "damaged " + std::to_string(run));
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
  }
  auto copies = bad_copies(dir.path, "setting.json");
  ASSERT_EQ(copies.size(), static_cast<size_t>(eng::storage::kKeepBadCopies));
  std::vector<std::string> kept;
  for (const auto& p : copies) kept.push_back(read_all(p));
  // Directory order is unspecified, so the contents are sorted; they end in the run number, which
  // puts them in the order of the starts. With runs 0 to 4, the copies from 0 and 1 must be gone.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"damaged 2", "damaged 3", "damaged 4"}));
}

TEST(Startup, LeftoverTemporariesOfKilledSavesAreRemoved) {
  DataDir dir;
  // A valid save beside the leftovers: the clean-up must not touch it, and run 3 becomes 4 below.
  dir.write_map("setting.json", fresh_setting(3));
  for (const char* name : {"setting.json.tmp-12345", "metrica.json.tmp-77", "ver.json.tmp-4242"}) dir.write(name, "half");
  Driver d(game::install, dir.args({"--system-lang", "ru"}));
  d.frames(1);
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  EXPECT_EQ(d.save("setting.json")->at("run"), 4);
}

TEST(Startup, StoredNumbersAreClampedToTheirMeaningfulRange) {
  struct Case {
    const char* key;
    Map stored, loaded;  // loaded: the value in the map the run uses and saves
  };
  // The run count is limited first and then counted up: 2147483647 becomes 1000000000 and is saved
  // as 1000000001, while -5 becomes 0 and then 1. Fractions are cut, so 4.7 loads as 4, and
  // switches and tutorial marks end up as 0 or 1.
  const Case cases[] = {
      {"run", 2147483647, 1000000001},  // counted up without overflow
      {"run", -5, 1},
      {"run", 1e300, 1000000001},
      {"na", 1e300, 10},
      {"na", -3, 0},
      {"na", 4.7, 4},
      {"last_na", 99, 10},
      {"music", 7, 1},
      {"sound", -1, 0},
      {"rate", 2, 1},
      {"tutor_gas", 3, 1},
      {"tutor_wash", -2, 0},
      {"lang", "de", "de"},          // texts are left alone
      {"custom", 1e300, 1e300},      // not one of ours: left as it is
      {"na", "5", "5"},              // the wrong kind reads as the default where read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
    DataDir dir;
    // Valid settings with one key replaced, so the case's value is the one thing out of the
    // ordinary in this file.
    Map m = fresh_setting(2);
    m[c.key] = c.stored;
    dir.write_map("setting.json", m);
    // The flags get the same treatment in every case: a huge value loads as 1 and a negative one
    // as 0.
    Map flags = kFreshMetrica;
    flags["first_auto"] = 1e300;
    flags["first_no_inet"] = -4;
    dir.write_map("metrica.json", flags);
    Driver d(game::install, dir.args({"--system-lang", "ru"}));
    d.frames(1);
    auto saved = d.save("setting.json");
    ASSERT_TRUE(saved);
    // For "run" the loaded value already includes this start's increment, and it is read from the
    // globals.
    if (std::string(c.key) != "run") EXPECT_EQ(saved->at(c.key), c.loaded);
    else EXPECT_EQ(game::g().run_count, c.loaded.get<int>());
    EXPECT_EQ(d.save("metrica.json")->at("first_auto"), 1);
    EXPECT_EQ(d.save("metrica.json")->at("first_no_inet"), 0);
    // Sound is on in the base map, so it is off just in the case that stored -1 for it.
    EXPECT_EQ(game::g().sound, std::string(c.key) == "sound" ? 0 : 1);
  }
}

TEST(Startup, LoadedSettingsMissingKeysReadAsDefaultsButAreNotAdded) {
  DataDir dir;
  // No run count either, so this start counts from 0 and writes 1.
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

// A stored version that sorts before "0.0.34" as text gives "reinst", an equal or later one
// "inst". So "0.0.9" counts as later, since '9' follows '3', and "0.0.100" as earlier, since '1'
// comes before '3'. A file without the "ver" key gives "reinst", no file at all "inst".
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
    // Without a stored text the folder stays empty, and the start itself creates the file with the
    // current version.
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
    // Waits for either of the two screens, so a wrong route fails at once in the room check and
    // not by running out of frames.
    ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, kLogoLimit));
    EXPECT_EQ(d.room(), c.room);
    // When the language choice opens, the stored text is still as it was: "XX" on a fresh folder,
    // "../x" where that was saved.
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
    // A stored language sends the start to the menu without depending on the system language,
    // which is not passed here.
    m["lang"] = "en";
    dir.write_map("setting.json", m);
    Driver d(game::install, dir.args({"--os", c.os}));
    ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, kLogoLimit));
    auto sounds = d.sounds_started();
    // Counted by name, because other sounds may have started by the time the first screen opens.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "snd_logo"), c.logo_sound ? 1 : 0);
    // The last trace record gives the frame taken as the entry into the first screen.
    const int entered = d.runner().trace().back()["frame"].get<int>();
    if (std::string(c.os) == "windows") windows_frame = entered;
    else full_logo_frame = entered;
  }
  // Windows starts the logo at frame 120.
  EXPECT_EQ(full_logo_frame - windows_frame, 120);
}

TEST(Startup, GameControlComesOneSecondAfterTheLogoAndStays) {
  Driver d(game::install, {"--system-lang", "en"});
  // The first event reports the start of the logo and the second its end, so two events mean that
  // it has played out.
  auto logo_ended = [&] { return d.analytics().size() == 2; };
  ASSERT_TRUE(d.until(logo_ended, kLogoLimit));
  EXPECT_EQ(d.analytics()[1]["category"], "inst_0.0.34+logo");
  EXPECT_EQ(d.analytics()[1]["values"], nlohmann::json::parse(R"(["end","1"])"));
  EXPECT_FALSE(eng::instance_exists<game::game_control>());

  // Counts the frames from the logo's end until the controller exists; kFps frames are one second.
  // The limit of 100 ends the loop if it never appears.
  int waited = 0;
  while (!eng::instance_exists<game::game_control>() && waited < 100) waited += d.frames(1);
  EXPECT_EQ(waited, eng::kFps);

  ASSERT_TRUE(d.until([&] { return on_first_screen(d); }, 10));
  d.frames(30);
  // Counted 30 frames after the first screen opened: the controller must have survived the room
  // change and must not have been created twice.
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
  // With the frame above this makes ten, the last of the crossfade; the single frame after it
  // shows the menu alone.
  d.frames(9);
  const uint32_t late = d.screen_pixel(5, 5);
  d.frames(1);
  const uint32_t menu = d.screen_pixel(5, 5);
  // The blend check needs a menu colour that differs from the logo room's white, or it would pass
  // without any crossfade.
  ASSERT_NE(menu, 0xFFFFFFFFu);
  // Goes through three of the pixel's four bytes. The expected value is a tenth white and nine
  // tenths menu: a menu channel of 100 gives 25.5 + 90 = 115.5, with a tolerance of 4 for
  // rounding.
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
  // Copies sound, music and current_mod into the settings map, the last under "lang", and saves
  // the whole map, so "na" set just above reaches the file too.
  game::set_setting();
  Map want = fresh_setting(1);
  want["na"] = 4;
  want["music"] = 0;
  want["sound"] = 0;
  want["lang"] = "tr";
  EXPECT_EQ(d.save("setting.json"), want);
}

}  // namespace
