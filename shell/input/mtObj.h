// The touchable base. Every object that takes touches derives from mtObj;
// obj_mtPool delivers the touch events to it and keeps its mt_ fields.
//
// Events a touchable receives (all from obj_mtPool's begin-step, before any
// step of the frame; the finger is 0..4):
//   on_touch_press          a finger went down on it and nothing nearer was hit
//   on_touch_release_over   its holding finger lifted while over it
//   on_touch_release        its holding finger lifted, wherever
//   on_touch_global_press   (mt_global only) any finger went down
//   on_touch_global_release (mt_global only) any finger lifted; by default
//                           this is handled as a release (on_touch_release)
//
// A touchable that reacts to nothing still takes the presses that land on it,
// so nothing below it sees them: frames of modal panels rely on that.
#pragma once

#include "engine/core.h"

namespace game {

// Anything that wants the back key: the dispatcher hands the key to the
// instance with the smallest depth whose track_back_key is set (its
// on_back_key runs). Touchables have it through mtObj; other objects derive
// from it next to eng::Instance.
class BackKeyTracker {
 public:
  virtual ~BackKeyTracker() = default;
  int track_back_key = 0;
  virtual void on_back_key() {}
};

class mtObj : public eng::Instance, public BackKeyTracker {
 public:
  // Off: the dispatcher skips the instance entirely (no events, no field
  // updates), and it does not shield what lies below it.
  int mt_enable = 1;
  // On: also a global press and release for every finger, wherever it is.
  int mt_global = 0;
  // 1: the point test follows the instance's collision mask (its turned box,
  // or the solid pixels where the sprite has a precise mask); 0: the
  // axis-aligned bounding box.
  int mt_prec = 1;
  // The finger holding the instance, -1 when none.
  int mt_devId_p = -1;
  // Room position of the finger driving the instance, and its previous value.
  double mt_mouse_x = 0, mt_mouse_y = 0;
  double mt_mouse_xprev = 0, mt_mouse_yprev = 0;
  // 1 while the holding finger is over the instance.
  int mt_over = 0;
  // The finger of the last global press.
  int mt_globalDevId = -1;

  // The touch events (see above).
  virtual void on_touch_press(int /*finger*/) {}
  virtual void on_touch_release(int /*finger*/) {}
  virtual void on_touch_release_over(int /*finger*/) {}
  virtual void on_touch_global_press(int /*finger*/) {}
  // A global lift counts as a release. A child that overrides this and still
  // wants the release calls mtObj::on_touch_global_release.
  virtual void on_touch_global_release(int finger) { on_touch_release(finger); }
};

}  // namespace game
