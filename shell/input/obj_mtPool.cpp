#include "shell/input/obj_mtPool.h"

#include <array>
#include <cstdint>

#include "engine/collision.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "shell/input/mtObj.h"
#include "shell/roundend/obj_win_end.h"

namespace game {

namespace {

using eng::input::kFingers;

uint64_t g_presses = 0;

// The release of a finger that lifted from its holder. The hold ends even
// when the holder is switched off; it just hears nothing then.
void release_hold(mtObj& t, int k, bool over) {
  const eng::input::Finger& f = eng::input::finger(k);
  if (t.mt_enable) {
    t.mt_mouse_x = f.x;
    t.mt_mouse_y = f.y;
    if (over) t.on_touch_release_over(k);
    if (!t.destroyed()) t.on_touch_release(k);
  }
  t.mt_over = 0;
  t.mt_devId_p = -1;
}

}  // namespace

std::vector<eng::Ref<mtObj>> release_all_holds() {
  std::vector<eng::Ref<mtObj>> held;
  for (mtObj* t : eng::instances<mtObj>()) {
    // A handler of an earlier release may have removed or freed this one.
    if (t->destroyed() || t->mt_devId_p < 0 || t->mt_devId_p >= kFingers) continue;
    held.emplace_back(t);
    release_hold(*t, t->mt_devId_p, false);
  }
  return held;
}

uint64_t presses_delivered() { return g_presses; }

obj_mtPool::obj_mtPool() { visible = false; }

void obj_mtPool::on_begin_step() {
  // Going to the background lets go of every held finger: nothing stays
  // held (a tile, a dragged piece) while the app is away, and a finger that
  // is still down on return holds nothing.
  if (eng::platform::app_paused_by_os()) release_all_holds();
  // The round-end wipe owns the screen: no touch and no back key this frame.
  if (eng::instance_exists<obj_win_end>()) return;
  if (eng::input::back_pressed()) dispatch_back_key();
  dispatch_touches();
}

void obj_mtPool::dispatch_back_key() {
  BackKeyTracker* best = nullptr;
  double best_depth = 99999;
  for (eng::Instance* i : eng::instances<eng::Instance>()) {
    auto* tracker = dynamic_cast<BackKeyTracker*>(i);
    if (!tracker || !tracker->track_back_key) continue;
    if (i->depth < best_depth) {
      best = tracker;
      best_depth = i->depth;
    }
  }
  if (best) best->on_back_key();
}

void obj_mtPool::dispatch_touches() {
  std::array<bool, kFingers> pressed{}, released{};
  for (int k = 0; k < kFingers; ++k) {
    pressed[k] = eng::input::finger(k).pressed;
    released[k] = eng::input::finger(k).released;
  }

  mtObj* cand = nullptr;
  int cand_finger = -1;
  double cand_depth = 4294967296.0;  // 2^32

  for (mtObj* t : eng::instances<mtObj>()) {
    // What earlier handlers of this pass did (destroyed, switched off) counts.
    if (t->destroyed()) continue;
    if (!t->mt_enable) {
      // Switched off while holding: the lift still ends the hold, silently.
      if (t->mt_devId_p >= 0 && t->mt_devId_p < kFingers && released[t->mt_devId_p]) release_hold(*t, t->mt_devId_p, false);
      continue;
    }

    if (t->mt_global) {
      for (int k = 0; k < kFingers && !t->destroyed(); ++k) {
        const eng::input::Finger& f = eng::input::finger(k);
        if (pressed[k]) {
          t->mt_globalDevId = k;
          t->mt_mouse_x = f.x;
          t->mt_mouse_y = f.y;
          t->on_touch_global_press(k);
          if (t->destroyed()) break;
        }
        if (released[k]) {
          t->mt_mouse_x = f.x;
          t->mt_mouse_y = f.y;
          t->on_touch_global_release(k);
          if (t->destroyed()) break;
        }
        if (k == t->mt_globalDevId) {
          t->mt_mouse_x = f.x;
          t->mt_mouse_y = f.y;
        }
      }
      if (t->destroyed() || !t->mt_enable) continue;
    }

    for (int k = 0; k < kFingers; ++k) {
      const bool holds = t->mt_devId_p == k;
      const bool candidate = pressed[k] && t->depth < cand_depth;
      if (!holds && !candidate) continue;

      const eng::input::Finger& f = eng::input::finger(k);
      const bool hit = eng::collision::point_hits(*t, f.x, f.y, t->mt_prec != 0);

      if (holds) {
        t->mt_mouse_xprev = t->mt_mouse_x;
        t->mt_mouse_yprev = t->mt_mouse_y;
        t->mt_mouse_x = f.x;
        t->mt_mouse_y = f.y;
        t->mt_over = hit ? 1 : 0;
      }
      if (candidate && hit) {
        cand = t;
        cand_finger = k;
        cand_depth = t->depth;
      }
      if (holds && released[k]) {
        release_hold(*t, k, hit);
        if (t->destroyed() || !t->mt_enable) break;
      }
    }
  }

  if (!cand || cand->destroyed()) return;
  const eng::input::Finger& f = eng::input::finger(cand_finger);
  // A press on an instance already held by another finger moves the hold.
  cand->mt_devId_p = cand_finger;
  cand->mt_mouse_xprev = cand->mt_mouse_x;
  cand->mt_mouse_yprev = cand->mt_mouse_y;
  cand->mt_mouse_x = f.x;
  cand->mt_mouse_y = f.y;
  cand->mt_over = 1;
  ++g_presses;
  cand->on_touch_press(cand_finger);

  // Down and up within this frame: the lift belongs to the press just given,
  // so it is released now rather than left holding a finger that is gone.
  if (released[cand_finger] && !f.down && !cand->destroyed() && cand->mt_devId_p == cand_finger) {
    const bool over = eng::collision::point_hits(*cand, f.x, f.y, cand->mt_prec != 0);
    release_hold(*cand, cand_finger, over);
  }
}

}  // namespace game
