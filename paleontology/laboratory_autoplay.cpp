#include "paleontology/laboratory_autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core.h"
#include "paleontology/laboratory.h"
#include "shell/autoplay/autoplay.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

namespace {
// About 25 room units a frame, as a child's unhurried stroke.
int stroke_frames(double distance) { return std::clamp(static_cast<int>(distance / 25), 8, 40); }
}  // namespace

void laboratory_player::act(autoplay::Hand& hand) {
  if (autoplay::voice_line_playing() || eng::instance_exists<obj_help_drag>()) return;

  const obj_revive_pen* pen = obj_revive_pen::get();
  const obj_revive_pad* pad = obj_revive_pad::get();
  const obj_dino_revive* dino = obj_dino_revive::get();
  if (pen && pad && dino) {
    if (pen->lvl_start || pen->end_phase || !pen->mt_enable || pen->pick || pen->path_running() || pad->pre_lock ||
        pad->lock)
      return;
    if (dino->grid.dots.empty()) return;
    // The leftmost dot left: the stroke from the box sweeps the row on its way.
    const eng::Vec2* target = &dino->grid.dots.front();
    for (const eng::Vec2& d : dino->grid.dots)
      if (d.x < target->x) target = &d;
    const double tx = target->x - obj_revive_pen::kTipDx, ty = target->y - obj_revive_pen::kTipDy;
    hand.drag(pen->x, pen->y, tx, ty, stroke_frames(std::hypot(tx - pen->x, ty - pen->y)));
    hand.think(4, 12);
    return;
  }

  const obj_revive_cover* cover = obj_revive_cover::get();
  if (!cover || cover->start || cover->move_back || cover->lock || !cover->mt_enable) return;
  // Grab the part of the screen in view and pull it well past the line; the
  // screen wakes the dinosaur on the way, with the finger still down.
  const double fx = std::max(g().view_x + 40, cover->x - 400);
  const double to = fx + (obj_revive_cover::success_x() + 40 - cover->x);
  hand.drag(fx, cover->y, to, cover->y, stroke_frames(to - fx));
  hand.think();
}

}  // namespace game
