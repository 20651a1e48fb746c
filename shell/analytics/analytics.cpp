#include "shell/analytics/analytics.h"

#include "engine/core.h"
#include "engine/platform.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"

namespace game {

void send_event(const std::string& category, std::initializer_list<nlohmann::json> values) {
  nlohmann::json event = {{"category", category}, {"values", nlohmann::json::array()}};
  for (const nlohmann::json& v : values) event["values"].push_back(v);
  eng::platform::analytics_write(event);
}

std::string analytics_category(const std::string& screen) {
  return g().instal_type + "_" + kVersion + "+" + screen;
}

std::string level_category() { return analytics_category("level_" + get_level_num()); }

std::string run_text() { return std::to_string(g().run_count); }

void level_event(const std::string& id) {
  send_event(level_category(), {get_metric_name(eng::room_current()), id, run_text()});
}

void level_event(const std::string& id, const std::string& detail) {
  send_event(level_category(), {get_metric_name(eng::room_current()), id, detail, run_text()});
}

std::string get_metric_name(int room) {
  switch (room) {
    case rm_puzzle: return "puzzle_car";
    case rm_gas: return "fuel_station";
    case rm_wash: return "car_wash";
    case rm_action_click_lvl:
    case rm_action_lvl: return (g().cur_stage == 4 || g().cur_stage == 9) ? "facts" : "excavation";
    case rm_map_puzzle: return "puzzle_map";
    case rm_dino_puzzle: return "puzzle_dino";
    case rm_egg_puzzle: return "puzzle_egg";
    case rm_cleaning_finds: return "bone_cleaning";
    case rm_stones_break: return "excavation";
    case rm_dino_revive: return "reviving_dino";
    case rm_langSel: return "language_menu";
    case rm_start: return "logo";
    case rm_menu: return "main_menu";
    case rm_parental: return "parent_corner";
    default: {
      // Any other room: the name of the room running now.
      int current = eng::room_current();
      return current == eng::kNone ? std::string() : eng::room_name(current);
    }
  }
}

std::string get_level_num() {
  if (g().cur_chapter != 0) {
    eng::platform::log_line("WRONG CHAPTER, CHECK ERROR");
    return "";
  }
  return g().cur_stage <= 4 ? "1" : "2";
}

}  // namespace game
