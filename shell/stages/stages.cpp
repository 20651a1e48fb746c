/*
 * Steps the game on from a finished stage and answers which vehicle, dinosaur and puzzle position
 * belong to the current one. The round-end wipe passes cur_stage + 1 to set_next_lvl, which stores
 * the progress, updates cur_stage and then asks for the room change. The lookups read cur_chapter
 * and cur_stage from g(), so they describe the new stage as soon as that step is made.
 */
#include "shell/stages/stages.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/platform.h"
#include "engine/storage.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"

namespace game {

namespace {

// A new stage also needs its entry in kVehicles: a shorter list still compiles, but leaves a null
// pointer that get_name_ts would turn into a string.
constexpr int kStages = 11;

// Vehicle of each stage of chapter 0; "" where the stage has none.
constexpr std::array<const char*, kStages> kVehicles = {
    "g1_yellow_truck", "g1_yellow_truck", "g2_red_jeep", "g3_crane", "", "",
    "g4_mini_jeep",    "g5_long_jeep",    "g6_pickup",   "",         ""};

int first_room_of(int stage) {
  switch (stage) {
    case 4: return rm_dino_puzzle;
    case 5: return rm_map_puzzle;
    case 9: return rm_egg_puzzle;
    case 10: return rm_menu;
    default: return rm_puzzle;
  }
}

}  // namespace

std::string name_digits(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::string get_name_chapter(int chapter) { return chapter == 0 ? "na" : ""; }

int get_stages_cnt(int chapter) { return chapter == 0 ? kStages : 0; }

int get_progress(int chapter) {
  if (chapter != 0) return 0;
  return static_cast<int>(setting_num(get_name_chapter(chapter)));
}

void set_progress(int chapter, int lvl) {
  if (lvl <= get_progress(chapter)) return;
  const std::string key = get_name_chapter(g().cur_chapter);
  save_setting({{key.c_str(), lvl}});
}

void set_next_lvl(int lvl) {
  Globals& st = g();
  set_progress(st.cur_chapter, lvl);
  eng::platform::log_line("!cur_chapter lvl = " + std::to_string(st.cur_chapter));
  eng::platform::log_line("!set_next_lvl lvl = " + std::to_string(lvl));
  // Finishing stage 9 gives 10, which is not above 11 - 1, so cur_stage becomes 10 and its first
  // room is the menu. Finishing stage 10 gives 11 and leaves cur_stage at 10.
  if (lvl > get_stages_cnt(st.cur_chapter) - 1) {
    eng::platform::log_line("!Chapter completed!");
    room_goto_ext(rm_menu, kSwapFade, true);
    return;
  }
  st.cur_stage = lvl;
  room_goto_ext(first_room_of(lvl), kSwapFade, true);
}

std::string get_name_ts() {
  const int s = g().cur_stage;
  // The range check must precede the cast below, which would turn -1 into a huge index.
  if (g().cur_chapter != 0 || s < 0 || s >= kStages) return "";
  return kVehicles[static_cast<size_t>(s)];
}

std::string get_name_dino() {
  const int s = g().cur_stage;
  if (g().cur_chapter != 0 || s < 0 || s > 9) return "";
  return s <= 4 ? "trex" : "tric";
}

std::optional<std::array<double, 2>> get_dino_puzzle_pos() {
  if (g().cur_chapter != 0) return std::nullopt;
  switch (g().cur_stage) {
    case 4: return std::array<double, 2>{469, 296};
    case 9: return std::array<double, 2>{495, 266};
    default: return std::array<double, 2>{400, 300};
  }
}

eng::SpriteId get_garage_anim(const std::string& name) {
  return loadSprite("garage/" + name + ".json", "spr_garage_ts");
}

}  // namespace game
