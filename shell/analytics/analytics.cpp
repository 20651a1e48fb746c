/*
 * Builds analytics events as JSON objects, a category plus an ordered values array, and passes
 * each one to the platform layer. The level helpers read stage, chapter, run count and running
 * room at the moment of the call. A level event therefore has to be sent before those move on.
 */
#include "shell/analytics/analytics.h"

#include "engine/core.h"
#include "engine/platform.h"
#include "shell/core/globals.h"
#include "shell/rooms/room_table.h"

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

void level_event(const LevelEvent& e) {
  nlohmann::json event = {{"category", level_category()}, {"values", nlohmann::json::array()}};
  nlohmann::json& v = event["values"];
  v.push_back(get_metric_name(e.room == eng::kNone ? eng::room_current() : e.room));
  v.push_back(e.id);
  if (e.detail) v.push_back(*e.detail);
  v.push_back(run_text());
  if (e.after_run) v.push_back(*e.after_run);
  eng::platform::analytics_write(event);
}

void level_event(const std::string& id) { level_event(LevelEvent{.id = id}); }

void level_event(const std::string& id, const std::string& detail) {
  level_event(LevelEvent{.id = id, .detail = detail});
}

std::string get_metric_name(int room) {
  const RoomSpec* r = room_spec(room);
  // The name is looked up by the current stage, so one room can report different names in
  // different stages.
  if (r && !r->metric.empty()) return r->metric.at(g().cur_stage);
  // Any other room: the name of the room running now.
  const int current = eng::room_current();
  return current == eng::kNone ? std::string() : eng::room_name(current);
}

std::string get_level_num() {
  if (g().cur_chapter != 0) {
    eng::platform::log_line("WRONG CHAPTER, CHECK ERROR");
    return "";
  }
  // Stage 4 is still sent as "level_1" and stage 5 as "level_2"; outside chapter 0 the category
  // just ends in "level_".
  return g().cur_stage <= 4 ? "1" : "2";
}

}  // namespace game
