// How the playing bot (shell/autoplay) plays the tap-driven rooms of the
// paleontology: like a patient child it waits while a voice line plays, while
// a hint hand shows and while the tutorial's demo is still to come, and only
// then taps.
#pragma once

#include "shell/autoplay/player.h"

namespace game {

// The excavation: taps an open, unbroken stone (any one; the child cannot
// see which holds a fossil) once the pickaxe and the flying finds are gone,
// until the third fossil has reached the paleontologist.
class excavation_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

// The story and facts scenes: taps the screen, away from the pause button,
// whenever the scene waits in its idle between two actions.
class scene_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

// The tap-to-dig level: taps a block that takes touches while the character
// stands idle, until the dig ending.
class dig_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

}  // namespace game
