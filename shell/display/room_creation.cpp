#include <string>

#include "engine/storage.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"

namespace game {

namespace {

// Sets a first-time flag of "metrica.json" and saves the file, only the
// first time.
void first_time(const std::string& key) {
  eng::storage::Map& m = g().metrica;
  if (!m.is_object()) m = eng::storage::Map::object();
  auto it = m.find(key);
  if (it != m.end() && it->is_number() && it->get<double>() != 0) return;
  m[key] = 1;
  eng::storage::map_save("metrica.json", m);
}

}  // namespace

void rm_start_create() { setup_view_start(); }

void rm_dino_puzzle_create() { setup_view(); }

void rm_langSel_create() {
  setup_view();
  first_time("first_enter_lang");
  send_event(analytics_category("language_menu"), {"enter", run_text()});
}

void rm_menu_create() {
  setup_view();
  first_time("first_enter_menu");
}

void rm_parental_create() {
  setup_view();
  first_time("first_enter_pc");
  send_event(analytics_category("parent_corner"), {"enter", run_text()});
}

}  // namespace game
