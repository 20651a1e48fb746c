// The generic back button, placed in rooms: goes back to the room left, with
// the crossfade. The back key does the same at once.
#pragma once

#include "shell/ui/obj_btn.h"

namespace game {

class obj_btnBack : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_back_key() override;

  // Where the click goes: the room left, or the menu when there is none to
  // go back to (before the first change, or when the room left is the pause).
  static int back_room();
};

}  // namespace game
