// How the playing bot assembles a puzzle (shell/autoplay): it waits while a
// voice line plays, a hint hand works or the pieces are locked, then drags
// the piece highest in the bar onto a free slot of its key, one at a time,
// letting each settle before the next.
#pragma once

#include "puzzles/variants.h"
#include "shell/autoplay/player.h"

namespace game {

class puzzle_player : public autoplay::RoomPlayer {
 public:
  explicit puzzle_player(Variant v) : variant_(v) {}
  void act(autoplay::Hand& hand) override;

 private:
  Variant variant_;
};

}  // namespace game
