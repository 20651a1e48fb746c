// Analytics events: the category, room names and levels.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace game {

// One analytics event: the category, then the values (texts or numbers) in
// the order the call site gives them.
void send_event(const std::string& category, std::initializer_list<nlohmann::json> values);

// instal_type + "_" + version + "+" + screen.
std::string analytics_category(const std::string& screen);
// The category of a level event: screen "level_" + get_level_num().
std::string level_category();
// run_count as text.
std::string run_text();

// A level event: (level category, the room's analytics name, id[, detail],
// run count[, value after the run count]).
struct LevelEvent {
  std::string id;
  // Whose analytics name the event carries: the room running now unless
  // given (the pause names the paused room).
  int room = eng::kNone;
  std::optional<std::string> detail;      // before the run count
  std::optional<nlohmann::json> after_run;  // a count after the run count, as text or number
};
void level_event(const LevelEvent& e);
// Short forms for the room running now.
void level_event(const std::string& id);
void level_event(const std::string& id, const std::string& detail);

std::string get_metric_name(int room);
std::string get_level_num();

}  // namespace game
