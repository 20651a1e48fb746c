// How the playing bot revives the dinosaur (shell/autoplay): it waits while
// a voice line plays, a hint hand works or the stylus is away from home,
// then strokes the stylus from its box over the dots still to scan, the
// leftmost first, until the pad is clean; then it drags the folding screen
// across the capsule and keeps the finger down until the dinosaur wakes.
#pragma once

#include "shell/autoplay/player.h"

namespace game {

class laboratory_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

}  // namespace game
