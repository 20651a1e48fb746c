// A dialog text: one of the shared text sprites (or the dialog's own),
// drawn in `col`; its collision mask is the text itself. It takes the
// presses that land on it and does nothing with them.
#pragma once

#include "engine/types.h"
#include "shell/input/mtObj.h"
#include "shell/ui/dlg_element.h"

namespace game {

class obj_dlg_text : public mtObj, public DlgElement {
 public:
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;
  void on_draw() override;

  eng::SpriteId spr_text{};
  eng::Color col = eng::kWhite;
};

}  // namespace game
