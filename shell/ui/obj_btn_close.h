// The close button of the dialog and of the parental gate. Its owner creates
// it at its top-right corner, one depth step in front of its frame, and sets
// `obj` and `ev`; the click runs the owner's user event `ev`.
#pragma once

#include "engine/core.h"
#include "shell/ui/obj_btn.h"

namespace game {

class obj_btn_close : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;

  eng::Handle obj{};  // owner; none when empty or gone
  int ev = 0;         // owner's user event run on the click
};

}  // namespace game
