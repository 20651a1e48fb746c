/*
 * Passes presses and steps to the shared element helpers and draws the text with its own scale,
 * angle and colour; without a sprite only the guide call remains.
 */
#include "shell/ui/obj_dlg_text.h"

#include "engine/core.h"
#include "engine/draw.h"

namespace game {

void obj_dlg_text::on_touch_press(int /*finger*/) { element_press(*this, mt_mouse_x, mt_mouse_y); }

void obj_dlg_text::on_touch_release(int /*finger*/) { md = 0; }

void obj_dlg_text::on_step() {
  if (element_step(*this, DlgTable::text, mt_mouse_x, mt_mouse_y)) snap_to_middle(*this);
}

void obj_dlg_text::on_draw() {
  if (spr_text) eng::gfx::draw_sprite(spr_text, {0, x, y, image_xscale, image_yscale, image_angle, col, image_alpha});
  draw_middle_guide(*this, *this);
}

}  // namespace game
