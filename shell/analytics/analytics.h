// Analytics events: the category, room names and levels.
#pragma once

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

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

// A level event of the room running now: (level category, the room's
// analytics name, id[, detail], run count).
void level_event(const std::string& id);
void level_event(const std::string& id, const std::string& detail);

std::string get_metric_name(int room);
std::string get_level_num();

}  // namespace game
