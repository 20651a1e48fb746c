// A dialog picture. It takes the presses that land on it and does nothing
// with them.
#pragma once

#include "shell/input/mtObj.h"
#include "shell/ui/dlg_element.h"

namespace game {

class obj_dlg_pic : public mtObj, public DlgElement {
 public:
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;
  void on_draw() override;
};

}  // namespace game
