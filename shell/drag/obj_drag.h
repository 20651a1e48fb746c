// The draggable base: every item the child moves with one finger (puzzle
// pieces and slots, the cleaning tool, the stylus, the folding screen).
//
// While held (`md` 1) the step makes the item follow its finger at the grab
// offset and keeps its collision box inside the view, off the buttons and
// off the ad banner. Children keep, extend or replace these events; those
// that replace one call the drag_* pieces they still want.
//
// The drag hint hand (obj_help_drag) reads the roles below to know how to
// treat an item it works on.
#pragma once

#include <string>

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

  // ---- roles -------------------------------------------------------------------
  // Not held inside the bottom edge of the view.
  virtual bool may_hang_below() const { return false; }
  // Touch is switched back on for every hint item whenever a hint hand ends.
  virtual bool is_hint_item() const { return false; }
  // Driven through one performed press and release by an auto-demo hand.
  virtual bool is_carried_tool() const { return false; }
  // A puzzle piece: takes the bar grab mask when a hand's path ends; a held
  // piece stops new hint hands.
  virtual bool is_puzzle_piece() const { return false; }

  // Puzzle pieces: back to the grab mask of a piece lying in the bar.
  virtual void take_bar_mask() {}
  // The sound an auto-demo hand plays when it picks the item up.
  virtual std::string pickup_sound() const;
  // An auto-demo hand ended while the item it carried was still held and had
  // not started its own work: let go of it (pieces also go back home).
  virtual void demo_abandoned() { md = 0; }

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
