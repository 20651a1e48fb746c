#include "shell/ui/obj_btn.h"

#include <algorithm>
#include <cstdlib>

#include "shell/core/globals.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/ui/align_ui.h"

namespace game {

void obj_btn::set_all_enabled(bool on) {
  eng::with<obj_btn>([on](obj_btn& b) { b.mt_enable = on ? 1 : 0; });
}

void obj_btn::on_touch_press(int /*finger*/) {
  if (btn_frozen) return;
  if (btn_pos == 0) {
    snd("snd_click");
    btn_pos = btn_delta_pos;
    btn_start_scale = image_xscale;
    btn_end_scale = 0.95 * btn_start_scale;
    btn_frozen = 1;
  }
  eng::with<obj_btn>([this](obj_btn& b) {
    if (&b != this) b.mt_enable = 0;
  });
}

void obj_btn::on_step() {
  if (btn_pos == 0) return;
  btn_pos = std::clamp(btn_pos + btn_delta_pos, 0, kTenths);
  // Down to the end scale at half way, back up to the start scale at the end.
  const double p = std::abs(2 * btn_pos - kTenths) / static_cast<double>(kTenths);
  image_xscale = btn_end_scale + p * (btn_start_scale - btn_end_scale);
  image_yscale = image_xscale;
  if (btn_pos == kTenths) {
    btn_pos = 0;
    set_all_enabled(true);
    btn_frozen = 0;
    user_event(kClick);
  }
}

void obj_btn::on_destroy() {
  // A button gone mid-animation must not leave the others switched off.
  set_all_enabled(true);
}

void obj_btn::on_room_start() {
  // Back from the pause the room is as it was left: nothing moves.
  if (g().room_pre == rm_pause) return;
  if (btn_auto_align == 1) align_ui(*this, btn_align_type);
}

void obj_btn::on_draw() {
  if (sprite_index) draw_self();
}

}  // namespace game
