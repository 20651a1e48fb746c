#include "shell/input/obj_screen_locker.h"

#include <algorithm>

#include "engine/draw.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"

namespace game {

void obj_screen_locker::on_create() {
  mtObj::on_create();
  const Globals& st = g();
  box_x = st.view_x;
  box_y = st.view_y;
  box_w = st.game_width;
  box_h = st.game_height;

  // A one-pixel mask stretched over the view, so the box is the visible area
  // whatever the mask's origin.
  sprite_index = loadSprite("builtin/spr_mask_scr.png", "spr_mask_scr");
  const double sw = std::max(1, eng::gfx::sprite_width(sprite_index));
  const double sh = std::max(1, eng::gfx::sprite_height(sprite_index));
  image_xscale = box_w / sw;
  image_yscale = box_h / sh;
  x = box_x + eng::gfx::sprite_xorigin(sprite_index) * image_xscale;
  y = box_y + eng::gfx::sprite_yorigin(sprite_index) * image_yscale;

  // Above everything there is; the owner then puts it just below its frame.
  double top = 999999;
  for (eng::Instance* i : eng::instances<eng::Instance>())
    if (i != this) top = std::min(top, i->depth);
  depth = top - 10;

  obj = {};
  ev = 0;
}

void obj_screen_locker::on_touch_press(int /*finger*/) {
  if (eng::instance_exists<obj_win_end>()) return;
  eng::Instance* owner = eng::resolve(obj);
  if (!owner) return;  // still swallows the press
  if (eng::room_current() == rm_pause)
    send_event(level_category(), {get_metric_name(g().room_pre), "100_pause_exit", run_text()});
  owner->user_event(ev);
}

void obj_screen_locker::on_draw() {
  const eng::gfx::DrawStateGuard keep;
  eng::gfx::set_color(eng::kBlack);
  eng::gfx::set_alpha(0.6);
  eng::gfx::draw_rectangle(box_x, box_y, box_x + box_w, box_y + box_h, false);
}

}  // namespace game
