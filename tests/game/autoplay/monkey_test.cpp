// The monkey: for every room the bot can play, the bot plays the game from
// the menu into that room and hands it to the monkey (seeded random taps,
// drags with one to five fingers, bursts, back keys, developer keys), at
// several window sizes. A crash or a sanitizer report ends the test program;
// a room that stops taking touches (nothing pressed for a long stretch while
// touchables are on screen and no dialog, wipe or transition holds input)
// fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/runner.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "shell/autoplay/autoplay.h"
#include "shell/autoplay/monkey.h"
#include "shell/display/display.h"
#include "shell/input/mtObj.h"
#include "shell/input/obj_mtPool.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"
#include "shell/ui/obj_dlg.h"
#include "tests/game/support/temp_dir.h"

namespace {

using namespace game;

// How the bot gets into a room: the stage (the progress of the prepared
// save) whose chain holds it; the language menu comes first on a fresh
// install of a device that does not speak English.
struct Reach {
  int stage;
  bool fresh_foreign = false;
};
const std::map<int, Reach>& reach() {
  static const std::map<int, Reach> r = {
      {rm_menu, {0}},          {rm_map_puzzle, {0}},       {rm_stones_break, {0}}, {rm_cleaning_finds, {0}},
      {rm_puzzle, {1}},        {rm_gas, {1}},              {rm_action_lvl, {4}},   {rm_wash, {1}},
      {rm_action_click_lvl, {2}}, {rm_dino_puzzle, {4}},   {rm_dino_revive, {4}},  {rm_egg_puzzle, {9}},
      {rm_langSel, {0, true}},
  };
  return r;
}

struct Size {
  int w, h;
  const char* os;
  int frames;  // monkey frames at this size, shared among the rooms
  uint64_t seed;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

// 100,800 frames in all; most of them where drawing costs least, since a
// large window costs tens of milliseconds a frame on a software renderer.
const Size kSizes[] = {
    {1280, 720, "android", 800, 100}, {800, 1280, "android", 800, 200}, {2560, 1080, "windows", 800, 300},
    {1, 1, "windows", 49200, 400},    {1, 1, "android", 49200, 500},
};

constexpr int kPlayW = 320, kPlayH = 180;  // the window the bot plays its way in at
// GAME_SHORT_RUNS=1 (the sanitizer pass of scripts/test, where a frame costs
// several times as much): a tenth of the frames at every size.
bool short_runs() {
  const char* v = std::getenv("GAME_SHORT_RUNS");
  return v && std::string(v) == "1";
}
int frames_at(const Size& s) { return short_runs() ? s.frames / 10 : s.frames; }

constexpr int kReachFrames = 20000;   // the bot's way into the room
constexpr int kStuckFrames = 30 * 60;  // no press for 30 s with touchables on screen
constexpr int kAwayFrames = 300;       // in a room not built yet: start over

class MonkeyRun : public ::testing::TestWithParam<Size> {};

TEST_P(MonkeyRun, EveryRoomTheBotPlaysTakesRandomInput) {
  const Size& size = GetParam();
  std::set<int> played;
  std::map<int, std::string> names;
  std::vector<int> targets;
  for (const RoomSpec& r : all_rooms()) {
    names[r.id] = r.name;
    if (!r.player) continue;
    played.insert(r.id);
    if (r.id != rm_start) targets.push_back(r.id);
  }
  ASSERT_FALSE(targets.empty());
  const int per_room = (frames_at(size) + static_cast<int>(targets.size()) - 1) / static_cast<int>(targets.size());
  int total = 0;
  std::set<std::string> reached;
  std::vector<uint64_t> seeds;

  for (size_t i = 0; i < targets.size(); ++i) {
    const int target = targets[i];
    SCOPED_TRACE(names[target]);
    auto how = reach().find(target);
    ASSERT_NE(how, reach().end()) << "say in reach() how the bot gets into " << names[target];
    int done = 0;
    for (int restart = 0; done < per_room; ++restart) {
      const uint64_t seed = size.seed + i * 10 + static_cast<uint64_t>(restart);
      seeds.push_back(seed);
      test_support::TempDir data("monkey");
      if (!how->second.fresh_foreign) {
        eng::storage::Map s = setting_defaults();
        s["na"] = how->second.stage;
        s["lang"] = "en";
        std::ofstream(data.dir() / "setting.json", std::ios::binary) << eng::storage::encode_map(s);
      }
      // The bot plays its way in at a small window (drawing a large one
      // costs tens of milliseconds a frame on a software renderer, and a
      // 1 x 1 window cannot be played through by touch); then the window
      // takes the size under test, as a resize would, and the room refits
      // its view before the monkey takes over.
      const std::string window = std::to_string(kPlayW) + "x" + std::to_string(kPlayH);
      std::vector<std::string> args = {
          "--data-dir", data.path(), "--window", window, "--os", size.os,
          "--seed", std::to_string(seed), "--system-lang", how->second.fresh_foreign ? "ru" : "en",
          "--autoplay-stages", std::to_string(how->second.stage) + "-9"};
      // A first start offline: the language menu waits for the child.
      if (how->second.fresh_foreign) args.insert(args.end(), {"--net", "off"});
      eng::testing::Driver drv(game::install, args);
      ASSERT_TRUE(drv.ok());
      ASSERT_TRUE(drv.until([&] { return drv.room() == target && !autoplay::input_held(); }, kReachFrames))
          << "the bot did not get into the room";
      eng::gfx::window_resize(size.w, size.h);
      eng::input::set_window_size(size.w, size.h);
      setup_view();
      autoplay::stop();
      autoplay::Monkey monkey(seed * 7919 + 1);
      eng::set_input_source([&] { monkey.frame(); });

      uint64_t presses = presses_delivered();
      int idle = 0, away = 0;
      while (done < per_room) {
        if (drv.frames(1) == 0) break;  // the monkey said yes to "exit"
        ++done;
        ++total;
        const int room = drv.room();
        reached.insert(names[room]);
        // Stuck: touchables on screen, nothing holding input, and not one
        // of the monkey's touches pressed anything for a long stretch.
        bool touchables = false;
        for (const mtObj* t : eng::instances<mtObj>())
          if (t->mt_enable && t->visible) touchables = true;
        const bool open = touchables && !autoplay::input_held() && !eng::instance_exists<obj_dlg>();
        if (!open || presses_delivered() != presses) {
          presses = presses_delivered();
          idle = 0;
        } else if (++idle > kStuckFrames) {
          FAIL() << names[room] << " took no press for " << kStuckFrames << " frames (seed " << seed << ")";
        }
        // A room not built yet (no player, nothing to touch): start over.
        away = played.count(room) || touchables || autoplay::input_held() ? 0 : away + 1;
        if (away > kAwayFrames) break;
      }
      eng::set_input_source({});
    }
  }
  std::string rooms;
  for (const auto& r : reached) rooms += (rooms.empty() ? "" : " ") + r;
  std::printf("monkey %dx%d (%s): %d frames, seeds %llu-%llu (%zu runs), rooms reached: %s\n", size.w, size.h,
              size.os, total, static_cast<unsigned long long>(seeds.front()),
              static_cast<unsigned long long>(seeds.back()), seeds.size(), rooms.c_str());
  EXPECT_GE(total, frames_at(size));
}

INSTANTIATE_TEST_SUITE_P(Autoplay, MonkeyRun, ::testing::ValuesIn(kSizes), [](const auto& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" + info.param.os;
});

}  // namespace
