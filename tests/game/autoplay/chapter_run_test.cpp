// The chapter played by the bot: the game binary run headless with
// --autoplay from a fresh (or prepared) data folder, checked as a player
// would see it: the rooms entered in order, the progress and the tutorial
// flags saved where rooms and stages were finished, and the rooms' analytics
// events. The run ends at the first room that has no player for the bot yet
// (a room not built yet is no failure); a built room the bot cannot finish
// within its frame budget fails the run (exit code 1). On a first start in
// another language the language menu comes first; the bot pauses in the game
// rooms and continues, which must leave every room's outcome as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "engine/storage.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"
#include "tests/game/support/temp_dir.h"

namespace {

using namespace game;
using eng::storage::Map;

// The stage chains of the chapter.
const std::vector<int>& chain(int stage) {
  static const std::vector<int> map = {rm_map_puzzle, rm_stones_break, rm_cleaning_finds};
  static const std::vector<int> vehicle = {rm_puzzle, rm_gas, rm_action_lvl, rm_wash};
  static const std::vector<int> digger = {rm_puzzle, rm_gas, rm_action_click_lvl, rm_wash};
  static const std::vector<int> skeleton = {rm_dino_puzzle, rm_dino_revive, rm_action_lvl};
  static const std::vector<int> egg = {rm_egg_puzzle, rm_dino_puzzle, rm_dino_revive, rm_action_lvl};
  switch (stage) {
    case 0: case 5: return map;
    case 2: case 7: return digger;
    case 4: return skeleton;
    case 9: return egg;
    default: return vehicle;
  }
}

// What a finished room leaves behind: its tutorial flag saved as 1 (none for
// the language menu) and its level events (ids, or id prefixes ending in
// '_'). A room the bot learns to play gets its row here.
struct RoomCheck {
  const char* tutor_flag;
  std::vector<std::string> events;
};
const std::map<int, RoomCheck>& room_checks() {
  static const std::map<int, RoomCheck> checks = {
      {rm_cleaning_finds, {"tutor_cleaning_finds", {"1_enter", "2_start_brush", "3_finish_brush", "4_water_appeared", "5_start_water", "6_finish_water", "103_exit_success", "102_exit"}}},
      {rm_stones_break, {"tutor_stones_break", {"1_enter", "4_tap_action_0", "103_exit_success", "102_exit"}}},
      {rm_action_lvl, {"tutor_action", {"1_enter", "2_first_tap", "103_exit_success", "102_exit"}}},
      {rm_action_click_lvl, {"tutor_action_click", {"1_enter", "2_first_tap", "4_tap_action_1", "103_exit_success", "102_exit"}}},
      {rm_map_puzzle, {"tutor_map_puzzle", {"1_enter", "2_start_detail_", "5_success_detail_", "103_exit_success", "102_exit"}}},
      {rm_puzzle, {"tutor_puzzle", {"1_enter", "2_start_detail_", "5_success_detail_", "103_exit_success", "102_exit"}}},
      {rm_wash, {"tutor_wash", {"1_enter", "2_start_soap", "3_end_soap", "4_start_brush", "5_end_brush", "6_start_wash", "7_end_wash", "103_exit_success", "102_exit"}}},
      {rm_dino_puzzle, {"tutor_dino_puzzle", {"1_enter", "2_start_detail_", "5_success_detail_", "103_exit_success", "102_exit"}}},
      {rm_egg_puzzle, {"tutor_puzzle", {"1_enter", "2_start_detail_", "5_success_detail_", "6_egg_assembled", "egg_assembled"}}},
      {rm_dino_revive, {"tutor_dino_revive", {"1_enter", "2_stilus_appeared", "3_stilus_taken", "4_area_cleaned_3",
                                              "5_folding_screen_appeared", "8_folding_screen_successful",
                                              "9_dino_alive", "103_exit_success", "102_exit"}}},
      {rm_gas, {"tutor_gas", {"1_enter", "2_hose_insert", "0_hose_hint", "3_pump_tap_1", "3_pump_tap_4", "103_exit_success", "102_exit"}}},
      {rm_langSel, {nullptr, {}}},
  };
  return checks;
}

struct Case {
  const char* name;
  int progress;  // -1: a fresh data folder
  std::map<std::string, int> flags;  // tutorial flags of the prepared save
  std::string extra;                 // more runner flags
  int first_stage;                   // the stage the bot starts
  const char* system_lang = "en";
  // The language a fresh start ends up in ("": the run is not a fresh start
  // in another language).
  const char* lang = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"FreshInstall", -1, {}, "", 0},
    {"VehicleStage", 1, {}, "", 1},
    {"SecondVehicleVisit", 2, {{"tutor_puzzle", 1}, {"tutor_action_click", 1}}, "", 2},
    {"SkeletonStage", 4, {}, "", 4},
    {"SecondMapVisit", 5, {{"tutor_map_puzzle", 1}, {"tutor_stones_break", 1}}, "", 5},
    {"EggStage", 9, {}, "", 9},
    {"ReplayOfAStage", 6, {{"tutor_action", 1}}, "--autoplay-stages 3-3", 3},
    {"SecondFuelVisit", 6, {{"tutor_puzzle", 1}, {"tutor_gas", 1}}, "--autoplay-stages 6-6", 6},
    // A first start in German: the pack downloads by itself, the game goes on
    // in German.
    {"FreshInstallInGerman", -1, {}, "--autoplay-stages 0-0", 0, "de", "de"},
    // Offline: the "start_lang" dialog's English button.
    {"FreshInstallOfflineInRussian", -1, {}, "--net off --autoplay-stages 0-0", 0, "ru", "en"},
    // A language the game has no pack for: English.
    {"FreshInstallInSwahili", -1, {}, "--autoplay-stages 0-0", 0, "sw", "en"},
};

