#include "shell/autoplay/shell_players.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core.h"
#include "shell/autoplay/autoplay.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace game::autoplay {

void menu_player::act(Hand& hand) {
  if (obj_dlg* d = eng::instance_first<obj_dlg>()) {
    obj_btn_close* close = d->ist.get();
    if (close && close->mt_enable && close->visible) {
      hand.tap(close->x, close->y);
    } else {
      hand.back();
    }
    hand.think(30, 60);
    return;
  }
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

}  // namespace game::autoplay
