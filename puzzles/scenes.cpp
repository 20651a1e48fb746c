/*
 * Positions a puzzle's contour and runs the ending that leads out of the room. On creation a scene
 * settles its own position and derives the anchor (xx, yy), which the contour is drawn at from
 * then on. The completed puzzle sends kEnding: the plain scenes wait on an alarm and leave, while
 * the vehicle's scene lowers the lift, swaps the pieces for its animation and leaves when that
 * ends.
 */
#include "puzzles/scenes.h"

#include <algorithm>

#include "engine/draw.h"
#include "engine/skeleton.h"
#include "puzzles/packs.h"
#include "puzzles/assembly.h"
#include "shell/analytics/analytics.h"
#include "shell/navigation/navigation.h"
#include "shell/stages/stages.h"

namespace game {

namespace gfx = eng::gfx;

// ---- every scene ---------------------------------------------------------------

eng::Vec2 puzzle_scene::creation_point(Variant v, const std::string& pack) {
  switch (v) {
    case Variant::vehicle: return {512, 288};
    case Variant::map: return pack == "map_na_2" ? eng::Vec2{530, 310} : eng::Vec2{530, 250};
    case Variant::skeleton:
    case Variant::egg: {
      auto p = get_dino_puzzle_pos();
      return p ? eng::Vec2{(*p)[0], (*p)[1]} : eng::Vec2{400, 300};
    }
  }
  return {512, 288};
}

// Only the right and bottom edges are held in. A contour 400 wide with its origin at 200 and x =
// 800 ends at 1000, so x moves back by 50 to 750.
void puzzle_scene::clamp() {
  // The contour's full box around its centred origin, at scale 1.
  const eng::SpriteId c = cached_sprite("spr_contour");
  if (!gfx::sprite_exists(c)) return;
  const double right = x - gfx::sprite_xorigin(c) + gfx::sprite_width(c);
  if (right > kClampRight) x -= right - kClampRight;
  const double bottom = y - gfx::sprite_yorigin(c) + gfx::sprite_height(c);
  if (bottom > kClampBottom) y -= bottom - kClampBottom;
}

void puzzle_scene::on_create() {
  depth = 1;
  const eng::SpriteId contour = cached_sprite("spr_contour");
  sprite_index = contour;
  image_speed = 0;
  if (variant == Variant::skeleton || variant == Variant::egg) {
    clamp();
    xx = x;
    yy = y;
    return;
  }
  // The creation point is kept because the anchor needs the whole distance moved, including what
  // clamp() takes back.
  const double x0 = x, y0 = y;
  x = kProbedX;
  y = kProbedY;
  clamp();
  if (variant == Variant::vehicle) {
    sprite_index = get_garage_anim(pack);
    image_speed = 0;  // the assembled vehicle waits for the ending
  }
  // The probe draws sprite_index, so the vehicle's animation must be set by now. It returns a
  // top-left corner, and half the contour's size turns that into a centre.
  const auto box = get_anim_tran_pos(sprite_index);
  const double ox = gfx::sprite_exists(contour) ? gfx::sprite_width(contour) / 2.0 : 0;
  const double oy = gfx::sprite_exists(contour) ? gfx::sprite_height(contour) / 2.0 : 0;
  // The distance moved enters with its sign on both axes, so a scene pushed
  // left keeps its contour over the vehicle.
  xx = box[0] + ox + (x - x0);
  yy = box[1] + oy + (y - y0);
}

void puzzle_scene::on_user(int n) {
  if (n == kEnding) alarm[kEndingAlarm] = traits(variant).ending_frames;
}

void puzzle_scene::on_alarm(int n) {
  if (n == kEndingAlarm) leave();
}

// The traits live in a constant table, so the calls after destroy() read nothing from this scene.
void puzzle_scene::leave() {
  const VariantTraits& t = traits(variant);
  destroy();
  level_event(t.exit_event);
  room_goto_ext(t.next_room, t.transition, true);
}

void puzzle_scene::draw_contour_at(double scale) {
  if (!draw_contour) return;
  const eng::SpriteId c = cached_sprite("spr_contour");
  if (!gfx::sprite_exists(c)) return;
  gfx::SpriteDraw d;
  d.x = xx;
  d.y = yy;
  d.xscale = d.yscale = scale;
  gfx::draw_sprite(c, d);
}

void puzzle_scene::on_draw() { draw_contour_at(1); }

// ---- the vehicle's scene: lift and drive-off -------------------------------------

void obj_puzle_ts::on_create() {
  puzzle_scene::on_create();
  loadSprite("game_puzzle/puzzle_lift.png", "spr_lift");
}

// Replaces the base reaction without calling it, so the ending alarm is not started for the
// vehicle.
void obj_puzle_ts::on_user(int n) {
  if (n == kEnding) {
    lift_snd = snd("gc_platform_down");
    bol = 1;
  } else if (n == kDriveOff) {
    if (lift_snd) eng::audio::stop(lift_snd);
    lift_snd = 0;
    for (puzzle_piece* p : puzzle_piece::of(variant)) p->destroy();
    eng::skel::set_hold(*this, true);
    eng::skel::set_animation(*this, "action");
    image_speed = 1;
    driving = 1;
    snd("g" + name_digits(pack) + "_engine_start");
  }
}

void obj_puzle_ts::on_step() {
  if (!bol) return;
  for (puzzle_piece* p : puzzle_piece::of(variant)) p->y += kLowerStep;
  y += kLowerStep;
  lift_y += kLowerStep;
  // 25 steps give 62.5, still short of 63, so lowering ends on step 26 at 65 pixels, with lift_y
  // at 551. Clearing bol first keeps kDriveOff from being sent again.
  if (lift_y - kLiftStartY >= kLiftDrop) {
    bol = 0;
    user_event(kDriveOff);
  }
}

void obj_puzle_ts::on_animation_end(const std::string& animation) {
  if (driving && animation == "action") leave();
}

void obj_puzle_ts::on_draw() {
  if (draw_lift) {
    // The lift sinks into the floor: only its part above y = 562 shows.
    const eng::SpriteId lift = cached_sprite("spr_lift");
    if (gfx::sprite_exists(lift)) {
      const double w = gfx::sprite_width(lift), h = gfx::sprite_height(lift);
      const double left = lift_x - 16 - gfx::sprite_xorigin(lift);
      const double top = lift_y + 30 - gfx::sprite_yorigin(lift);
      // With the lift's top at 516 at most 46 pixels show; once the top passes 562 the value is
      // negative and nothing is drawn.
      const double shown = std::min(h, kLiftClipY - top);
      if (shown > 0) gfx::draw_sprite_part(lift, 0, 0, 0, w, shown, left, top);
    }
  }
  draw_contour_at(image_xscale);
  // Until the drive-off the pieces themselves show the vehicle, so the animation is drawn only
  // after they are destroyed.
  if (driving) draw_self();
}

}  // namespace game
