#include "shell/sound/obj_fsnd.h"

#include <cctype>

#include "engine/audio.h"
#include "engine/platform.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/rooms.h"

namespace game {

namespace {

constexpr int kStallSteps = 10;

// Only "XX" and two lowercase letters are language folders; anything else
// goes straight to English.
bool language_folder(const std::string& code) {
  if (code == "XX") return true;
  return code.size() == 2 && std::islower(static_cast<unsigned char>(code[0])) &&
         std::islower(static_cast<unsigned char>(code[1]));
}

std::string extension_of(const std::string& file) {
  auto slash = file.find_last_of('/');
  auto dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return file.substr(dot);
}

}  // namespace

obj_fsnd::obj_fsnd() {
  persistent = true;
  visible = false;
}

void obj_fsnd::on_user(int n) {
  if (n == 0) start();
}

void obj_fsnd::start() {
  const std::string ext = extension_of(name);
  const std::string file = ext.empty() ? name + ".ogg" : name;
  const std::string& lang = g().current_mod;

  f_name = language_folder(lang) ? "sound/" + lang + "/" + file : std::string();
  if (f_name.empty() || !eng::audio::asset_exists(f_name)) {
    f_name = "sound/en/" + file;
    if (!eng::audio::asset_exists(f_name)) {
      dlog("voice " + name, "ext '" + ext + "'", "no file in sound/" + lang + "/ or sound/en/");
      callback();
      destroy();
      return;
    }
  }
  // The file that really plays, after the English fallback.
  dlog("voice " + name, "ext '" + ext + "'", "file " + f_name);

  sound = eng::audio::play_stream(f_name, false, 10);
  eng::audio::set_gain(sound, g().sound ? 1.0 : 0.0, 0);
  is_set = 1;
}

void obj_fsnd::on_room_start() {
  // A line the held room started after the pause had paused all audio (a
  // hint alarm or a release in the opening frame) waits with the others.
  if (eng::room_current() == rm_pause && sound) eng::audio::pause(sound);
}

void obj_fsnd::on_step() {
  if (!is_set) return;
  // The line waits with its room while the pause is open: neither the stall
  // count nor the start count-down runs, so a line the pause caught before
  // its first sample is not given up there, and it calls back to its room
  // once play continues.
  if (eng::room_current() == rm_pause) return;
  const double p = eng::audio::position(sound);

  if (p == pre_pos) {
    if (++kill >= kStallSteps) {
      dlog("KIlll true");
      finish();
      return;
    }
  } else {
    pre_pos = p;
    kill = 0;
  }

  if (p > 0) {
    is_playing = 1;
  } else if (is_playing) {
    finish();  // the line is over
  } else if (--z_cnt < 0) {
    finish();  // it never started
  }
}

void obj_fsnd::on_room_end() {
  // Only the pause keeps a line going; any other room change drops it
  // without its callback.
  if (g().room_next_ != rm_pause) destroy();
}

void obj_fsnd::on_destroy() {
  if (sound) eng::audio::stop(sound);
  sound = 0;
  is_set = 0;
}

void obj_fsnd::finish() {
  destroy();
  callback();
}

void obj_fsnd::callback() {
  eng::Handle target = cb_obj;
  cb_obj = {};  // at most once
  if (eng::Instance* inst = eng::resolve(target)) inst->user_event(cb_ev);
}

}  // namespace game
