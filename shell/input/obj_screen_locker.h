// The modal dimmer. A dialog, the parental gate and the pause put one
// directly below their frame: it darkens the visible area and takes every
// press that nothing above it takes, turning it into its owner's user event
// `ev` (close, cancel, continue).
//
// Use: create it, then set `obj` to the owner, `ev` to the owner's event and
// `depth` to the owner's depth + 1. The owner destroys it when the modal ends.
// With mt_enable off it still dims but lets presses through.
#pragma once

#include "engine/core.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_screen_locker : public mtObj {
 public:
  void on_create() override;
  void on_touch_press(int finger) override;
  void on_draw() override;

  eng::Handle obj{};  // owner; none when empty or gone
  int ev = 0;         // owner's user event run on a press

  // The visible area at creation, which the locker covers and darkens.
  double box_x = 0, box_y = 0, box_w = 0, box_h = 0;
};

}  // namespace game
