// The laboratory's scan pad and its stylus.
#include <algorithm>
#include <cmath>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "paleontology/cleaning.h"
#include "paleontology/laboratory.h"
#include "shell/analytics/analytics.h"
#include "shell/navigation/navigation.h"

namespace game {

namespace gfx = eng::gfx;

namespace {

// A gap of 100 shrinks to 75, then to about 56, so the stylus trails the finger smoothly.
constexpr double kFollow = 0.25;                   // share of the way the stylus makes a step
// Together with the tip offset of (-40, -110), the tip settles 10 to the left of the finger and 40
// above it, clear of the fingertip.
constexpr double kFingerDx = 30, kFingerDy = 70;   // where it heads for, from the finger on the pad
constexpr double kScreenDx = -6, kScreenDy = -2;   // the screen picture within the frame
constexpr double kStampScale = 1.1;
constexpr double kFadeStep = 0.05;
constexpr double kHomeSlack = 5;
// The stylus is heard while its tip is over the pad.
constexpr eng::Rect kScratchArea{160, 5, 780, 518};

obj_dino_revive_controll* controller() { return obj_dino_revive_controll::get(); }

}  // namespace

// ---- pad ------------------------------------------------------------------

obj_revive_pad* obj_revive_pad::get() { return eng::instance_first<obj_revive_pad>(); }

void obj_revive_pad::on_create() {
  sprite_index = loadSprite("game_revive/pad_frame.png", "spr_pad_frame");
  spr_pad = loadSprite("game_revive/pad.png", "spr_pad");
  make_mask();
}

void obj_revive_pad::on_destroy() {
  if (gfx::surface_exists(mask_surf)) gfx::surface_free(mask_surf);
}

// Leaving the room discards the pad without its destroy event.
void obj_revive_pad::on_room_end() {
  // The mask is kept when the room is only paused; freed, it would come back opaque with the
  // strokes lost.
  if (!room_kept_for_pause()) on_destroy();
}

void obj_revive_pad::make_mask() {
  if (!gfx::surface_exists(mask_surf)) mask_surf = gfx::surface_create(kMaskW, kMaskH);
  if (!gfx::surface_exists(mask_surf)) return;
  gfx::DrawStateGuard keep;
  gfx::surface_set_target(mask_surf);
  // White at full alpha stands for an untouched screen; strokes later take the alpha away.
  gfx::clear(eng::kWhite, 1);
  gfx::surface_reset_target();
}

void obj_revive_pad::on_user(int n) {
  if (n == kResetMask) make_mask();
}

eng::Vec2 obj_revive_pad::mask_point(double rx, double ry) const {
  // Without a picture the middle of the mask is used, so the pad's own position maps to (309.5,
  // 256).
  const double ox = gfx::sprite_exists(spr_pad) ? gfx::sprite_xorigin(spr_pad) : kMaskW / 2.0;
  const double oy = gfx::sprite_exists(spr_pad) ? gfx::sprite_yorigin(spr_pad) : kMaskH / 2.0;
  return {rx - x + ox, ry - y + oy};
}

void obj_revive_pad::on_touch_press(int /*finger*/) {
  // pre_lock stays set until the stylus is home again, which turns away a second press during the
  // trip. The stylus is not dragged in this mode: pick is set but its md is not, and on_step()
  // draws it towards the finger.
  if (lock || pre_lock) return;
  touched = 1;
  pre_lock = 1;
  if (obj_revive_pen* pen = obj_revive_pen::get()) {
    pen->pick = 1;
    pen->show_held(true);
  }
  clean_stop = 0;
  if (obj_dino_revive_controll* c = controller()) {
    c->cancel_hint_alarm();
    c->stylus_taken();
  }
}

void obj_revive_pad::on_touch_release(int /*finger*/) {
  // complete() clears touched and sets lock, so a finger lifted after the pad is clean does not
  // send the stylus home a second time.
  if (lock || !touched) return;
  touched = 0;
  if (obj_revive_pen* pen = obj_revive_pen::get()) {
    pen->pick = 0;
    pen->show_held(false);
    pen->user_event(obj_revive_pen::kTravelHome);
  }
  clean_stop = 1;
  if (obj_dino_revive* dino = obj_dino_revive::get()) ++dino->slitus_released_count;
}

void obj_revive_pad::on_step() {
  obj_revive_pen* pen = obj_revive_pen::get();
  obj_dino_revive* dino = obj_dino_revive::get();
  if (pen && touched && !lock) {
    pen->x += (mt_mouse_x + kFingerDx - pen->x) * kFollow;
    pen->y += (mt_mouse_y + kFingerDy - pen->y) * kFollow;
  }
  // While the stylus is off the pad or at rest, the erase point stays where it last was, and the
  // deletion below finds nothing new there.
  if (pen && pen->pick && eng::collision::overlap(*pen, *this, true)) {
    const eng::Vec2 t = pen->tip();
    mask_x = t.x;
    mask_y = t.y;
  }
  if (dino) dino->grid.erase_near(mask_x, mask_y, kEraseRadius);

  // Clean: only in the stylus phase, once, and never before the stylus is
  // out of its box (an empty grid must not end the phase early).
  obj_dino_revive_controll* c = controller();
  if (dino && pen && !pen->lvl_start && c && c->stage == 0 && clean_check && dino->grid.remaining() == 0 && !clean_stop)
    complete();
  // Takes about 20 steps from opaque to invisible.
  if (!clean_check) alpha = std::max(0.0, alpha - kFadeStep);
}

// Ends the stylus phase: the new stage turns the hints to the folding screen, and lock stops both
// presses and following. end_phase has to be set before the trip home, because on_path_end() reads
// it to choose between lifting the arm and handing the stylus back.
void obj_revive_pad::complete() {
  clean_stop = 1;
  clean_check = 0;
  lock = 1;
  touched = 0;
  pre_lock = 1;
  if (obj_dino_revive_controll* c = controller()) c->stage += 1;
  if (obj_revive_pen* pen = obj_revive_pen::get()) {
    // Out of the finger at once; the lift of the finger reaches nothing.
    pen->md = 0;
    pen->mt_enable = 0;
    pen->pick = 0;
    pen->show_held(false);
    pen->end_phase = 1;
    pen->user_event(obj_revive_pen::kTravelHome);
  }
}

void obj_revive_pad::on_draw() {
  gfx::DrawStateGuard keep;
  draw_self();
  // A mask lost with the drawing context comes back opaque.
  if (!gfx::surface_exists(mask_surf)) make_mask();
  if (gfx::surface_exists(mask_surf)) {
    // The stamp uses the same point as the deletion of dots, which keeps picture and progress
    // together. Target and blend mode are put back before the screen is drawn, or it would be
    // erased into the mask.
    const eng::Vec2 m = mask_point(mask_x, mask_y);
    gfx::surface_set_target(mask_surf);
    gfx::blend_mode(gfx::Blend::erase);
    gfx::SpriteDraw d;
    d.x = m.x;
    d.y = m.y;
    d.xscale = d.yscale = kStampScale;
    gfx::draw_sprite(circle_mask_sprite(), d);
    gfx::blend_mode(gfx::Blend::normal);
    gfx::surface_reset_target();
  }
  draw_screen_through_mask(spr_pad, x + kScreenDx, y + kScreenDy, alpha, mask_surf);
  if (eng::platform::os_type() == eng::platform::Os::windows)
    if (obj_dino_revive* dino = obj_dino_revive::get()) {
      gfx::set_color(eng::Color{255, 0, 0});
      for (const eng::Vec2& d : dino->grid.dots) gfx::draw_circle(d.x, d.y, 3, false);
    }
}

// ---- stylus ------------------------------------------------------------------

obj_revive_pen* obj_revive_pen::get() { return eng::instance_first<obj_revive_pen>(); }

void obj_revive_pen::on_create() {
  spr_idle = loadSprite("game_revive/pen_0.png", "spr_pen_0");
  spr_held = loadSprite("game_revive/pen_1.png", "spr_pen_1");
  spr_box = loadSprite("game_revive/pen_box.png", "spr_pen_box");
  sprite_index = spr_idle;
  lvl_start = 1;
  // base_x and base_y place the box, pen_stx and pen_sty are the stylus's home; the slide moves
  // both on.
  base_x = pen_stx = x;
  base_y = pen_sty = y;
}

void obj_revive_pen::show_held(bool held) { sprite_index = held ? spr_held : spr_idle; }

void obj_revive_pen::slide_done() {
  level_event("2_stilus_appeared");
  if (obj_revive_pad* pad = obj_revive_pad::get()) pad->lock = 0;
  if (obj_dino_revive_controll* c = controller()) {
    if (c->active) {
      snd_lfplay("ph_live_stilus_auto_hand");
      c->arm_hint_alarm_in(obj_dino_revive_controll::kTutorialHintFrames);
    } else {
      c->user_event(obj_dino_revive_controll::kArmHints);
    }
  }
  lvl_start = 0;
  depth -= 2;
  // Home is the end of the slide, not the place of creation, so this must follow the last move.
  pen_stx = xstart = x;
  pen_sty = ystart = y;
}

void obj_revive_pen::on_step() {
  if (lvl_start) {
    x += kSlideStep;
    // The box travels along with the stylus. At 6 a step the slide ends after 23 steps, 138 units
    // from the start.
    base_x = x;
    if (base_x - xstart >= kSlideDone) slide_done();
    return;
  }
  drag_step();
  // The drag step may end the instance, and then the sound must not be started again.
  if (destroyed()) return;
  const eng::Vec2 t = tip();
  const bool over_pad = t.x >= kScratchArea.left && t.x <= kScratchArea.right && t.y >= kScratchArea.top &&
                        t.y <= kScratchArea.bottom;
  if (pick && over_pad) scratch.keep();
  else scratch.stop();
}

void obj_revive_pen::on_touch_press(int /*finger*/) {
  if (lvl_start || end_phase) return;
  drag_press();
  pick = 1;
  show_held(true);
  if (obj_dino_revive_controll* c = controller()) {
    c->helper_off = 1;
    c->cancel_hint_alarm();
    c->stylus_taken();
  }
  if (obj_revive_pad* pad = obj_revive_pad::get()) pad->clean_stop = 0;
}

void obj_revive_pen::on_touch_release(int /*finger*/) {
  // A stylus led through the pad has no md; the pad's own release handles that case.
  if (lvl_start || end_phase || !md) return;
  if (obj_dino_revive_controll* c = controller()) c->rearm();
  drag_release();
  pick = 0;
  show_held(false);
  scratch.stop();
  if (obj_revive_pad* pad = obj_revive_pad::get()) pad->clean_stop = 1;
  if (obj_dino_revive* dino = obj_dino_revive::get()) ++dino->slitus_released_count;
  user_event(kTravelHome);
}

void obj_revive_pen::on_user(int n) {
  if (n != kTravelHome) return;
  // Farther out than 5 it is disabled until on_path_end(); an offset of (3, 4) is exactly 5 and
  // leaves it enabled.
  if (std::hypot(x - pen_stx, y - pen_sty) > kHomeSlack) mt_enable = 0;
  glide_to(pen_stx, pen_sty, kHomeSpeed);
}

void obj_revive_pen::on_path_end() {
  scratch.stop();
  if (end_phase) {
    // From -4 to -1, behind the pad again for the ride up.
    depth += 3;
    // With an arm that has no skeleton, lift() destroys the stylus before it returns, so nothing
    // may touch the stylus after this call.
    if (obj_robo_hand* arm = eng::instance_first<obj_robo_hand>()) arm->lift();
    return;
  }
  if (obj_dino_revive_controll* c = controller()) c->rearm();
  if (obj_revive_pad* pad = obj_revive_pad::get()) pad->pre_lock = 0;
  mt_enable = 1;
}

void obj_revive_pen::on_draw() {
  if (gfx::sprite_exists(spr_box)) {
    gfx::SpriteDraw d;
    d.x = base_x;
    d.y = base_y;
    d.xscale = -1;
    gfx::draw_sprite(spr_box, d);
  }
  draw_self();
}

}  // namespace game
