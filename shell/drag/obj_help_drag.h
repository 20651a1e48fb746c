// The drag hint hand: shows the child how to drag an item to its target.
//
// mode 0 (show): after a 15-frame wait the hand carries the item to the
// target at 15 units a frame, waits 15 frames and puts it back where it
// started. mode 1 (auto demo): the hand performs the drag with the real item,
// which reacts as if the child had dragged it (a piece snaps, a tool works).
//
// Whenever a hand ends, touch is switched back on for every hint item:
// callers that lock their items before asking for a hint rely on it.
#pragma once

#include "engine/core.h"
#include "shell/drag/obj_drag.h"

namespace game {

// The owners of hint items (the mini-game controllers): a hand made while an
// item that blocks hints is held removes every hand and cancels the owner's
// hint alarm.
class HintAlarmOwner {
 public:
  virtual ~HintAlarmOwner() = default;
  virtual void cancel_hint_alarm() = 0;
};

class obj_help_drag : public eng::Instance {
 public:
  static constexpr int kDepth = -400;
  static constexpr int kWaitFrames = 15;
  static constexpr int kEndFrames = 15;
  static constexpr double kSpeed = 15;
  static constexpr int kStart = 1;  // user event: start of the move

  int mode = 0;
  double tar_x = -1, tar_y = -1;
  eng::Ref<obj_drag> idd;
  int drag_item = 0;

  void on_create() override;
  void on_user(int n) override;
  void on_alarm(int n) override;
  void on_step() override;
  void on_path_end() override;
  void on_destroy() override;

  // A puzzle piece settled: flip the frame, stop where the hand is (no path
  // end) and end 15 frames later.
  void stop();

 private:
  void flip() { image_index = image_index < 0.5 ? 1 : 0; }
  bool ended_ = false;  // the end timer has put the item back
};

// The hint hands' picture, two frames (open hand, pressing hand), built in:
// loaded once for the run (again only when the drawing context was made anew).
eng::SpriteId help_hand_sprite();

// Makes one hand at (x1, y1) that takes `item` to (x2, y2) in `mode`.
void help_drag(double x1, double y1, double x2, double y2, int mode, obj_drag* item);

}  // namespace game
