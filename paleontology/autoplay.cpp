#include "paleontology/autoplay.h"

#include <string>
#include <vector>

#include "engine/core.h"
#include "paleontology/action_tap_help.h"
#include "paleontology/excavation.h"
#include "shell/autoplay/autoplay.h"

namespace game {

namespace {

// Nothing to do while the game talks or shows the way.
bool listening() { return autoplay::voice_line_playing() || eng::instance_exists<action_tap_help>(); }

template <class T>
T* pick(autoplay::Hand& hand, const std::vector<T*>& from) {
  if (from.empty()) return nullptr;
  return from[static_cast<size_t>(hand.random(0, static_cast<int>(from.size()) - 1))];
}

}  // namespace

void excavation_player::act(autoplay::Hand& hand) {
  if (listening()) return;
  obj_stones_break_controll* c = obj_stones_break_controll::get();
  // The tutorial's demo breaks the first stone.
  if (!c || c->active || c->finished) return;
  if (eng::instance_exists<obj_pickaxe>() || eng::instance_exists<obj_drop>()) return;
  std::vector<obj_stone*> open;
  for (obj_stone* s : eng::instances<obj_stone>())
    if (!s->lock && !s->broken && s->mt_enable) open.push_back(s);
  obj_stone* s = pick(hand, open);
  if (!s) return;
  hand.tap(s->x, s->y);
  hand.think(20, 50);
}

}  // namespace game
