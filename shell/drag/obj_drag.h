// The draggable base: every item the child moves with one finger (puzzle
// pieces and slots, the cleaning tool, the stylus, the folding screen).
//
// While held (`md` 1) the step makes the item follow its finger at the grab
// offset and keeps its collision box inside the view, off the buttons and
// off the ad banner. Children keep, extend or replace these events; those
// that replace one call the drag_* pieces they still want.
//
// Items the drag hint hand (obj_help_drag) works on return their HintItem
// from hint_item().
#pragma once

#include <string>

#include "shell/drag/hint_item.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_drag : public mtObj {
 public:
  // User event fired on the item after every move the drag step makes.
  static constexpr int kDragMoved = 15;

  int md = 0;                 // 1 while held
  double md_x = 0, md_y = 0;  // item position minus finger position, taken at the press

  // Fields of the hint items the drag hint hand works on.
  int busy = 0;      // the item's own work has started (a snapped piece, a pressed tool)
  int help_cnt = 0;  // hints shown on the item

  // Not held inside the bottom edge of the view.
  virtual bool may_hang_below() const { return false; }
  // The item's part in the drag hint hand's work; nullptr for an item hints
  // never use. Touch is switched back on for every hint item whenever a hand
  // ends.
  virtual HintItem* hint_item() { return nullptr; }

  // ---- events --------------------------------------------------------------------
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;

 protected:
  // The base behaviours, for children that replace the events above.
  void drag_press();
  void drag_release();
  void drag_step();
};

}  // namespace game
