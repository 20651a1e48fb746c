#include "engine/core.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"

namespace game {

void room_goto_ext(int room, int mode, bool clear) {
  Globals& s = g();
  // Both are in place before the new room's objects are created, so their
  // creation and room start see where the player comes from.
  s.room_pre = eng::room_current();
  s.room_next_ = room;
  if (clear) FreeRes();
  picture_scene_change(room);
  eng::room_goto(room);
  obj_swap_room* swap = eng::instance_create<obj_swap_room>(0, 0);
  swap->type = mode;
  swap->user_event(0);
}

bool room_kept_for_pause() { return eng::room_is_persistent(eng::room_current()); }

}  // namespace game
