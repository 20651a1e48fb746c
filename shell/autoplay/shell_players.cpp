#include "shell/autoplay/shell_players.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core.h"
#include "engine/platform.h"
#include "shell/autoplay/autoplay.h"
#include "shell/language/lang_control.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/pause/obj_pause.h"
#include "shell/startup/scr_def_lang.h"
#include "shell/texts/loc_table.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"
#include "shell/ui/obj_dlg_btn.h"

namespace game::autoplay {

namespace {

bool can_tap(const mtObj* t) { return t && t->mt_enable && t->visible; }

// Closes the open dialog with its close button, or the back key; false when
// there is none.
bool close_dialog(Hand& hand) {
  obj_dlg* d = eng::instance_first<obj_dlg>();
  if (!d) return false;
  obj_btn_close* close = d->ist.get();
  if (can_tap(close))
    hand.tap(close->x, close->y);
  else
    hand.back();
  hand.think(30, 60);
  return true;
}

}  // namespace

void menu_player::act(Hand& hand) {
  if (close_dialog(hand)) return;
  obj_menu_carousel* c = eng::instance_first<obj_menu_carousel>();
  if (!c || c->btns.empty()) return;
  // The row at rest on a whole stage.
  if (c->md || c->move_to != -1 || c->pre_dpos != 0 || c->pos != std::floor(c->pos)) return;
  const int last = c->size - 1;
  const int target = stage_to_start();
  if (target >= last) {
    finish(0, "chapter played");
    return;
  }
  obj_btn_game* tile = c->btns[static_cast<size_t>(target)].get();
  if (!tile) return;
  if (tile->lock) {
    finish(1, "stage " + std::to_string(target) + " is locked");
    return;
  }
  const int pos = static_cast<int>(c->pos);
  // A tap on the active tile starts its stage; a tap on a tile beside it
  // scrolls that tile up (the arch shows four on each side).
  const int at = target == pos ? target : pos + std::clamp(target - pos, -4, 4);
  obj_btn_game* t = c->btns[static_cast<size_t>(at)].get();
  if (!t) return;
  hand.tap(t->x, t->y);
  hand.think(40, 70);
}

void lang_player::act(Hand& hand) {
  if (eng::instance_exists<obj_dlg>()) {
    // The dialog is built a frame after it opens: wait for its buttons.
    for (const obj_dlg_btn* b : eng::instances<obj_dlg_btn>()) {
      if (b->use != scr_def_lang) continue;
      if (!can_tap(b)) return;
      hand.tap(b->x, b->y);
      hand.think(30, 60);
      return;
    }
    const obj_dlg* d = eng::instance_first<obj_dlg>();
    if (d->name == "start_lang") return;  // only its own buttons close it
    close_dialog(hand);
    return;
  }
  const lang_control* c = eng::instance_first<lang_control>();
  if (!c || c->load == 1) return;  // the download runs: wait for its end
  // The device's language as the menu names its packs.
  const std::string sys = eng::platform::system_language();
  const std::string want = sys == "in" ? "id" : get_lang(sys);
  const obj_btn_lang* pick = nullptr;
  for (const obj_btn_lang* b : eng::instances<obj_btn_lang>()) {
    if (b->locale == want && b->download == 0) pick = b;
    if (b->locale == "en" && !pick) pick = b;
  }
  if (!can_tap(pick)) return;
  hand.tap(pick->x, pick->y);
  hand.think(30, 60);
}

void pause_player::act(Hand& hand) {
  if (!looked_) {
    looked_ = true;
    hand.think(20, 60);
    return;
  }
  const obj_pBack* b = eng::instance_first<obj_pBack>();
  if (!can_tap(b)) return;
  hand.tap(b->x, b->y);
  hand.think(30, 60);
}

}  // namespace game::autoplay
