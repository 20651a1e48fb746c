// The bot's players for the shell's rooms: the logo room (it waits) and the
// main menu (it closes what is open and starts the stage to play).
#pragma once

#include "shell/autoplay/player.h"

namespace game::autoplay {

// Waits: a room that goes on by itself.
class waiting_player : public RoomPlayer {
 public:
  void act(Hand&) override {}
};

// The main menu: closes an open dialog with its close button (or the back
// key), waits for the row to rest, scrolls the carousel to the stage to
// start by tapping the tiles toward it, then taps the stage's tile. With
// nothing left to start (the coming soon tile) the run is over.
class menu_player : public RoomPlayer {
 public:
  void act(Hand& hand) override;
};

}  // namespace game::autoplay
