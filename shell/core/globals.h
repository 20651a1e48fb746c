// The game's shared state: the globals set at start-up and read across the
// shell and the mini-games, grouped by their owning modules. One instance for
// the whole run (`g`), reset only by tests and by the start of a run.
#pragma once

#include <string>

#include "shell/display/display.h"
#include "shell/navigation/navigation.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"
#include "shell/startup/settings.h"
#include "shell/texts/text_sprites.h"

namespace game {

// Each group is declared by the module that owns it; the rest is set at
// start-up and shared by several modules.
struct Globals : ViewState, StageState, NavigationState, SettingsState, TextState, SoundState {
  int ad = 1;  // ads flag
  int help_destr = 0;   // the child acted since the last hint alarm
  int help_timer = 8;   // seconds of idle time before a hint
  int hello = 0;        // greeting flag
  std::string project_directory;
  int coming_soon = 0;
  int auto_puzzle = 0;  // puzzle pieces snap while held (set by game_control)
  // Banner keep-out box (set by game_control).
  double banner_x_end = 1024, banner_y_end = 575;
};

Globals& g();
// Fresh globals (a new run, or a test).
void reset_globals();

// The version of this build, part of every analytics category.
inline constexpr const char* kVersion = "0.0.34";

}  // namespace game
