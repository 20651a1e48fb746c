#include "paleontology/cleaning_autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core.h"
#include "paleontology/cleaning.h"
#include "shell/autoplay/autoplay.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

namespace {

// About 14 room units a frame: an unhurried stroke.
int frames_for(double dx, double dy) { return std::clamp(static_cast<int>(std::hypot(dx, dy) / 14), 8, 70); }

void brush(autoplay::Hand& hand, const obj_cleaning_finds_controll& c, const obj_tool& t) {
  const eng::Vec2 from{t.x + t.tip_offset.x, t.y + t.tip_offset.y};
  const eng::Vec2* aim = nullptr;
  double far = -1;
  for (const obj_fossil* f : c.finds()) {
    if (!f || f->stage != 0 || f->lock || f->timer > 0) continue;
    for (const eng::Vec2& d : f->grid.dots)
      if (const double dist = std::hypot(d.x - from.x, d.y - from.y); dist > far) aim = &d, far = dist;
  }
  if (!aim) return;
  // The tip ends a little past the dot, with the tool inside the rectangle
  // where the brush works.
  const double ux = (aim->x - from.x) / std::max(far, 1.0), uy = (aim->y - from.y) / std::max(far, 1.0);
  const double ex = std::clamp(aim->x + 30 * ux - t.tip_offset.x, obj_tool::kWorkLeft + 4, obj_tool::kWorkRight - 4);
  const double ey = std::clamp(aim->y + 30 * uy - t.tip_offset.y, obj_tool::kWorkTop + 4, obj_tool::kWorkBottom - 4);
  hand.drag(t.x, t.y, ex, ey, frames_for(ex - t.x, ey - t.y));
  hand.think(6, 20);
}

void spray(autoplay::Hand& hand, const obj_cleaning_finds_controll& c, const obj_tool& t) {
  const obj_fossil* target = nullptr;
  for (const obj_fossil* f : c.finds())
    if (f && f->stage == 1 && !f->lock) {
      target = f;
      break;
    }
  if (!target) return;
  // The spray is held left of the finger; its disc starts a little left of
  // the finger, which ends over the find's middle.
  const double ex = target->x + obj_tool::kDiscShift, ey = target->y;
  hand.drag(t.x, t.y, ex, ey, frames_for(ex - t.x, ey - t.y));
  hand.think(6, 20);
}

}  // namespace

void cleaning_player::act(autoplay::Hand& hand) {
  if (autoplay::voice_line_playing() || eng::instance_exists<obj_help_drag>()) return;
  const obj_cleaning_finds_controll* c = obj_cleaning_finds_controll::get();
  const obj_tool* t = c ? c->tool() : nullptr;
  if (!t || !t->mt_enable || t->pick || t->travelling() || t->skin_change) return;
  if (c->game_phase == 0 && t->stage == 0) brush(hand, *c, *t);
  else if (c->game_phase == 1 && t->stage == 1) spray(hand, *c, *t);
}

}  // namespace game
