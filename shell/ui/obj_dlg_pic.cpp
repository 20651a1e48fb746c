/*
 * Passes presses and steps to the shared element helpers, snaps to the middle when element_step
 * returns true, and draws the picture and then the guide.
 */
#include "shell/ui/obj_dlg_pic.h"

#include "engine/core.h"
#include "engine/draw.h"

namespace game {

void obj_dlg_pic::on_touch_press(int /*finger*/) { element_press(*this, mt_mouse_x, mt_mouse_y); }

void obj_dlg_pic::on_touch_release(int /*finger*/) { md = 0; }

void obj_dlg_pic::on_step() {
  if (element_step(*this, DlgTable::pic, mt_mouse_x, mt_mouse_y)) snap_to_middle(*this);
}

void obj_dlg_pic::on_draw() {
  if (sprite_index) draw_self();
  draw_middle_guide(*this, *this);
}

}  // namespace game