// GAME_SHORT_RUNS=1: the sanitizer pass of scripts/test.
bool short_runs() {
  const char* v = std::getenv("GAME_SHORT_RUNS");
  return v && std::string(v) == "1";
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path);
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

class ChapterRun : public ::testing::TestWithParam<Case> {};

TEST_P(ChapterRun, PlaysToTheFirstRoomWithoutAController) {
  const Case& c = GetParam();
  test_support::TempDir dir("chapter-run");
  const std::string data = (dir.dir() / "data").string();
  std::filesystem::create_directories(data);
  if (c.progress >= 0) {
    Map s = setting_defaults();
    s["na"] = c.progress;
    s["lang"] = "en";
    for (const auto& [k, v] : c.flags) s[k] = v;
    std::ofstream(std::filesystem::path(data) / "setting.json", std::ios::binary) << eng::storage::encode_map(s);
  }
  const std::string trace = (dir.dir() / "trace.jsonl").string(), out = (dir.dir() / "out.txt").string();
  // Short runs (the sanitizer pass, where every frame costs several times
  // as much) play only the first stage of a case.
  std::string stages = c.extra;
  if (short_runs() && stages.find("--autoplay-stages") == std::string::npos)
    stages += " --autoplay-stages " + std::to_string(c.first_stage) + "-" + std::to_string(c.first_stage);
  const bool limited = stages.find("--autoplay-stages") != std::string::npos;
  const std::string cmd = std::string(TEST_BINARY_DIR) + "/game --headless --autoplay --seed 1 --window 320x180" +
                          " --system-lang " + c.system_lang + " --data-dir " + data + " --trace " + trace + " " +
                          stages + " > " + out + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ostringstream log;
  for (const auto& l : lines_of(out))
    if (l.rfind("autoplay: ", 0) == 0) log << l << "\n";
  ASSERT_TRUE(WIFEXITED(status)) << log.str();
  ASSERT_EQ(WEXITSTATUS(status), 0) << log.str();

  // Which rooms have a player, from the game's own room table.
  std::set<int> played;
  std::map<int, std::string> names;
  for (const RoomSpec& r : all_rooms()) {
    names[r.id] = r.name;
    if (r.player) played.insert(r.id);
  }
  auto room_name_of = [&](int room) { return names.count(room) ? names[room] : std::to_string(room); };

  // The rooms the game should go through, from the logo on, and the stage
  // each belongs to.
  std::vector<std::pair<int, int>> expected = {{rm_start, -1}};
  if (*c.lang) expected.push_back({rm_langSel, -1});
  expected.push_back({rm_menu, -1});
  for (int stage = c.first_stage; stage <= 9; ++stage)
    for (int room : chain(stage)) expected.push_back({room, stage});
  expected.push_back({rm_menu, -1});

  // The rooms entered; a pause and the return to the paused room are no
  // rooms of the chain.
  std::vector<int> entered;
  int pauses = 0;
  for (const auto& l : lines_of(trace)) {
    auto j = nlohmann::json::parse(l, nullptr, false);
    if (!j.contains("room")) continue;
    const int room = j["room"].get<int>();
    if (room == rm_pause) {
      ++pauses;
      continue;
    }
    if (!entered.empty() && entered.back() == room && pauses > 0) continue;  // back from the pause
    entered.push_back(room);
  }
  ASSERT_FALSE(entered.empty());
  ASSERT_LE(entered.size(), expected.size()) << log.str();
  for (size_t i = 0; i < entered.size(); ++i)
    ASSERT_EQ(entered[i], expected[i].first) << "room " << i << " entered\n" << log.str();
  const int last_room = entered.back();
  const std::string last_line = log.str().substr(log.str().rfind("autoplay: "));
  if (played.count(last_room)) {
    if (limited && last_line.rfind("autoplay: stages ", 0) == 0)
      EXPECT_NE(last_line.find(" played"), std::string::npos) << log.str();
    else
      EXPECT_EQ(last_line, "autoplay: chapter played\n") << log.str();
  } else {
    EXPECT_NE(last_line.find("stopping in " + room_name_of(last_room) + " (stage "), std::string::npos)
        << log.str();
    EXPECT_NE(last_line.find("no controller yet"), std::string::npos) << log.str();
  }

  // Every room entered and left was finished: its flag and its events.
  auto bytes = eng::storage::read_file(std::filesystem::path(data) / "setting.json");
  ASSERT_TRUE(bytes);
  auto setting = eng::storage::decode_map(*bytes);
  ASSERT_TRUE(setting);
  std::vector<nlohmann::json> events;
  for (const auto& l : lines_of(data + "/analytics.jsonl")) events.push_back(nlohmann::json::parse(l, nullptr, false));
  auto has_event = [&](const std::string& id) {
    for (const auto& e : events) {
      const auto& v = e["values"];
      if (!v.is_array()) continue;
      for (const auto& x : v)
        if (x.is_string()) {
          const std::string s = x.get<std::string>();
          if (s == id || (id.back() == '_' && s.rfind(id, 0) == 0 && s.size() > id.size())) return true;
        }
    }
    return false;
  };
  EXPECT_TRUE(has_event(c.progress > c.first_stage ? "action_1" : "action_0"));
  int last_finished_stage = c.first_stage - 1;
  bool finished_game_room = false;
  for (size_t i = 1; i + 1 < entered.size(); ++i) {
    const int room = entered[i];
    const int stage = expected[i].second;
    if (room == rm_menu) continue;
    SCOPED_TRACE(room_name_of(room) + " of stage " + std::to_string(stage));
    auto check = room_checks().find(room);
    ASSERT_NE(check, room_checks().end()) << "a finished room needs its row in room_checks()";
    if (check->second.tutor_flag) EXPECT_EQ((*setting)[check->second.tutor_flag], 1);
    for (const auto& id : check->second.events) EXPECT_TRUE(has_event(id)) << id;
    if (expected[i + 1].second != stage) last_finished_stage = stage;
    if (stage >= 0) finished_game_room = true;
  }
  if (last_finished_stage >= c.first_stage)
    EXPECT_GE((*setting)["na"].get<double>(), last_finished_stage + 1);

  // The bot paused and continued, never left a round through the pause.
  if (finished_game_room) {
    EXPECT_GE(pauses, 1);
    EXPECT_TRUE(has_event("100_pause_enter"));
    EXPECT_TRUE(has_event("100_pause_continue"));
  }
  EXPECT_FALSE(has_event("100_pause_replay"));
  EXPECT_FALSE(has_event("100_pause_to_main_menu"));

  // A fresh start in another language plays on in the language chosen.
  if (*c.lang) {
    EXPECT_EQ((*setting)["lang"], c.lang);
    std::string voice_dir;
    for (const auto& l : lines_of(trace)) {
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (!j.contains("sound") || !j["sound"].is_string()) continue;
      const std::string name = j["sound"].get<std::string>();
      if (name.rfind("sound/", 0) == 0 && name.find("/hello") != std::string::npos) voice_dir = name;
    }
    if (std::string(c.lang) != "en") EXPECT_NE(voice_dir.find(std::string("sound/") + c.lang + "/"), std::string::npos) << voice_dir;
  }
}

INSTANTIATE_TEST_SUITE_P(Autoplay, ChapterRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
