/*
 * Steps a hand through fade-in, press and return, one frame per on_draw, with the alarm starting
 * the press. When it is removed, by itself or by remove_tap_helps, on_destroy hands the target to
 * the controller if mode is 1.
 */
#include "paleontology/action_tap_help.h"

#include <cmath>

#include "engine/draw.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

namespace {
constexpr double kEps = 0.00001;
}

void action_tap_help::on_create() {
  sprite_index = help_hand_sprite();
  image_index = 0;
  image_speed = 0;
  image_alpha = 0;
  image_xscale = image_yscale = 1;
  depth = kDepth;
  alarm[kPressAlarm] = kWaitFrames;
}

void action_tap_help::on_alarm(int n) {
  if (n == kPressAlarm) sc = 1;
}

void action_tap_help::on_draw() {
  draw_self();
  if (image_alpha < 1) image_alpha = std::min(1.0, image_alpha + 0.05);
  double s = image_xscale;
  if (sc == 1) {
    // The scale runs 1, 0.95, 0.9 (pressed picture, busy set), 0.85, 0.8, then back up by 0.025 a
    // frame; kEps absorbs the rounding of these sums.
    if (s > 0.8 + kEps) {
      s -= 0.05;
      if (std::fabs(s - 0.9) < kEps) {
        image_index = 1;
        busy = 1;
      }
    } else {
      sc = 0;
    }
  } else if (s < 1 - kEps) {
    s += 0.025;
  }
  if (std::fabs(s - 1) < kEps) s = 1;
  image_xscale = image_yscale = s;
  // Before the press sc is 0 and the scale is 1 as well, so without busy the hand would vanish on
  // its first frame.
  if (busy && sc == 0 && s == 1) destroy();
}

void action_tap_help::on_destroy() {
  if (mode != 1) return;
  for (eng::Instance* i : eng::instances<eng::Instance>())
    if (auto* owner = dynamic_cast<TapDemoOwner*>(i)) owner->demo_tap(eng::resolve(idd));
}

action_tap_help* make_tap_help(double x, double y, eng::Instance* target, int mode) {
  auto* h = eng::instance_create<action_tap_help>(x, y);
  h->idd = target ? target->id() : eng::Handle{};
  h->mode = mode;
  return h;
}

void remove_tap_helps() { eng::instance_destroy_all<action_tap_help>(); }

}  // namespace game
