/*
 * Chooses at most one tap per turn for three rooms. Each act first makes sure that no line or hint
 * is running, that the controller is past its demo and that the scene is at rest. A failed check
 * ends the turn without a tap, and since the players keep no state of their own, the next call
 * simply judges the room afresh.
 */
#include "paleontology/autoplay.h"

#include <string>
#include <vector>

#include "engine/core.h"
#include "paleontology/action_click.h"
#include "paleontology/action_scenes.h"
#include "paleontology/action_tap_help.h"
#include "paleontology/common.h"
#include "paleontology/excavation.h"
#include "shell/autoplay/autoplay.h"
#include "shell/core/globals.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

// Nothing to do while the game talks or shows the way.
bool listening() { return autoplay::voice_line_playing() || eng::instance_exists<action_tap_help>(); }

template <class T>
T* pick(autoplay::Hand& hand, const std::vector<T*>& from) {
  // The empty list is turned away first because the upper bound below would be -1; three
  // candidates give indices 0 to 2.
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

void scene_player::act(autoplay::Hand& hand) {
  if (listening() || eng::instance_exists<obj_dlg>()) return;
  obj_action_controll* c = obj_action_controll::get();
  if (!c || c->active) return;
  obj_stage_anim* layer = eng::instance_first<obj_stage_anim>();
  // On the last action cnn has reached anim_kill and no tap is made. Before that, action 2 is
  // tapped onward only while "idle_2" plays.
  if (!layer || layer->cnn >= layer->anim_kill || !layer->playing("idle_" + std::to_string(layer->cnn))) return;
  // Anywhere in the middle of the screen, but not on the pause button.
  const Globals& G = g();
  const double w = G.view_x_end - G.view_x, h = G.view_y_end - G.view_y;
  // A point inside the pause box is drawn again, up to eight times; if all eight land there, the
  // turn passes without a tap. In a view 1000 wide, x falls 250 to 750 from the left edge.
  for (int tries = 0; tries < 8; ++tries) {
    const double x = G.view_x + w * hand.random(25, 75) / 100.0;
    const double y = G.view_y + h * hand.random(30, 80) / 100.0;
    if (in_pause_box(x, y)) continue;
    hand.tap(x, y);
    hand.think(20, 50);
    return;
  }
}

void dig_player::act(autoplay::Hand& hand) {
  if (listening()) return;
  obj_action_click_controll* c = obj_action_click_controll::get();
  if (!c || c->active || c->ended) return;
  // Watch the block crumble and the character dig before the next tap.
  for (obj_action_clic_anim* layer : eng::instances<obj_action_clic_anim>())
    if (!layer->playing("idle_1")) return;
  std::vector<obj_action_click*> open;
  for (obj_action_click* b : eng::instances<obj_action_click>()) {
    // One animating block ends the turn for all of them, even if other blocks already take
    // touches.
    if (b->image_speed != 0) return;
    if (b->mt_enable) open.push_back(b);
  }
  obj_action_click* b = pick(hand, open);
  if (!b) return;
  const eng::Vec2 at = b->box_centre();
  if (in_pause_box(at.x, at.y)) return;
  hand.tap(at.x, at.y);
  hand.think(20, 50);
}

}  // namespace game
