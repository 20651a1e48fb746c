#include "puzzles/assembly.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/platform.h"
#include "puzzles/controllers.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/keep_out.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/navigation/navigation.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/sound/sound.h"

namespace game {

eng::SpriteId bar_mask_sprite() { return loadSprite("game_puzzle/spr_mask_puzzle.png", "spr_mask_puzzle"); }

// ---- piece -------------------------------------------------------------------

double puzzle_piece::cell_x() { return g().view_x + 85; }

std::vector<puzzle_piece*> puzzle_piece::of(Variant v) {
  std::vector<puzzle_piece*> out;
  for (puzzle_piece* p : eng::instances<puzzle_piece>())
    if (p->variant == v) out.push_back(p);
  return out;
}

puzzle_controller* puzzle_piece::controller() const { return puzzle_controller::of(variant); }

void puzzle_piece::take_bar_mask() { mask_index = bar_mask_sprite(); }

std::string puzzle_piece::hint_pickup_sound() const { return traits(variant).pickup_sound; }

void puzzle_piece::hint_let_go() {
  md = 0;
  glide_home();
}

void puzzle_piece::on_create() {
  depth = kBarDepth;
  mt_enable = traits(variant).touch_at_creation ? 1 : 0;
  // The ad keep-out box at the top left of the view, 320 x 50 density
  // independent pixels, in room units.
  const eng::Vec2 box = dp_box(320, 50);
  b_width = box.x;
  b_height = box.y;
}

void puzzle_piece::glide(double tx, double ty, double speed) {
  glide_speed_ = speed;
  glide_to(tx, ty, speed);
}

void puzzle_piece::glide_home() {
  snd(traits(variant).return_sound);
  if (x == xstart && y == ystart) y += 1;  // every glide has a length and ends
  const double d = std::hypot(xstart - x, ystart - y);
  glide(xstart, ystart, 20 + 0.07 * d);
}

void puzzle_piece::on_step() {
  // Grows to full size over its first 130 units right of its cell.
  const double t = std::clamp(std::max(x - xstart, 0.0) / kGrowth, 0.0, 1.0);
  spr_image_xscale = spr_image_yscale = bar_scale + (1 - bar_scale) * t;
  if (busy) return;
  drag_step();
  if (destroyed()) return;
  if (md) snap_test();
}

void puzzle_piece::snap_test() {
  // Only the nearest remaining slot counts, whatever its key.
  puzzle_slot* nearest = nullptr;
  double best = 0;
  for (puzzle_slot* s : puzzle_slot::of(variant)) {
    const double d = std::hypot(s->x - x, s->y - y);
    if (!nearest || d < best) nearest = s, best = d;
  }
  if (!nearest || nearest->ind != ind || !(best < kSnapDistance)) return;

  g().help_destr = 1;
  snd(traits(variant).snap_sound);
  level_event("5_success_detail_" + std::to_string(ind));
  md = 0;
  busy = 1;
  const double tx = nearest->x, ty = nearest->y;
  if (x == tx && y == ty) x = tx - 1;
  glide(tx, ty, kSnapSpeed);
  nearest->destroy();
}

void puzzle_piece::on_end_step() {
  if (!md || busy) return;
  // Keep the drawn piece inside the view, and below the ad box at the top
  // left while ads are on.
  const Globals& G = g();
  const double s = spr_image_xscale, k = image_xscale;
  const double W = eng::gfx::sprite_width(sprite_index), H = eng::gfx::sprite_height(sprite_index);
  const double top = G.view_y, bottom = G.view_y + G.game_height;
  const double left = G.view_x, right = G.view_x + G.game_width;
  if (y - k * H * s / 2 < top) y = top + H * s / 2;
  else if (y + k * H * s / 2 > bottom) y = bottom - (k * H * s - H * s / 2);
  if (x - k * W * s / 2 < left) x = left + W * s / 2;
  else if (x + k * W * s / 2 > right) x = right - (k * W * s - W * s / 2);
  if (G.ad && y - k * H * s / 2 < top + b_height && x - k * W * s / 2 < left + b_width)
    y = top + b_height + H * s / 2;
}

void puzzle_piece::on_touch_press(int /*finger*/) {
  if (eng::instance_exists<obj_win_end>() || busy) return;
  // A show hint gives way to the child's hand.
  for (obj_help_drag* h : eng::instances<obj_help_drag>()) {
    if (h->mode != 0) continue;
    if (auto* it = dynamic_cast<puzzle_piece*>(h->idd.get()); it && it != this) {
      it->x = it->xstart;
      it->y = it->ystart;
    }
    h->destroy();
  }
  for (puzzle_piece* p : of(variant))
    if (p->md) return;
  if (gliding()) return;

  drag_press();
  snd(traits(variant).pickup_sound);
  if (puzzle_controller* c = controller()) {
    c->cancel_hint_alarm();
    c->helper_off = 1;
  }
  mask_index = {};
  depth = kHeldDepth;
  for (puzzle_piece* p : of(variant))
    if (p != this) p->md = 0;
  level_event("2_start_detail_" + std::to_string(ind));
}

void puzzle_piece::on_touch_release(int /*finger*/) {
  if (eng::instance_exists<obj_win_end>() || !md) return;
  drag_release();
  if (busy) return;
  glide_home();
}

void puzzle_piece::on_path_end() {
  puzzle_controller* c = controller();
  if (c) c->arm_hint_alarm();
  if (!busy) {
    take_bar_mask();
    depth = kBarDepth;
    return;
  }
  for (obj_help_drag* h : eng::instances<obj_help_drag>()) h->stop();
  mask_index = {};
  depth = tar_depth;
  close_bar();
  bool left = false;
  for (puzzle_piece* p : of(variant))
    if (!p->busy) left = true;
  if (!left && c) c->alarm[puzzle_controller::kCompletionAlarm] = puzzle_controller::kCompletionFrames;
}

void puzzle_piece::close_bar() {
  // Every piece below this one's cell moves up one cell. A held piece only
  // gets its new home (it returns there when let go); a piece on its way
  // home, or up the bar, goes on to the new home.
  for (puzzle_piece* p : of(variant)) {
    if (p->busy || p->pos <= pos) continue;
    p->ystart -= kCell;
    p->pos -= 1;
    if (p->md) continue;
    if (p->gliding()) p->glide(p->xstart, p->ystart, p->glide_speed_);
    else p->glide(p->xstart, p->ystart, kBarSpeed);
  }
}

void puzzle_piece::on_draw() {
  eng::gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  d.xscale = spr_image_xscale * image_xscale;
  d.yscale = spr_image_yscale * image_yscale;
  eng::gfx::draw_sprite(sprite_index, d);
}

// ---- slot --------------------------------------------------------------------

std::vector<puzzle_slot*> puzzle_slot::of(Variant v) {
  std::vector<puzzle_slot*> out;
  for (puzzle_slot* s : eng::instances<puzzle_slot>())
    if (s->variant == v) out.push_back(s);
  return out;
}

}  // namespace game
