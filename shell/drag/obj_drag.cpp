#include "shell/drag/obj_drag.h"

#include <cmath>

#include "engine/collision.h"
#include "extensions/ads.h"
#include "shell/core/globals.h"
#include "shell/ui/obj_btn.h"

namespace game {

namespace {
bool boxes_overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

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
  b = eng::collision::bbox(*this);
  for (obj_btn* btn : eng::instances<obj_btn>()) {
    const eng::Rect bb = eng::collision::bbox(*btn);
    if (!boxes_overlap(b, bb)) continue;
    const double dx = std::fabs(b.right - bb.left);
    const double dy = std::fabs(b.top - bb.bottom);
    if (dx < dy) x -= dx;
    else y += dy;
    moved();
    break;
  }
  if (destroyed()) return;

  // Below the banner's keep-out box while a banner is on display.
  if (ext::ads::banner_on_display()) {
    b = eng::collision::bbox(*this);
    if (b.left < G.banner_x_end && b.top < G.banner_y_end) {
      y += G.banner_y_end - b.top;
      moved();
    }
  }
}

}  // namespace game
