// The touch and back-key dispatcher. One is placed in every room that takes
// input; it needs nothing but its creation.
//
// Once a frame, in its begin-step (the only begin-step of the game, so every
// touch handler runs before any step of the frame), it reads the five fingers
// and the back key and:
//   - hands the back key to the back-key tracker with the smallest depth;
//   - visits every enabled touchable in creation order: global press and
//     release for global ones; the holder's position, over flag and release;
//     the best press candidate (smallest depth hit by a finger that went
//     down; the first visited wins a tie, and the lowest finger within one
//     instance);
//   - presses the candidate, at most one press a frame: other fingers that
//     went down in the same frame are lost. A finger that went down and up
//     within the frame is released again at once.
// While an obj_win_end exists nothing at all is delivered.
#pragma once

#include <vector>

#include <cstdint>

#include "engine/core.h"

namespace game {

class mtObj;

// Presses delivered since the program started (the monkey test watches it).
uint64_t presses_delivered();

class obj_mtPool : public eng::Instance {
 public:
  obj_mtPool();
  void on_begin_step() override;
  void on_draw() override {}

  int mt_singleMode = 1;  // the one dispatch mode there is

 private:
  void dispatch_back_key();
  void dispatch_touches();
};

// Lets go of every held finger at once (the pause opening, the app going to
// the background, a developer jump): each touchable that holds a finger gets
// its release, once, as if that finger had lifted where it is now; a holder
// that is switched off only loses the hold. The fingers stay down but hold
// nothing, so their later lift sends nobody a release. Returns the touchables
// that held a finger, in creation order, so that a caller that must also run
// the release of the others can leave these out.
std::vector<eng::Ref<mtObj>> release_all_holds();

}  // namespace game
