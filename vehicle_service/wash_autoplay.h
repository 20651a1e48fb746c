// How the playing bot washes the vehicle (shell/autoplay): it waits while a
// voice line plays, a hint hand works or a tool is locked or gliding; in the
// foam phase it drags the foam gun so that its spray passes over a part of
// the vehicle not foamed yet, again and again until the gun leaves; then it
// drags the brush gantry to the left until the scrub is done and back to the
// right until it rolls off.
#pragma once

#include "shell/autoplay/player.h"

namespace game {

class wash_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
  int frame_budget() const override { return 150 * eng::kFps; }
};

}  // namespace game
