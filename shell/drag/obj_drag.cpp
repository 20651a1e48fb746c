#include "shell/drag/obj_drag.h"

#include "engine/collision.h"
#include "shell/core/globals.h"
#include "shell/drag/keep_out.h"

namespace game {

void obj_drag::on_touch_press(int /*finger*/) { drag_press(); }
void obj_drag::on_touch_release(int /*finger*/) { drag_release(); }
void obj_drag::on_step() { drag_step(); }

void obj_drag::drag_press() {
  md = 1;
  md_x = x - mt_mouse_x;
  md_y = y - mt_mouse_y;
}

void obj_drag::drag_release() { md = 0; }

void obj_drag::drag_step() {
  if (!md) return;
  const Globals& G = g();
  auto moved = [this] { user_event(kDragMoved); };

  // Follow the finger at the grab offset.
  x = mt_mouse_x + md_x;
  y = mt_mouse_y + md_y;
  moved();
  if (destroyed()) return;

  // Inside the view: the top and left edges win over the bottom and right.
  eng::Rect b = eng::collision::bbox(*this);
  if (b.top < G.view_y) {
    y += G.view_y - b.top;
    moved();
  } else if (b.bottom > G.view_y_end && !may_hang_below()) {
    y -= b.bottom - G.view_y_end;
    moved();
  }
  if (destroyed()) return;
  b = eng::collision::bbox(*this);
  if (b.left < G.view_x) {
    x += G.view_x - b.left;
    moved();
  } else if (b.right > G.view_x_end) {
    x -= b.right - G.view_x_end;
    moved();
  }
  if (destroyed()) return;

  // Off the first button it overlaps, the shorter way: left or down.
  if (push_off_buttons(*this)) moved();
  if (destroyed()) return;

  // Below the banner's keep-out box while a banner is on display.
  if (push_below_banner(*this)) moved();
}

}  // namespace game
