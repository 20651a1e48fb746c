/*
 * Builds the vehicle's pictures and grids once, then lets foam and brush progress show through
 * them. on_create draws the skeleton to a silhouette, samples the fine and coarse grids on its
 * mask and paints the dirt and soap layers from it. While the gun is held, the cone calls prog_set
 * each end step to mark fine points, and every new mark sends the vehicle a foam event; the marked
 * share decides when the gun's phase ends. on_draw cuts the layers at dirt_x and soap_xa, and
 * drive_off leads by animation or alarm to end_stage.
 */
#include "vehicle_service/wash_vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/menu/cut_out_shader.h"
#include "shell/navigation/navigation.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"
#include "vehicle_service/wash_brush.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_round.h"

namespace game {

namespace gfx = eng::gfx;
namespace skel = eng::skel;
namespace fx = eng::fx;

namespace {
constexpr eng::Color kDirtColor{51, 31, 13};
}  // namespace

std::vector<GridPoint> coverage_grid(const eng::Instance& wearer, double s) {
  std::vector<GridPoint> out;
  const eng::Rect box = eng::collision::bbox(wearer);
  // Rounded, not cut off: a box 300 wide at spacing 24 gives 12.5, so 13 columns, the last one 288
  // from the left. A box narrower than half the spacing gives no points.
  const int cols = static_cast<int>(std::lround(box.width() / s));
  const int rows = static_cast<int>(std::lround(box.height() / s));
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const double px = box.left + s * i, py = box.top + s * j;
      if (eng::collision::point_hits(wearer, px, py, true)) out.push_back({px, py, 0});
    }
  return out;
}

void OwnedSprite::reset(eng::SpriteId s) {
  // Setting the same id again must not delete the picture still in use; called without an
  // argument, this deletes and clears, so a second call does nothing.
  if (id_ && id_ != s) gfx::sprite_delete(id_);
  id_ = s;
}

int prog_set(obj_wash_ts& vehicle, std::vector<GridPoint>& points, const eng::Instance& caller, int mode) {
  // Only points inside the caller's box can lie on its mask.
  const eng::Rect box = eng::collision::bbox(caller);
  // Counts only marks from earlier calls: with 83 points marked and 5 newly hit it returns 83, and
  // 88 on the next call. Progress thus shows one call late.
  int kill = 0;
  for (GridPoint& p : points) {
    if (p.state == 1) {
      ++kill;
      continue;
    }
    if (!box.contains(p.x, p.y) || !eng::collision::point_hits(caller, p.x, p.y, true)) continue;
    p.state = 1;
    if (mode == 1) {
      g().help_destr = 1;
      // The foam event takes its place from xxx and yyy, so both must be set before it is raised.
      vehicle.xxx = p.x;
      vehicle.yyy = p.y;
      vehicle.user_event(obj_wash_ts::kFoamEvent);
    }
  }
  return kill;
}

// ---- the vehicle -----------------------------------------------------------------

double obj_wash_ts::foamed_share() const {
  // Also avoids dividing zero by zero.
  if (llist.empty()) return 1;
  const auto marked = std::count_if(llist.begin(), llist.end(), [](const GridPoint& p) { return p.state == 1; });
  return double(marked) / double(llist.size());
}

void obj_wash_ts::hide_slots() {
  for (const char* s : kHiddenSlots) skel::slot_set_color(*this, s, eng::kWhite, 0);
}

