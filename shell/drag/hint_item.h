// An item the drag hint hand works on: the puzzle pieces, and the cleaning
// tool, the stylus, the scan pad and the folding screen. A draggable returns
// its HintItem from obj_drag::hint_item(); the hand asks nothing else about
// what the item is.
#pragma once

#include <string>

namespace game {

class HintItem {
 public:
  static constexpr const char* kDefaultPickupSound = "snd_puzzle_pickup";

  virtual ~HintItem() = default;

  // The hand's glide reached its target (a piece takes its bar grab mask).
  virtual void hint_path_end() {}
  // While the child holds this item, a new hand removes every hand and
  // cancels its owner's hint alarm instead of showing anything.
  virtual bool hint_blocked_while_held() const { return false; }
  // The sound an auto-demo hand plays when it picks the item up.
  virtual std::string hint_pickup_sound() const { return kDefaultPickupSound; }
  // An auto demo works the item through one performed press, and its release
  // when the hand ends (a carried tool), instead of only carrying it.
  virtual bool hint_demo_presses() const { return false; }
  // An auto-demo hand ended while the item was still held and had not
  // started its own work: let go of it.
  virtual void hint_let_go() = 0;
};

}  // namespace game
