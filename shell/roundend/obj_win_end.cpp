#include "shell/roundend/obj_win_end.h"

#include "engine/platform.h"
#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "shell/ads/mediation.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/pause/obj_pause.h"
#include "shell/rooms.h"
#include "shell/stages/stages.h"

namespace game {

obj_win_end::obj_win_end() {
  persistent = true;  // plays on over the next room
  depth = kDepth;
}

void obj_win_end::on_create() {
  depth = kDepth;
  // Loaded by hand rather than through the sprite cache: the cache is
  // emptied at the room change this wipe starts, and the wipe lives on.
  std::string error;
  eng::SpriteId s = eng::skel::load(kAnimationFile, &error);
  if (eng::gfx::sprite_exists(s)) {
    eng::gfx::sprite_set_origin(s, eng::gfx::sprite_width(s) / 2.0, eng::gfx::sprite_height(s) / 2.0);
    sprite_index = s;
    image_speed = 1;
  } else {
    eng::platform::warn_line("win_end: no animation " + std::string(kAnimationFile) + " " + error);
  }
  ps = 0;
  e_snd = snd("snd_wipe");
  // No pausing while the wipe plays.
  eng::instance_destroy_all<obj_PauseBtn>();
}

void obj_win_end::on_step() {
  if (ps != 0) return;
  if (!eng::gfx::sprite_exists(sprite_index)) {
    // Nothing to count frames on: go on at once and leave shortly after, so
    // input is never held for good.
    ps = 1;
    alarm[kAlarmNoPicture] = kNoPictureFrames;
    user_event(kContinue);
    return;
  }
  if (eng::skel::frame(*this) >= kStopFrame) stop_at_cover();
}

void obj_win_end::stop_at_cover() {
  if (e_snd) eng::audio::pause(e_snd);
  ps = 1;
  image_speed = 0;

  mediation* ads = g().ad ? eng::instance_first<mediation>() : nullptr;
  if (!ads) {
    user_event(kContinue);
    return;
  }
  if (ads->time_inter == 0 || ads->int_load == 0) {
    if (ads->int_load == 0) ads->alarm[mediation::kAlarmLoadInter] = 2 * eng::kFps;
    user_event(kContinue);
    return;
  }
  alarm[kAlarmSafety] = 10 * eng::kFps;
  ads->user_event(mediation::kShowInter);
  ads->cb_obj = id();
  ads->cb_ev = kContinue;
}

void obj_win_end::on_alarm(int n) {
  if (n == kAlarmSafety) {
    // The ad never answered: the audio it paused must not stay silent.
    eng::audio::resume_all();
    user_event(kContinue);
  } else if (n == kAlarmNoPicture) {
    destroy();
  }
}

void obj_win_end::on_user(int n) {
  if (n == kContinue) go_on();
}

void obj_win_end::go_on() {
  if (continued_) return;
  continued_ = true;
  image_speed = 1;
  if (e_snd) eng::audio::resume(e_snd);
  if (eng::room_current() == rm_pause) {
    win_end_pause_home();
  } else {
    set_next_lvl(g().cur_stage + 1);
  }
}

void obj_win_end::on_animation_end(const std::string& /*animation*/) {
  if (!continued_) return;
  free_picture();
  destroy();
}

void obj_win_end::on_destroy() {
  free_picture();
  if (e_snd) eng::audio::stop(e_snd);
  e_snd = 0;
}

void obj_win_end::free_picture() {
  if (!sprite_index) return;
  eng::SpriteId s = sprite_index;
  sprite_index = {};
  eng::gfx::sprite_delete(s);
}

void win_end_pause_home() {
  obj_pause* p = eng::instance_first<obj_pause>();
  if (!p) {
    // No pause to go through (nothing makes a wipe here without one).
    room_goto_ext(rm_menu, kSwapFade, true);
    return;
  }
  p->mode = obj_pause::kModeHome;
  p->user_event(obj_pause::kGoBack);
}

}  // namespace game