void obj_wash_ts::on_create() {
  depth = kDepth;
  fx::LiquidSettings liquid;
  liquid.radius = 1;
  liquid.max_count = 50000;
  liquid.damping = 0;
  fx::liquid_configure(liquid);
  transport = get_name_ts();
  spr_spray = loadSprite("game_wash/spr_spray.png", "spr_spray", 4);

  // Placed by its contour's box: the bottom edge on y = 495.
  const eng::SpriteId contour = loadSprite("transport/" + transport + "/spr_c_" + transport + "_0.png", "spr_contour");
  if (gfx::sprite_exists(contour)) {
    sprite_index = contour;
    const eng::Rect b = eng::collision::bbox(*this);
    // Shifts by the difference, so the origin does not matter: a box bottom at 520 gives 495 - 520
    // = -25 and moves the vehicle up 25. The contour serves for this placing only; the skeleton
    // takes over below.
    y += kContourBottom - b.bottom;
  }

  // The silhouette: the setup pose drawn at alpha 160 or more onto a canvas
  // whose top-left is the room origin. The cargo and the circles are hidden
  // first, so they leave no dirt where they never show.
  const eng::SpriteId body = get_garage_anim(transport);
  sprite_index = body;
  skel::set_animation(*this, skel::kSetupPose);
  image_speed = 0;
  hide_slots();
  eng::SpriteId silhouette{};
  const eng::SurfaceId canvas = gfx::surface_create(kSilhouetteSide, kSilhouetteSide);
  if (gfx::surface_exists(canvas)) {
    gfx::surface_set_target(canvas);
    gfx::clear(eng::kBlack, 0);
    {
      gfx::DrawStateGuard keep;
      gfx::alpha_test(true, kSilhouetteAlpha);
      draw_self();
      gfx::alpha_test(false);
    }
    gfx::surface_reset_target();
    // The origin is the vehicle's own position, so drawing this picture at (x, y) puts its
    // top-left back on the room origin. The layers are made the same way and line up with it.
    silhouette = gfx::sprite_from_surface(canvas, 0, 0, kSilhouetteSide, kSilhouetteSide, x, y);
    // The layers show nothing outside the silhouette: only this box of them
    // is ever drawn.
    if (!gfx::surface_opaque_box(canvas, 0, &layer_box)) layer_box = {};
    gfx::surface_free(canvas);
  }
  // Deletes the silhouette when on_create returns, however it went; nothing may refer to it after
  // that, which is why sprite_index goes back to the skeleton below.
  OwnedSprite mask;
  mask.reset(silhouette);
  // Without its skeleton (the placeholder picture) the vehicle has no
  // silhouette: no grids, no layers.
  if (silhouette && gfx::sprite_is_skeletal(body)) {
    eng::collision::sprite_collision_mask(silhouette, true, kMaskTolerance, true);
    // coverage_grid samples whatever the vehicle wears, so the silhouette must be worn, with its
    // precise mask already set, while both grids are taken.
    sprite_index = silhouette;
    llist = coverage_grid(*this, kFineGrid);
    llist_big = coverage_grid(*this, kCoarseGrid);
    // Needs llist_big filled: the dirt stamps go on its points.
    build_layers(silhouette);
  }
  // The cuts start at the right edge of the layers: all the dirt shows and no soap film.
  dirt_x = soap_xa = pos = 1024;

  sprite_index = body;
  skel::set_animation(*this, skel::kSetupPose);
  image_speed = 0;
  hide_slots();
}

void obj_wash_ts::build_layers(eng::SpriteId silhouette) {
  const eng::SpriteId stamp = loadSprite("game_wash/spr_dirt.png", "spr_dirt", 4);
  const eng::SpriteId foam = loadSprite("game_wash/spr_foam.png", "spr_foam");
  // Multiplies what the canvas holds by the silhouette's alpha, adding nothing.
  auto cut_to_silhouette = [&] {
    // The silhouette picture is larger than the canvas and covers all of it, so everything outside
    // the vehicle is multiplied by 0; a canvas alpha of 0.8 under a silhouette alpha of 0.5
    // becomes 0.4.
    gfx::blend_mode_ext(gfx::BlendFactor::zero, gfx::BlendFactor::src_alpha);
    gfx::draw_sprite(silhouette, 0, x, y);
  };
  gfx::DrawStateGuard keep;
  const eng::SurfaceId canvas = gfx::surface_create(kLayerWidth, kLayerHeight);
  // Both layers then stay empty, and on_draw passes over them.
  if (!gfx::surface_exists(canvas)) return;

  // Dirt: one colour everywhere; its alpha the stamps' inside the silhouette.
  gfx::surface_set_target(canvas);
  gfx::clear(kDirtColor, 0);
  // With colour locked, overlapping stamps add up in alpha only and the dirt keeps its single
  // colour.
  gfx::color_write(false, false, false, true);
  gfx::blend_mode(gfx::Blend::add);
  for (const GridPoint& p : llist_big) {
    gfx::SpriteDraw d;
    d.frame = eng::platform::irandom(3);
    d.x = p.x;
    d.y = p.y;
    d.xscale = d.yscale = 0.5;
    gfx::draw_sprite(stamp, d);
  }
  cut_to_silhouette();
  // Colour has to be writable again before the soap pass, which reuses this canvas and needs the
  // foam picture's own colours.
  gfx::color_write(true, true, true, true);
  gfx::surface_reset_target();
  dirt.reset(gfx::sprite_from_surface(canvas, 0, 0, kLayerWidth, kLayerHeight, x, y));

  // Soap film: the foam picture over the vehicle, in the silhouette's shape.
  gfx::surface_set_target(canvas);
  gfx::clear(eng::kBlack, 0);
  gfx::blend_mode(gfx::Blend::add);
  gfx::draw_sprite(foam, 0, x, y);
  cut_to_silhouette();
  gfx::surface_reset_target();
  soap.reset(gfx::sprite_from_surface(canvas, 0, 0, kLayerWidth, kLayerHeight, x, y));
  gfx::surface_free(canvas);
}

