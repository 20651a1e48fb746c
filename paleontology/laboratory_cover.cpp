// The laboratory's folding screen: it slides in from the left, wiggles once
// and is dragged sideways across the capsule, which wakes the dinosaur.
#include "engine/collision.h"
#include "paleontology/laboratory.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/sound/sound.h"

namespace game {

namespace {
constexpr double kWiggleReach = 30;
constexpr double kLeftEdgeFromView = 380;  // the right edge stays this far into the view
constexpr double kOutX = -600;
// The arrow on the screen, from its position.
constexpr eng::Rect kArrow{470, -130, 584, 130};

obj_dino_revive_controll* controller() { return obj_dino_revive_controll::get(); }
}  // namespace

obj_revive_cover* obj_revive_cover::get() { return eng::instance_first<obj_revive_cover>(); }

double obj_revive_cover::success_x() { return eng::room_width() / 2.0 - 130; }

void obj_revive_cover::on_create() {
  sprite_index = loadSprite("game_revive/revive_cover.png", "spr_revive_cover");
  mt_enable = 0;
  level_event("5_folding_screen_appeared");
}

void obj_revive_cover::on_alarm(int n) {
  if (n == kWiggleAlarm) tick = 1;
}

void obj_revive_cover::on_step() {
  if (lock) return;
  obj_dino_revive_controll* c = controller();

  if (start) {
    x += kSlideIn;
    shirma.keep();
    // From -1000 in steps of 12, the screen passes fin_pos after 67 steps and stops at -196.
    if (x >= fin_pos) {
      shirma.stop();
      if (c) {
        // On a tutorial visit the 10-frame alarm below has to come after this call, so that the
        // short delay is the one that counts.
        c->rearm();
        if (c->active) {
          snd_lfplay("ph_live_shirma_auto_hand");
          c->mode = 1;
          c->arm_hint_alarm_in(obj_dino_revive_controll::kTutorialHintFrames);
        }
      }
      mt_enable = 1;
      start = 0;
      xstart = x;
      ystart = y;
      alarm[kWiggleAlarm] = 2 * eng::kFps;
    }
  }

  if (move_back) {
    shirma.keep();
    x -= kSlideBack;
    if (x <= kOutX) {
      move_back = 0;
      shirma.stop();
      lock = 1;
    }
  }

  // Tested with the finger up or down, against the position the last drag left. move_back, set
  // below, keeps the dinosaur from being woken twice, and clearing md makes the later lift of the
  // finger do nothing.
  if (x >= success_x() && !move_back && !lock) {
    level_event("8_folding_screen_successful");
    if (c) c->cancel_hint_alarm();
    md = 0;
    mt_enable = 0;
    move_back = 1;
    if (obj_dino_revive* dino = obj_dino_revive::get()) dino->wake();
    if (c) c->glass_on = 0;
  }

  if (tick) wiggle();
  if (md) drag_horizontally();
}

// Swings right, left, right and back to rest, with tick_count counting the turns. From -196 it
// turns at -166, at -232 and at -166 again; the third turn lets it stop at -202, the first
// position at or below fin_pos. A turn to the left takes its first step back in the same call.
// tick stays set, but with both directions off further calls move nothing.
void obj_revive_cover::wiggle() {
  if (move_right) {
    x += kWiggleStep;
    if (x >= fin_pos + kWiggleReach) {
      xstart = x;
      move_right = 0;
      move_left = 1;
      ++tick_count;
    }
  }
  if (move_left) {
    x -= kWiggleStep;
    if (tick_count < 4 && x <= fin_pos - kWiggleReach) {
      move_left = 0;
      move_right = 1;
      ++tick_count;
    } else if (tick_count >= 3 && x <= fin_pos) {
      move_left = move_right = 0;
      tick_count = 0;
    }
  }
}

void obj_revive_cover::drag_horizontally() {
  const Globals& G = g();
  x = mt_mouse_x + md_x;
  // Measured after x has changed, since the box follows x. A right edge at view_x + 300 pushes the
  // screen 80 to the right.
  const double right = eng::collision::bbox(*this).right;
  if (right < G.view_x + kLeftEdgeFromView) x += G.view_x + kLeftEdgeFromView - right;
  else if (right > G.view_x_end) x -= right - G.view_x_end;
}

void obj_revive_cover::on_touch_press(int /*finger*/) {
  md = 1;
  // The grab offset keeps the screen from jumping to the finger.
  md_x = x - mt_mouse_x;
  md_y = 0;
  // A screen in the hand does not wiggle any more.
  alarm[kWiggleAlarm] = -1;
  // Otherwise a wiggle under way would go on once the screen is let go.
  tick = 0;
  move_right = move_left = 0;
  if (obj_dino_revive_controll* c = controller()) {
    c->cancel_hint_alarm();
    c->helper_off = 1;
  }
  if (mt_mouse_x >= x + kArrow.left && mt_mouse_x <= x + kArrow.right && mt_mouse_y >= y + kArrow.top &&
      mt_mouse_y <= y + kArrow.bottom)
    level_event("6_tap_arrow");
}

void obj_revive_cover::on_touch_release(int /*finger*/) {
  if (!md) return;
  drag_release();
  if (obj_dino_revive_controll* c = controller()) c->rearm();
  shirma.stop();
  // Shorter pulls, up to 295, are not reported.
  if (x > kUnsuccessfulX) level_event("7_folding_screen_unsuccessful");
}

}  // namespace game
