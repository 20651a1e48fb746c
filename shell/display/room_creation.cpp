/*
 * Runs as rooms are created, fitting the view first in each. The language, menu and parental rooms
 * then set a first-entry flag. The language and parental rooms also send an enter event.
 */
#include <string>

#include "engine/storage.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/startup/settings.h"

namespace game {

// Unlike the others, keeps a portrait window portrait.
void rm_start_create() { setup_view_start(); }

void rm_dino_puzzle_create() { setup_view(); }

void rm_langSel_create() {
  setup_view();
  set_metrica_flag("first_enter_lang");
  send_event(analytics_category("language_menu"), {"enter", run_text()});
}

void rm_menu_create() {
  setup_view();
  set_metrica_flag("first_enter_menu");
}

void rm_parental_create() {
  setup_view();
  set_metrica_flag("first_enter_pc");
  send_event(analytics_category("parent_corner"), {"enter", run_text()});
}

}  // namespace game