void obj_wash_ts::on_user(int n) {
  if (n != kFoamEvent) return;
  auto spread = [] { return double(eng::platform::irandom_range(-kFoamSpread, kFoamSpread)); };
  // Every foam event makes five particles, four here and one below, each up to 13 units off on
  // either axis: around x = 500 they fall between 487 and 513.
  for (int i = 0; i < 4; ++i) fx::liquid_create(xxx + spread(), yyy + spread(), 0, 0, eng::kWhite, 1, flags1);
  const double fx_ = xxx + spread(), fy = yyy + spread();
  fx::liquid_create(fx_, fy, 0, eng::platform::irandom_range(1, 5), eng::kWhite, 1, flags1);
}

void obj_wash_ts::drive_off() {
  // A second call during the drive-off would restart the animation or the alarm.
  if (driving) return;
  driving = 1;
  if (gfx::sprite_is_skeletal(sprite_index) && skel::has_animation(sprite_index, "action")) {
    skel::set_hold(*this, true);
    skel::set_animation(*this, "action");
    image_speed = 1;
  } else {
    alarm[kDriveOffAlarm] = kDriveOffFrames;
  }
}

void obj_wash_ts::on_alarm(int n) {
  if (n == kDriveOffAlarm && driving) end_stage();
}

void obj_wash_ts::on_animation_end(const std::string& animation) {
  if (driving && animation == "action") end_stage();
}

void obj_wash_ts::end_stage() {
  // Cleared first, since both the alarm and the animation's end test it: the stage can end only
  // once.
  driving = 0;
  destroy();
  level_event("103_exit_success");
  level_event("102_exit");
  eng::instance_create<obj_win_end>(eng::room_width() / 2.0, eng::room_height() / 2.0);
}

void obj_wash_ts::on_draw() {
  if (gfx::sprite_is_skeletal(sprite_index)) {
    draw_self();
  } else if (!reported_missing) {
    // on_draw runs every frame; the flag keeps the message to a single line.
    reported_missing = 1;
    sd("!!!sprite not loaded");
  }
  gfx::DrawStateGuard keep;
  const eng::ShaderId cut = cut_out_shader();
  const int rect = gfx::shader_uniform(cut, "v_rect");
  const int border = gfx::shader_uniform(cut, "f_border");
  // A layer's pixels stand for the room's (its top-left is the room origin):
  // only the part inside both the silhouette's box and the cut rectangle
  // can show, so only that part is drawn.
  auto layer = [&](eng::SpriteId s, double alpha, double l, double r) {
    // With a silhouette box from 200 to 820 and both cuts at 500, the dirt is drawn from 200 to
    // 500 and the soap film from 500 to 820. A cut beyond the box leaves no width, and the layer
    // is skipped.
    const double left = std::max(layer_box.left, l), right = std::min(layer_box.right, r);
    const double top = layer_box.top, bottom = std::min<double>(layer_box.bottom, kLayerHeight);
    if (!gfx::sprite_exists(s) || right <= left || bottom <= top) return;
    gfx::shader_set(cut);
    // The shader gets the cut rectangle itself, not the part narrowed to the silhouette's box.
    gfx::shader_uniform_f(rect, l, 0, r, kLayerHeight);
    gfx::shader_uniform_f(border, kCutBorder);
    gfx::draw_sprite_part(s, 0, left, top, right - left, bottom - top, left, top, 1, 1, eng::kWhite, alpha);
    gfx::shader_reset();
  };
  layer(dirt.get(), kDirtAlpha, 0, dirt_x);
  // The film appears only while the front brush half exists, so it goes when the gantry does.
  if (eng::instance_exists<obj_shetka>()) layer(soap.get(), kSoapAlpha, soap_xa, kLayerWidth);
  if (eng::instance_exists<obj_gwash_pistol>()) layer(dirt.get(), kDirtAlpha, 0, dirt_x);
  fx::liquid_draw(spr_spray, 0, 0.3, eng::kWhite, 0.9);
}

