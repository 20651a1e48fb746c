/*
 * The owner's handle is resolved at each click, so a button whose owner is gone, or was not set,
 * does nothing.
 */
#include "shell/ui/obj_btn_close.h"

#include "shell/navigation/navigation.h"

namespace game {

void obj_btn_close::on_create() {
  obj_btn::on_create();
  btn_auto_align = 0;
  obj = {};
  ev = 0;
  sprite_index = loadSprite("UI/btn/spr_btn_close.png", "spr_btn_close");
}

void obj_btn_close::on_user(int n) {
  if (n != kClick) return;
  if (eng::Instance* owner = eng::resolve(obj)) owner->user_event(ev);
}

}  // namespace game
