// A dialog button: a button that runs its callback script `use` when
// clicked, with its text sprite `spr` drawn on it in brown.
#pragma once

#include "shell/ui/dlg_element.h"
#include "shell/ui/obj_btn.h"
#include "shell/ui/obj_dlg.h"

namespace game {

class obj_dlg_btn : public obj_btn, public DlgElement {
 public:
  static constexpr int kRun = 0;

  void on_create() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;
  void on_user(int n) override;
  void on_draw() override;

  DlgScript use = nullptr;  // none: the click does nothing
};

}  // namespace game
