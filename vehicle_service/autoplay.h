// How the playing bot refuels at the fuel station (shell/autoplay): it waits
// while a voice line plays or a hint hand works (the tutorial's demo carries
// the nozzle and taps once by itself), drags the nozzle from its hook to the
// vehicle's filler point, then taps the pump each time it stands idle again
// until the gauge is full.
#pragma once

#include "shell/autoplay/player.h"

namespace game {

class fuel_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

}  // namespace game
