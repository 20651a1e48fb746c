/*
 * Shows the logo at startup and moves on one second after it ends. on_create loads the skeleton,
 * or the picture if that fails, and the end of the animation reaches logo_end, which sets alarm 0.
 * The alarm then frees the logo, creates game_control and chooses where to go by the stored
 * language. When neither image loads, on_step calls logo_end instead.
 */
#include "shell/startup/obj_start.h"

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "shell/analytics/analytics.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/startup/scr_def_lang.h"
#include "shell/startup/settings.h"

namespace game {

namespace {
constexpr const char* kLogoSkeleton = "UI/logo.json";
constexpr const char* kLogoPicture = "UI/logo.png";  // when the skeleton cannot be read
constexpr const char* kLogoAnimation = "logo";
constexpr const char* kLogoSound = "snd_logo";
constexpr double kWindowsLogoFrame = 120;
}  // namespace

void obj_start::on_create() {
  startupset();

  sprite_index = eng::skel::load(kLogoSkeleton);
  if (sprite_index) {
    eng::skel::set_animation(*this, kLogoAnimation);
    eng::skel::set_hold(*this, true);
  } else {
    sprite_index = eng::gfx::sprite_load(kLogoPicture);
    if (sprite_index)
      eng::gfx::sprite_set_origin(sprite_index, eng::gfx::sprite_width(sprite_index) / 2.0,
                                  eng::gfx::sprite_height(sprite_index) / 2.0);
  }

  if (eng::platform::os_type() == eng::platform::Os::windows) {
    // Developers start a lot: skip most of the logo, and its sound.
    if (sprite_index && eng::gfx::sprite_is_skeletal(sprite_index)) eng::skel::set_frame(*this, kWindowsLogoFrame);
    else image_index = kWindowsLogoFrame;
  } else {
    snd(kLogoSound);
  }
  send_event(analytics_category("logo"), {"start", run_text()});

  // The logo room's whole area; the room's own fitting replaces this before
  // the first frame is drawn.
  Globals& s = g();
  const double w = eng::room_width(), h = eng::room_height();
  s.game_width = w;
  s.game_height = h;
  s.view_x = 0;
  s.view_y = 0;
  s.view_x_end = w;
  s.view_y_end = h;
  s.display_w = w;
  s.display_h = h;
}

void obj_start::on_step() {
  // No logo at all: go on as if it had played.
  if (!logo_done_ && !sprite_index) logo_end();
}

void obj_start::on_draw() {
  eng::gfx::clear(eng::kWhite);
  if (sprite_index) draw_self();
}

void obj_start::on_animation_end(const std::string&) {
  // A second end event would set alarm 0 again and put off the room change.
  if (!logo_done_) logo_end();
}

void obj_start::logo_end() {
  logo_done_ = true;
  image_speed = 0;  // stays on its last frame
  // A plain picture may have wrapped round to its first frame by now, so it is put on its last
  // one; a single frame gives index 0.
  if (sprite_index && !eng::gfx::sprite_is_skeletal(sprite_index))
    image_index = eng::gfx::sprite_frames(sprite_index) - 1;
  alarm[0] = eng::kFps;
  send_event(analytics_category("logo"), {"end", run_text()});
}

void obj_start::on_alarm(int n) {
  if (n != 0) return;
  // sprite_index is empty from here on, yet on_step does not start the ending again, because
  // logo_done_ is already set; on_draw goes on clearing to white.
  free_logo();
  eng::instance_create<game_control>(1, 1);

  // "XX" is the default of "lang" and also what safe_lang_code makes of an unknown code, so no
  // usable language is stored yet.
  if (g().current_mod == "XX") {
    const std::string os_lang = eng::platform::system_language();
    sd("!os_language = " + os_lang);
    if (os_lang == "en") scr_def_lang();
    else room_goto_ext(rm_langSel, kSwapFade, true);
  } else {
    room_goto_ext(rm_menu, kSwapFade, true);
  }
}

void obj_start::free_logo() {
  if (sprite_index) eng::gfx::sprite_delete(sprite_index);
  // Emptied so that on_destroy, which calls this again after the alarm has, does not delete the
  // sprite twice.
  sprite_index = {};
}

void obj_start::on_destroy() { free_logo(); }

}  // namespace game
