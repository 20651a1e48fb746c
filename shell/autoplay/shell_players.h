// The bot's players for the shell's rooms: the logo room (it waits), the
// main menu (it closes what is open and starts the stage to play), the
// language menu of a first start and the pause room.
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

// The language menu: while a download runs it waits for it; otherwise it
// taps the flag of the language the device speaks when that pack is ready,
// else English. The "start_lang" dialog of an offline first start is
// answered with its English button, any other dialog closed.
class lang_player : public RoomPlayer {
 public:
  void act(Hand& hand) override;
};

// The pause room: a short look, then the continue button.
class pause_player : public RoomPlayer {
 public:
  void act(Hand& hand) override;

 private:
  bool looked_ = false;
};

}  // namespace game::autoplay
