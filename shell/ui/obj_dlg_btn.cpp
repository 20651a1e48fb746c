#include "shell/ui/obj_dlg_btn.h"

#include <cmath>

#include "engine/draw.h"
#include "shell/input/obj_screen_locker.h"
#include "shell/navigation/navigation.h"
#include "shell/sound/sound.h"

namespace game {

namespace {
constexpr eng::Color kBrown{120, 72, 41};
constexpr eng::Color kGreen{0, 128, 0};
constexpr eng::Color kRed{255, 0, 0};
constexpr double kSnap = 10;
}  // namespace

void obj_dlg_btn::on_create() {
  obj_btn::on_create();
  // Dialog buttons stand where their layout slot puts them.
  btn_auto_align = 0;
  sprite_index = loadSprite("UI/dlg/btn_s_size.png", "spr_btn_dlg");
}

void obj_dlg_btn::on_touch_press(int finger) {
  element_press(*this, mt_mouse_x, mt_mouse_y);
  if (dev_mode) return;
  obj_btn::on_touch_press(finger);
}

void obj_dlg_btn::on_touch_release(int /*finger*/) { md = 0; }

void obj_dlg_btn::on_step() {
  if (element_step(*this, DlgTable::btn, mt_mouse_x, mt_mouse_y)) {
    // Line up with the other buttons: rows first, then columns.
    for (obj_dlg_btn* o : eng::instances<obj_dlg_btn>())
      if (o != this && std::abs(o->y - y) < kSnap) y = o->y;
    for (obj_dlg_btn* o : eng::instances<obj_dlg_btn>())
      if (o != this && std::abs(o->x - x) < kSnap) x = o->x;
  }
  obj_btn::on_step();
}

void obj_dlg_btn::on_user(int n) {
  if (n == kClick) {
    if (!use) return;
    if (use == scr_yes_exit) {
      // From now on a tap beside the dialog cannot close it; the game ends
      // when the goodbye line is over.
      eng::with<obj_screen_locker>([](obj_screen_locker& l) { l.mt_enable = 0; });
      snd_lfplay("gc_bye_bye", id(), kRun);
      return;
    }
    user_event(kRun);
    return;
  }
  if (n == kRun && use) use();
}

void obj_dlg_btn::on_draw() {
  if (sprite_index) {
    eng::gfx::SpriteDraw d{image_index, x, y, image_xscale, image_yscale, image_angle,
                           dev_mode ? kGreen : image_blend, image_alpha};
    eng::gfx::draw_sprite(sprite_index, d);
  }
  if (spr) eng::gfx::draw_sprite(spr, {0, x, y, 1, 1, 0, kBrown, image_alpha});
  if (dev_mode && md) {
    const eng::Color c = eng::gfx::get_color();
    eng::gfx::set_color(kRed);
    for (obj_dlg_btn* o : eng::instances<obj_dlg_btn>()) {
      if (o == this) continue;
      if (std::abs(o->y - y) < kSnap || std::abs(o->x - x) < kSnap) eng::gfx::draw_line(x, y, o->x, o->y);
    }
    eng::gfx::set_color(c);
  }
}

}  // namespace game
