// How the playing bot cleans the finds (shell/autoplay): it waits while a
// voice line plays, a hint hand works or the tool is away or untouchable.
// With the brush it drags from the tool across the finds, each stroke
// aimed so the tip ends past the dirty dot farthest from where it starts;
// with the spray it drags the spray onto a brushed find and lets go there,
// then comes back once more, which washes it.
#pragma once

#include "shell/autoplay/player.h"

namespace game {

class cleaning_player : public autoplay::RoomPlayer {
 public:
  void act(autoplay::Hand& hand) override;
};

}  // namespace game
