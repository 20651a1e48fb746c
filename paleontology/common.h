// Pieces the paleontology rooms share: the arc flight of a find, the scene
// files and sound queue of the action rooms, the pause button's box, and the
// pick of a numbered voice-line take.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/kit/kit.h"

namespace game {

// ---- arc flight ------------------------------------------------------------------
// The path a find flies on from S to T: seven points rising over the middle
// of the way, each with its speed factor in percent of `speed` (room units a
// frame at 100 %).
struct ArcFlight {
  eng::Path path;
  double coef = 1;   // distance factor of the arc
  double speed = 0;  // base speed
};
ArcFlight arc_flight(double sx, double sy, double tx, double ty);
// Starts the arc flight of `inst` from where it stands to (tx, ty); its path
// end event runs on arrival, exactly at (tx, ty).
void start_arc_flight(eng::Instance& inst, double tx, double ty);

// ---- action rooms ------------------------------------------------------------------
// The skeleton files of the current stage's scene layers, one per layer, as
// paths under "chapter/na/stage<stage + 1>/" (empty at stages without a
// scene). Gives the room background the action rooms' skeleton
// "background/fon.json" ("spr_bg_act").
std::vector<std::string> get_stage_anim();
// Refills the shared queue queue_sfx with the current stage's sounds.
void get_queue_sfx();
// The next queued sound name, taken off the queue ("" when it is empty).
std::string next_queued_sound();
// The story line of the current stage: "hst<k>_NA_<dino>".
std::string story_line();
// The number of actions of a scene skeleton with `animations` animations.
inline int scene_actions(int animations) { return animations / 2 + 1; }

// ---- pause button --------------------------------------------------------------
// The room's pause button (obj_PauseBtn), when there is one.
eng::Instance* pause_button();
// Whether a room point lies in the pause button's box (false without one).
bool in_pause_box(double x, double y);
// The pause button stops taking touches / goes away.
void pause_button_off();
void pause_button_remove();

}  // namespace game