void obj_wash_ts::on_room_end() {
  // on_create is what builds the layers, so a room that is kept for a pause must keep them too.
  if (room_kept_for_pause()) return;
  dirt.reset();
  soap.reset();
}

void obj_wash_ts::on_destroy() {
  dirt.reset();
  soap.reset();
}

// ---- the spray cone --------------------------------------------------------------

void obj_g2_foamTriangle::on_create() {
  sprite_index = loadSprite("game_wash/spr_foam_cone.png", "spr_foam_triangle");
  // The picture is never seen, but its precise mask is what prog_set tests the points against.
  eng::collision::sprite_collision_mask(sprite_index, true, 0, true);
  image_angle = kAngle;
  depth = kDepth;
  image_xscale = image_yscale = 0.3;
  image_alpha = 0;
  last_x = x;
  last_y = y;
}

void obj_g2_foamTriangle::on_end_step() {
  obj_wash_controll* c = obj_wash_controll::find();
  obj_gwash_pistol* gun = c ? c->gun.get() : nullptr;
  // The cone outlives a release, so without this test it would go on foaming while the gun glides
  // home.
  if (!gun || !gun->md) return;
  x = gun->x + kDx;
  y = gun->y + kDy;
  double s = image_xscale;
  // Held still, the cone widens by 0.05 a step, from 1 to 1.5 in 10 steps; moving narrows it
  // again, down to 1. The lower limit also lifts a fresh cone from 0.3 straight to 1 at its first
  // move.
  if (x == last_x && y == last_y) s = std::min(1.5, s + 0.05);
  else s = std::clamp(s - 0.05, 1.0, 1.5);
  image_xscale = image_yscale = s;
  last_x = x;
  last_y = y;

  obj_wash_ts* v = c->vehicle.get();
  if (!v) return;
  const int kill = prog_set(*v, v->llist, *this, 1);
  const size_t n = v->llist.size();
  // No fine points (the vehicle's skeleton is missing) counts as fully foamed.
  const double share = n == 0 ? 1.0 : double(kill) / double(n);
  // Of 200 points, 168 marked ones reach the first limit and start the brush phase while spraying
  // may go on; 196 reach the second and end it even under the finger.
  if (share < kFoamEnd) return;
  // finish is tested before it is set, so the brushes are sent for once although this runs at
  // every end step above the limit.
  if (gun->finish == 0) c->user_event(obj_wash_controll::kFoamDone);
  gun->finish = 1;
  if (share < kFoamForce) return;
  // The last few points are hard to hit, so they are counted as foamed, without any foam event.
  for (GridPoint& p : v->llist) p.state = 1;
  gun->md = 0;
  // leave() destroys this cone, so only the gun is touched from here on.
  gun->user_event(obj_gwash_pistol::kLeave);
  gun->busy = 1;
}

// ---- the sparkles ----------------------------------------------------------------

void obj_star_wash::on_create() {
  sprite_index = loadSprite("game_wash/spr_wash-star.png", "spr_star");
  image_xscale = image_yscale = 0.5;
  image_alpha = 0;
  depth = kDepth;
  x += eng::platform::irandom(10);
  y += eng::platform::irandom(10);
  const int wait = eng::platform::irandom(30);
  // A drawn delay of 0 starts the sparkle at once instead of arming an alarm with no frames to
  // run.
  if (wait == 0) bbol = 1;
  else alarm[0] = wait;
}

void obj_star_wash::on_alarm(int n) {
  if (n == 0) bbol = 1;
}

void obj_star_wash::on_step() {
  if (!bbol) return;
  // Steps of 0.05 and 0.1 do not add up exactly in binary; the tolerance keeps rounding from
  // costing an extra step. A sparkle grows from 0.5 to 1 in 10 steps, then fades and shrinks for
  // 10 and is destroyed.
  constexpr double kEps = 1e-9;
  if (bol == 0) {
    if (image_alpha < 1) image_alpha = std::min(1.0, image_alpha + 0.1);
    if (image_xscale < 1 - kEps) image_xscale = image_yscale = image_xscale + 0.05;
    if (image_xscale >= 1 - kEps) bol = 1;
  } else {
    if (image_alpha > 0) image_alpha = std::max(0.0, image_alpha - 0.1);
    if (image_xscale > 0.5 + kEps) image_xscale = image_yscale = image_xscale - 0.05;
    if (image_alpha <= kEps) destroy();
  }
}

}  // namespace game
