/*
 * Runs the hint hands that act out a drag or a tap for the child. A dragging hand waits on an
 * alarm, then glides to its target while on_step steers the tool; a second alarm after the glide
 * sends the tool home and destroys the hand. The subclasses supply what differs through blocked(),
 * start_extra() and removed(). Enabling the tools again hangs on on_destroy, so it also happens
 * when a hand is destroyed early.
 */
#include "vehicle_service/service_help.h"

#include <cmath>

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/navigation/navigation.h"
#include "shell/pause/obj_pause.h"
#include "shell/rooms.h"
#include "vehicle_service/fuel_station.h"

namespace game {

namespace gfx = eng::gfx;

namespace {

HintAlarmOwner* hint_owner() { return eng::instance_first<HintAlarmOwner>(); }

bool is_wash(const service_tool& t) { return t.kind() != service_tool::Kind::nozzle; }

template <class Hand>
void remove_all_and_cancel() {
  // The hand whose blocked() calls this is destroyed too, so the caller has to return at once.
  eng::instance_destroy_all<Hand>();
  if (HintAlarmOwner* c = hint_owner()) c->cancel_hint_alarm();
}

// The hands' picture: two frames, finger lifted (0) and down (1).
eng::SpriteId hand_picture() { return loadSprite("game_gas/help_hand.png", "spr_service_help"); }

}  // namespace

// ---- the dragging hands ------------------------------------------------------------

void service_drag_help::on_create() {
  sprite_index = hand_picture();
  image_index = 0;
  image_speed = 0;
  tar_x = tar_y = -1;
  drag_item = 0;
  depth = kDepth;
  alarm[kStartAlarm] = kWaitFrames;
  if (blocked()) return;
  if (g().help_destr == 1) destroy();
}

void service_drag_help::on_alarm(int n) {
  if (n == kStartAlarm) {
    if (service_tool* t = idd.get()) {
      // Counted when the glide starts, so a hand removed during the 15-frame wait does not add to
      // help_cnt.
      t->help_cnt += 1;
      t->depth = kToolDepth;
      if (mode == 1) t->md = 1;
      start_extra();
      if (destroyed()) return;
    }
    drag_item = 1;
    flip();
    if (x == tar_x && y == tar_y) x -= 1;  // every glide has a length and ends
    glide_to(tar_x, tar_y, kSpeed);
  } else if (n == kEndAlarm) {
    // In show mode on_step must stop writing the tool's position, or it would hold the tool
    // against the glide home.
    if (mode == 0) drag_item = 0;
    if (service_tool* t = idd.get()) {
      if (!t->busy) {
        if (t->x == xstart && t->y == ystart) t->x += 1;
        t->glide_to(xstart, ystart, kSpeed);
      }
      // Cleared before destroy(), because wash_help::removed() calls help_removed() only on a tool
      // that is not held.
      t->md = 0;
    }
    destroy();
  }
}

void service_drag_help::on_step() {
  service_tool* t = idd.get();
  if (!t) return;
  if (mode == 1) {
    t->mt_mouse_x = x;
    t->mt_mouse_y = y;
  } else if (drag_item == 1) {
    t->x = x;
    t->y = y;
  }
}

void service_drag_help::on_path_end() {
  flip();
  alarm[kEndAlarm] = kEndFrames;
}

void service_drag_help::on_destroy() { removed(); }

void service_drag_help::on_draw_end() { draw_self(); }

bool gas_help::blocked() {
  for (service_tool* t : eng::instances<service_tool>())
    if (t->kind() == service_tool::Kind::nozzle && t->md) {
      remove_all_and_cancel<gas_help>();
      return true;
    }
  return false;
}

void gas_help::removed() {
  for (service_tool* t : eng::instances<service_tool>())
    if (t->kind() == service_tool::Kind::nozzle) t->mt_enable = 1;
}

bool wash_help::blocked() {
  if (eng::instance_exists<obj_pause>()) {
    destroy();
    return true;
  }
  // A busy (leaving) gun stands in the way only while it is the tool of the
  // round, before the gantry came.
  bool gantry = false;
  // Found in a pass of its own, since the loop below may visit the gun before the brush.
  for (service_tool* t : eng::instances<service_tool>()) gantry = gantry || t->kind() == service_tool::Kind::brush;
  for (service_tool* t : eng::instances<service_tool>()) {
    const bool gun = t->kind() == service_tool::Kind::foam_gun;
    const bool brush = t->kind() == service_tool::Kind::brush;
    if ((gun && (t->md || (t->busy && !gantry))) || (brush && t->md)) {
      remove_all_and_cancel<wash_help>();
      return true;
    }
  }
  return false;
}

void wash_help::start_extra() {
  if (moded != 1) return;
  if (service_tool* t = idd.get()) {
    const std::string s = t->demo_sound();
    if (!s.empty()) sound = snd(s);
  }
}

void wash_help::removed() {
  for (service_tool* t : eng::instances<service_tool>()) {
    if (!is_wash(*t)) continue;
    t->mt_enable = 1;
    // Only the tool this hand drove gets its sound handle. A held tool is skipped, as its sound
    // and animation are still in use.
    if (!t->md) t->help_removed(t == idd.get() ? sound : 0);
  }
  if (moded == 1)
    if (WashDemoOwner* c = eng::instance_first<WashDemoOwner>()) c->demo_done();
}

// ---- the tapping hand ----------------------------------------------------------------

void gas_tap_help::on_create() {
  sprite_index = hand_picture();
  image_index = 0;
  image_speed = 0;
  image_alpha = 0;
  image_xscale = image_yscale = 1;
  depth = kDepth;
  sc = 0;
  busy = 0;
  alarm[0] = kWaitFrames;
  if (g().help_destr == 1) destroy();
}

void gas_tap_help::on_alarm(int n) {
  if (n == 0) sc = 1;
}

void gas_tap_help::on_draw_end() {
  draw_self();
  // Reaches full alpha after about 20 draws, within the 30-frame wait before the press.
  if (image_alpha < 1) image_alpha = std::min(1.0, image_alpha + kStep);
  press_step();
}

void gas_tap_help::press_step() {
  // Repeated steps of 0.05 are not exact in binary, so the scale is compared with a tolerance.
  auto at = [this](double s) { return std::fabs(image_xscale - s) < 1e-6; };
  auto set_scale = [this](double s) { image_xscale = image_yscale = s; };
  // Scale by frame: 0.95, 0.9 (press), 0.85, 0.8, one frame that clears sc, then 0.85, 0.9, 0.95,
  // 1 and destroy(). Before the alarm sc and busy are both 0 and the scale rests.
  if (sc == 1) {
    if (at(0.8)) {
      sc = 0;  // the frame after the fourth step
      return;
    }
    set_scale(image_xscale - kStep);
    if (at(0.9)) {
      busy = 1;
      image_index = 1;
      if (mode == 1)
        if (mtObj* pump = idd.get()) pump->on_touch_press(0);
    }
  } else if (busy) {
    set_scale(image_xscale + kStep);
    if (at(1)) destroy();
  }
}

void gas_tap_help::on_destroy() {
  // Also when it goes at its creation, before the creator named the pump.
  for (obj_tapper* pump : eng::instances<obj_tapper>()) pump->mt_enable = 1;
}

}  // namespace game
