/*
 * Makes English the current language, has the settings stored, then leaves for the menu.
 */
#include "shell/startup/scr_def_lang.h"

#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"

namespace game {

void scr_def_lang() {
  g().current_mod = "en";
  set_setting();
  room_goto_ext(rm_menu, kSwapFade, true);
}

}  // namespace game
