/*
 * Turns touches into spraying. A press sets md and the grab offset, the step then carries the gun
 * with the finger, and the end step limits its position once more, makes sure the cone exists and
 * emits the jet from there. The cone sets finish once enough is foamed, and the next release then
 * sends the gun off instead of home. busy shuts out step, end step and press, and leaving tells
 * on_path_end which of the two glides has ended.
 */
#include "vehicle_service/wash_foam_gun.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/particles.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/keep_out.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/navigation/navigation.h"
#include "shell/sound/sound.h"
#include "vehicle_service/hose.h"
#include "vehicle_service/wash_round.h"
#include "vehicle_service/wash_vehicle.h"

namespace game {

namespace gfx = eng::gfx;
namespace fx = eng::fx;
namespace audio = eng::audio;

namespace {

// The room box of `item` kept inside the visible area by setting its
// position from its picture's size and origin.
void set_inside_view(eng::Instance& item) {
  const Globals& G = g();
  const eng::SpriteId s = item.sprite_index;
  const double w = gfx::sprite_width(s), h = gfx::sprite_height(s);
  const double xo = gfx::sprite_xorigin(s), yo = gfx::sprite_yorigin(s);
  // The box decides whether an edge is crossed, but the new position comes from the picture's
  // unscaled size and origin: with view_y 0 and an origin 40 below the picture's top, a gun above
  // the view lands on y = 40.
  const eng::Rect b = eng::collision::bbox(item);
  if (b.top < G.view_y) item.y = G.view_y + yo;
  else if (b.bottom > G.view_y + G.game_height) item.y = G.view_y + G.game_height - (h - yo);
  if (b.left < G.view_x) item.x = G.view_x + xo;
  else if (b.right > G.view_x + G.game_width) item.x = G.view_x + G.game_width - (w - xo);
}

// The same by pushing: the top and left edges win.
void push_inside_view(eng::Instance& item) {
  const Globals& G = g();
  const eng::Rect b = eng::collision::bbox(item);
  if (b.top < G.view_y) item.y += G.view_y - b.top;
  else if (b.bottom > G.view_y_end) item.y -= b.bottom - G.view_y_end;
  if (b.left < G.view_x) item.x += G.view_x - b.left;
  else if (b.right > G.view_x_end) item.x -= b.right - G.view_x_end;
}

bool hand_about() { return eng::instance_exists<wash_help>() || eng::instance_exists<obj_help_drag>(); }

}  // namespace

void obj_gwash_pistol::on_create() {
  depth = kDepth;
  const eng::Vec2 box = dp_box(320, 50);
  b_width = box.x;
  b_height = box.y;
  sprite_index = loadSprite("game_wash/pistolet.png", "spr_gwash_pistol");
  image_speed = 0;
  md = busy = finish = help_cnt = 0;
  stage = 2;
  first_tap = 1;
  cnn = 0;
  bol = 0;
  soap_s = soap_so = 0;

  obj_hose_wash* hose = eng::instance_create<obj_hose_wash>(x, y);
  // The hose is hidden because on_draw_end draws its strip itself, just before the gun, so that
  // the gun lies over it.
  hose->target = this;
  hose->visible = false;

  const eng::SpriteId spray = loadSprite("game_wash/spr_spray.png", "spr_spray", 4);
  ps = fx::system_create(kSprayDepth);
  fx::ParticleType t;
  t.set_sprite(spray, false, false, true)
      .set_size(0.05, 0.05, 0, 0.2)
      .set_speed(15, 25, -1, 1)
      .set_blend(false)
      .set_life(5, 15);
  // Both types are made from the same t, so they share picture, size, speed and life and differ in
  // direction alone.
  type_a = fx::type_create(t.set_direction(150, 270, 2));
  type_b = fx::type_create(t.set_direction(160, 280, -2));
  em = fx::emitter_create(ps);
}

void obj_gwash_pistol::stop_own_sounds() {
  // Clearing the handles lets step, release, leave and destroy all call this without stopping a
  // sound twice.
  if (soap_s) audio::stop(soap_s);
  if (soap_so) audio::stop(soap_so);
  soap_s = soap_so = 0;
}

void obj_gwash_pistol::help_removed(SoundRef sound) {
  if (sound) audio::stop(sound);
}

void obj_gwash_pistol::on_step() {
  if (busy) return;
  if (md) {
    // Testing for a playing sound restarts the spray whenever it has run out while the gun is
    // held.
    if (!audio::asset_playing(kSpraySound)) {
      // Faded in to full volume over 100 ms.
      soap_s = snd(kSpraySound, 1);
      if (soap_s) {
        audio::set_gain(soap_s, 0);
        audio::set_gain(soap_s, 1, 100);
      }
    }
    if (!audio::asset_playing(kSprayOverSound)) soap_so = snd(kSprayOverSound, 1);
    if (soap_so) audio::set_gain(soap_so, 0);
    // The offset taken at the press keeps the gun from jumping under the finger: grabbed at x 900
    // by a touch at 880, mdx is 20, and a finger at 700 puts the gun at 720.
    x = mt_mouse_x + mdx;
    y = mt_mouse_y + mdy;
  } else {
    // The spray stops as soon as nobody holds the gun, a demo's end included.
    if (soap_s || soap_so) stop_own_sounds();
    // The turn is checked before the move, so cnn stays within -5 to 5: from 0 it rises for 10
    // steps to -5, then sinks for 20 steps to 5.
    if (cnn >= kBob) bol = 0;
    if (cnn <= -kBob) bol = 1;
    const double d = bol ? kBobStep : -kBobStep;
    cnn += d;
    y += d;
  }
  push_inside_view(*this);
  push_off_buttons(*this);
  push_below_banner(*this);
}

void obj_gwash_pistol::on_end_step() {
  if (!md || busy) return;
  const Globals& G = g();
  set_inside_view(*this);
  if (G.ad) {
    // Above the banner's place at the bottom right.
    const eng::Rect b = eng::collision::bbox(*this);
    // The gun is lifted only when it is both too low and too far right, and by just the overlap: a
    // box reaching 12 units past this line moves up 12.
    const double floor = G.view_y + G.game_height - b_height;
    if (b.bottom > floor && b.right > G.view_x + G.game_width - b_width) y -= b.bottom - floor;
  }
  // Made at the first end step of a hold and kept over later releases; the cone follows the gun by
  // itself and does nothing while md is 0.
  if (!cone) cone = eng::instance_create<obj_g2_foamTriangle>(x + obj_g2_foamTriangle::kDx, y + obj_g2_foamTriangle::kDy);
  fx::emitter_line(ps, em, x - 75, y + 10, x - 175, y - 30);
  fx::emitter_burst(ps, em, type_a, kSprayBurst);
  fx::emitter_burst(ps, em, type_b, kSprayBurst);
}

void obj_gwash_pistol::on_touch_press(int /*finger*/) {
  if (busy || gliding()) return;
  eng::instance_destroy_all<wash_help>();
  if (first_tap) {
    first_tap = 0;
    level_event("2_start_soap");
  }
  obj_wash_controll* c = obj_wash_controll::find();
  // No hint may come up while the gun is in use; the release arms the alarm again.
  if (c) c->cancel_hint_alarm();
  if (!md) {
    cnn = 0;
    md = 1;
    mdx = x - mt_mouse_x;
    mdy = y - mt_mouse_y;
  }
}

void obj_gwash_pistol::on_touch_release(int /*finger*/) {
  // Noted before any early return, so that let_go_of_tools recognises a release of this frame even
  // if it changed nothing else.
  note_release();
  if (hand_about()) return;
  // finish alone does not take the gun away: the child may go on spraying until letting go, or
  // until the cone forces the end.
  if (finish && md) {
    md = 0;
    busy = 1;
    user_event(kLeave);
    return;
  }
  if (md) {
    audio::stop_asset(kSpraySound);
    audio::stop_asset(kSprayOverSound);
    stop_own_sounds();
    if (x == xstart && y == ystart) x += 1;  // every glide has a length and ends
    glide_to(xstart, ystart, kHomeSpeed);
    md = 0;
  }
  if (obj_wash_controll* c = obj_wash_controll::find()) c->rearm_hint();
}

void obj_gwash_pistol::leave() {
  busy = 1;
  leaving = 1;
  if (obj_g2_foamTriangle* c = cone.get()) c->destroy();
  eng::instance_destroy_all<obj_g2_foamTriangle>();
  stop_own_sounds();
  glide_to(x + kLeaveDx, y + kLeaveDy, kLeaveSpeed);
}

void obj_gwash_pistol::on_user(int n) {
  if (n == kLeave) leave();
}

void obj_gwash_pistol::on_path_end() {
  // The glide home ends here as well and must leave the gun alive.
  if (!leaving) return;
  eng::instance_destroy_all<obj_hose_wash>();
  destroy();
}

void obj_gwash_pistol::on_draw_end() {
  for (obj_hose_wash* h : eng::instances<obj_hose_wash>()) h->draw_strip();
  draw_self();
}

void obj_gwash_pistol::free_particles() {
  // The ids are cleared below, so a room end followed by a destroy frees everything just once.
  if (ps) fx::system_destroy(ps);
  if (type_a) fx::type_destroy(type_a);
  if (type_b) fx::type_destroy(type_b);
  ps = {};
  type_a = type_b = {};
  em = {};
}

void obj_gwash_pistol::on_room_end() {
  if (!room_kept_for_pause()) free_particles();
}

void obj_gwash_pistol::on_destroy() {
  stop_own_sounds();
  free_particles();
}

}  // namespace game
