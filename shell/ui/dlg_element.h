// What the three dialog elements (buttons, texts, pictures) share: their
// layout slot and the layout editor's fields and drag.
#pragma once

#include "shell/ui/dlg_layout.h"

namespace eng {
class Instance;
}

namespace game {

struct DlgElement {
  int ind = -1;      // layout slot
  int dev_mode = 0;  // 1: the layout editor's mode (developer builds on Windows)
  int md = 0;        // 1 while held in that mode
  double md_x = 0, md_y = 0;  // element position minus the finger's, at the press

  // Press bookkeeping: md = 1 and the offset.
  void element_press(const eng::Instance& self, double fx, double fy);
  // The editor's keys for this element: Tab toggles its developer mode, Home
  // writes its position into its table. Then, while held in the developer
  // mode, it follows the finger (fx, fy) with the offset of the press.
  // True while it is being dragged.
  bool element_step(eng::Instance& self, DlgTable table, double fx, double fy);
};

// True where the layout editor may run: developer builds on Windows.
bool layout_editor_available();

// Texts and pictures: snapped onto the room's middle when less than 15 px
// from it; true when near enough for the guide line.
bool snap_to_middle(eng::Instance& self);
// The red guide line down the room's middle, drawn in the editor's mode
// while the element is near it.
void draw_middle_guide(const eng::Instance& self, const DlgElement& e);

}  // namespace game
