/*
 * Picks the flag once, at creation, and leaves for rm_langSel when the gate reports a pass.
 */
#include "shell/language/obj_lang_menu.h"

#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"

namespace game {

void obj_lang_menu::on_create() {
  obj_gate_btn::on_create();
  std::string code = safe_lang_code(g().current_mod);
  // "XX" gives lang/spr_lang_en.png.
  if (code == "XX") code = "en";
  sprite_index = loadSprite("lang/spr_lang_" + code + ".png", "spr_lang_menu");
  x = xstart = kX;
  y = ystart = kY;
}

void obj_lang_menu::on_user(int n) {
  obj_gate_btn::on_user(n);
  // Clearing matters: loadSprite ignores the path for a cached name, so "spr_lang_menu" could keep
  // the old flag.
  if (n == obj_captcha::kPassEvent) room_goto_ext(rm_langSel, kSwapFade, true);
}

}  // namespace game
