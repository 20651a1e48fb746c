/*
 * Moves an item out of forbidden areas by changing its position directly, and reports whether it
 * did so. Each check measures the collision box afresh, so a caller can run one after the other. A
 * separate helper converts physical sizes to room units.
 */
#include "shell/drag/keep_out.h"

#include <cmath>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "extensions/ads.h"
#include "shell/core/globals.h"
#include "shell/ui/obj_btn.h"

namespace game {

namespace {
bool boxes_overlap(const eng::Rect& a, const eng::Rect& b) {
  // Strict comparisons: boxes that only touch do not overlap, so an item just pushed to an edge is
  // not pushed again.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

bool push_off_buttons(eng::Instance& item) {
  const eng::Rect b = eng::collision::bbox(item);
  for (obj_btn* btn : eng::instances<obj_btn>()) {
    const eng::Rect bb = eng::collision::bbox(*btn);
    if (!boxes_overlap(b, bb)) continue;
    const double dx = std::fabs(b.right - bb.left);
    const double dy = std::fabs(b.top - bb.bottom);
    // An item 10 past the button's left edge and 30 above its bottom moves left by 10.
    if (dx < dy) item.x -= dx;
    else item.y += dy;
    return true;
  }
  return false;
}

bool push_below_banner(eng::Instance& item) {
  if (!ext::ads::banner_on_display()) return false;
  const Globals& G = g();
  const eng::Rect b = eng::collision::bbox(item);
  if (!(b.left < G.banner_x_end && b.top < G.banner_y_end)) return false;
  item.y += G.banner_y_end - b.top;
  return true;
}

eng::Vec2 dp_box(double w_dp, double h_dp) {
  const Globals& G = g();
  const eng::Rect view = eng::gfx::view_rect();
  // At 320 dots per inch 48 becomes 96, then scales by the view's size over the fitted size; a
  // zero fitted size skips that scaling.
  return {w_dp * (eng::platform::display_dpi_x() / 160) * (G.game_width > 0 ? view.width() / G.game_width : 1),
          h_dp * (eng::platform::display_dpi_y() / 160) * (G.game_height > 0 ? view.height() / G.game_height : 1)};
}

}  // namespace game
