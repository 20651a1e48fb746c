// The game's shared state: the globals set at start-up and read across the
// shell and the mini-games. One instance for the whole run (`g`), reset only
// by tests and by the start of a run.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage.h"
#include "engine/types.h"

namespace game {

struct Globals {
  // ---- set by startupset / get_setting ---------------------------------
  std::deque<std::string> queue_sfx;  // sound names of the action scenes
  int ad = 1;                         // ads flag
  int room_next_ = eng::kNone;        // room being entered by the last change
  int room_pre = eng::kNone;          // room left by the last change
  int cur_stage = 0;
  int help_destr = 0;
  int hello = 0;  // greeting flag
  int cur_chapter = 0;
  std::string project_directory;
  int help_timer = 8;  // seconds of idle time before a hint

  eng::storage::Map setting;  // "setting.json"
  eng::storage::Map metrica;  // "metrica.json"
  int auto_lang = 0;
  int music = 1;
  int sound = 1;
  std::string current_mod = "XX";  // language code
  int run_count = 0;
  std::string instal_type = "inst";
  int coming_soon = 0;
  int auto_puzzle = 0;  // puzzle pieces snap while held (set by game_control)

  // ---- view state (display fitting) ---------------------------------------
  double ref_width = 1024, ref_height = 575;
  double max_width = 1440, max_height = 800;
  double game_width = 1024, game_height = 575;
  double view_x = 0, view_y = 0;
  double view_x_end = 1024, view_y_end = 575;
  double display_w = 1024, display_h = 575;

  // ---- banner keep-out box ------------------------------------------------------
  double banner_x_end = 1024, banner_y_end = 575;

  // ---- sprite cache -----------------------------------------------------------------
  // One "global variable" per cache name.
  std::map<std::string, eng::SpriteId> sprites;
  std::deque<eng::SpriteId> load_res;
  std::deque<std::string> load_res_name;

  // ---- texts --------------------------------------------------------------------------
  std::vector<eng::SpriteId> spr_text;

  // ---- sound session (shell/sound) ------------------------------------------------
  // None until the first ss_start; then the sounds started through snd,
  // oldest first.
  std::optional<std::deque<uint64_t>> sound_session;
};

Globals& g();
// Fresh globals (a new run, or a test).
void reset_globals();

// The version of this build, part of every analytics category.
inline constexpr const char* kVersion = "0.0.34";

}  // namespace game
