/*
 * A button that leads back to the room in g().room_pre; touch and back key meet in the kClick
 * event.
 */
#include "shell/ui/obj_btnBack.h"

#include "engine/types.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"

namespace game {

void obj_btnBack::on_create() {
  obj_btn::on_create();
  track_back_key = 1;
  sprite_index = loadSprite("UI/btn/spr_btn_back.png", "spr_btn_back");
}

int obj_btnBack::back_room() {
  const int pre = g().room_pre;
  return (pre == rm_pause || pre == eng::kNone) ? rm_menu : pre;
}

void obj_btnBack::on_user(int n) {
  if (n == kClick) room_goto_ext(back_room(), kSwapFade, true);
}

// Raises the click directly, so neither the press animation nor its btn_frozen check comes first.
void obj_btnBack::on_back_key() { user_event(kClick); }

}  // namespace game
