/*
 * Moves the two halves of the brush gantry and washes the vehicle as they pass. A press stores the
 * grab offset, and on_step then pulls the front half toward the touch, decides when the scrub
 * turns into the rinse and when the rinse ends, and moves the vehicle's cut lines pos, dirt_x and
 * soap_xa. The rear half reads the front's x through the controller and follows more slowly. Once
 * the rinse is done both halves glide out, and the end of the front's glide triggers the
 * controller's ending.
 */
#include "vehicle_service/wash_brush.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/skeleton.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/navigation/navigation.h"
#include "shell/sound/sound.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_round.h"
#include "vehicle_service/wash_vehicle.h"

namespace game {

namespace skel = eng::skel;
namespace fx = eng::fx;
namespace audio = eng::audio;

namespace {

// animate() runs on each held step, so an animation that is already set is left alone.
void set_animation_once(eng::Instance& i, const char* name) {
  if (skel::animation(i) != name) skel::set_animation(i, name);
}

// Stops by asset name, not by handle, so it also covers the sound a demo hand started through
// demo_sound().
void stop_brush_sounds() {
  audio::stop_asset(obj_shetka::kSound);
  audio::stop_asset(obj_shetka::kSoundOver);
}

// A half of the gantry: its skeleton at its scale, idle.
void dress_half(eng::Instance& half, const char* file, const char* name) {
  half.sprite_index = loadSprite(file, name);
  skel::set_animation(half, kBrushIdle);
  half.image_xscale = half.image_yscale = obj_shetka::kScale;
}

}  // namespace

void brush_sounds_stop() { stop_brush_sounds(); }

// ---- the front half ----------------------------------------------------------------

void obj_shetka::on_create() {
  obj_wash_controll* c = obj_wash_controll::find();
  // The foam gun goes at once, even from the child's hand.
  if (obj_gwash_pistol* gun = c ? c->gun.get() : nullptr) {
    gun->md = 0;
    gun->mt_enable = 0;
    gun->user_event(obj_gwash_pistol::kLeave);
  }
  dress_half(*this, "game_wash/water_flows.json", "spr_brush");
  depth = kDepth;
  md = busy = help_cnt = 0;
  md_x = 0;
  stage = 1;
  kastil = send = unpressed = 0;
  first_tap = 1;

  const eng::SpriteId spray = loadSprite("game_wash/spr_spray.png", "spr_spray", 4);
  ps = fx::system_create(kSprayDepth);
  type = fx::type_create(fx::ParticleType{}
                             .set_sprite(spray, false, false, true)
                             .set_size(0.05, 0.05, 0, 0.2)
                             .set_speed(10, 15, -1, 1)
                             .set_direction(0, 359)
                             .set_blend(false)
                             .set_life(10, 20));
  em = fx::emitter_create(ps);

  // In this case mt_enable stays 0 until a wash_help hand goes, whose removed() sets it back to 1.
  if (c && c->active) {
    mt_enable = 0;
    c->rearm_hint_in(obj_wash_controll::kTutorialGantryHint);
  } else if (c) {
    c->rearm_hint();
  }
}

void obj_shetka::animate(const char* name) {
  set_animation_once(*this, name);
  if (obj_wash_controll* c = obj_wash_controll::find())
    if (obj_shetka_zad* rear = c->rear.get()) set_animation_once(*rear, name);
}

void obj_shetka::on_step() {
  // The foam that runs down the vehicle vanishes at its bottom.
  fx::liquid_delete_in_box(-1000, 490, 1000, 510);
  if (gliding() || !md) return;
  // Covers a fifth of the remaining gap per frame: from x 800 with the target at 300 it goes to
  // 700, then 620.
  x += kFollow * (mt_mouse_x + md_x - x);
  animate(stage == 1 ? kBrushScrub : kBrushRinse);
  x = std::clamp(x, kMinX, kMaxX);
  // The pass changes before the cut lines move, in the same frame.
  if (stage == 1 && kastil == 0 && x <= kScrubDone) scrub_done();
  if (stage == 2 && !send && x >= kRinseSent) {
    send = 1;
    level_event(LevelEvent{.id = "6_start_wash", .detail = std::to_string(unpressed)});
  }
  // With kRinseAt 830 and kRinseNear 90 this fires once x passes 740, well before the clamp at
  // 865.
  if (stage == 2 && !busy && std::fabs(x - kRinseAt) < kRinseNear) rinse_done();
  move_cut_lines();
}

void obj_shetka::scrub_done() {
  if (obj_wash_ts* v = obj_wash_ts::find()) {
    v->dirt_x = 0;
    v->soap_xa = 0;
  }
  // The box reaches 1024 to each side of x + 80, so at x 200 it clears foam from -744 to 1304.
  fx::liquid_delete_in_box(x + 80 - 1024, y - 550, x + 80 + 1024, y + 550);
  level_event(LevelEvent{.id = "0_hint_brush", .detail = std::to_string(help_cnt)});
  level_event("5_end_brush");
  // Reset so that the rinse reports its own hints, apart from those of the scrub.
  help_cnt = 0;
  kastil = 1;
  stage = 2;
}

void obj_shetka::rinse_done() {
  // busy has to be set before the glide ends, since on_path_end() takes a glide without it for an
  // arrival or a return.
  level_event(LevelEvent{.id = "0_hint_wash", .detail = std::to_string(help_cnt)});
  level_event("7_end_wash");
  busy = 1;
  if (obj_wash_controll* c = obj_wash_controll::find())
    if (obj_shetka_zad* rear = c->rear.get()) rear->user_event(obj_shetka_zad::kRollOff);
  md = 0;
  set_animation_once(*this, kBrushIdle);
  if (audio::asset_playing(kSound)) stop_brush_sounds();
  glide_to(kLeaveX, y, kLeaveSpeed);
}

void obj_shetka::move_cut_lines() {
  obj_wash_ts* v = obj_wash_ts::find();
  if (!v) return;
  if (stage == 2) {
    // The film stays only right of the farthest point reached.
    if (x > v->pos) v->soap_xa = v->pos = x;
    return;
  }
  // During the scrub pos is the smallest x so far; dragging back to the right changes nothing.
  if (x >= v->pos) return;
  // A new leftmost point: the foam over the whole height goes, the brushes
  // splash, the dirt shows only left of the gantry and the film from 70
  // units left of it.
  fx::liquid_delete_in_box(x - 100, y - 550, x + 260, y + 550);
  fx::emitter_line(ps, em, x + 20, y - 200, x - 40, y + 200);
  fx::emitter_burst(ps, em, type, kBurst);
  // At x 400 the foam box above spans 300 to 660, soap_xa becomes 330 and dirt_x 400.
  v->soap_xa = x - 70;
  v->dirt_x = x;
  v->pos = x;
}

void obj_shetka::on_touch_press(int /*finger*/) {
  if (busy) return;
  if (eng::instance_exists<wash_help>()) {
    // A gantry driven by a demo hand is taken over.
    eng::instance_destroy_all<wash_help>();
    md = 0;
  }
  if (md) return;
  if (first_tap) {
    first_tap = 0;
    level_event("4_start_brush");
  }
  rotate_s = snd(kSound, 1);
  if (rotate_s) audio::set_gain(rotate_s, 0);
  rotate_so = snd(kSoundOver, 1);
  if (rotate_so) {
    audio::set_gain(rotate_so, 0);
    audio::set_gain(rotate_so, 1, 200);
  }
  // A hint hand created while this is 1 destroys itself in its on_create.
  g().help_destr = 1;
  if (obj_wash_controll* c = obj_wash_controll::find()) c->cancel_hint_alarm();
  md = 1;
  // Keeps the gantry from jumping to the finger: grabbed at 780 with x 800, it aims 20 right of
  // the touch.
  md_x = x - mt_mouse_x;
}

void obj_shetka::on_touch_release(int /*finger*/) {
  note_release();
  if (eng::instance_exists<wash_help>() || eng::instance_exists<obj_help_drag>()) return;
  animate(kBrushIdle);
  stop_brush_sounds();
  // After rinse_done() a finger may still be down; its release ends here, with no new hint armed.
  if (!md || busy) return;
  md = 0;
  unpressed = 1;
  if (obj_wash_controll* c = obj_wash_controll::find()) c->rearm_hint();
}

void obj_shetka::help_removed(SoundRef /*sound*/) {
  if (audio::asset_playing(kSound) || audio::asset_playing(kSoundOver)) stop_brush_sounds();
  const std::string a = skel::animation(*this);
  if (a == kBrushScrub || a == kBrushRinse) animate(kBrushIdle);
}

void obj_shetka::on_path_end() {
  if (!busy) return;  // the arrival, or the way back after a hint
  if (obj_wash_controll* c = obj_wash_controll::find()) c->user_event(obj_wash_controll::kEnding);
  destroy();
}

// Can run at room end and again on destroy; clearing the handles makes the second call do nothing.
void obj_shetka::free_particles() {
  if (ps) fx::system_destroy(ps);
  if (type) fx::type_destroy(type);
  ps = {};
  type = {};
  em = {};
}

void obj_shetka::on_room_end() {
  if (!room_kept_for_pause()) free_particles();
}

void obj_shetka::on_destroy() { free_particles(); }

// ---- the rear half -------------------------------------------------------------------

void obj_shetka_zad::on_create() {
  dress_half(*this, "game_wash/water_flows2.json", "spr_brush2");
  if (obj_wash_ts* v = obj_wash_ts::find()) depth = v->depth + 1;
}

void obj_shetka_zad::on_step() {
  // Once sent off, only the glide moves this half; following the front as well would pull against
  // it.
  if (sent_off || path_running()) return;
  obj_wash_controll* c = obj_wash_controll::find();
  obj_shetka* front = c ? c->front.get() : nullptr;
  if (!front) return;
  // Closes a tenth of the gap per frame, half the front's rate: with the front at 400 it goes from
  // 600 to 580. It also runs while the front is not held, so the rear catches up after a release.
  x = std::clamp(x + kFollow * (front->x - x), kMinX, kMaxX);
}

void obj_shetka_zad::on_user(int n) {
  if (n != kRollOff) return;
  sent_off = 1;
  set_animation_once(*this, kBrushIdle);
  stop_brush_sounds();
  glide_to(obj_shetka::kLeaveX, y, obj_shetka::kLeaveSpeed);
}

}  // namespace game
