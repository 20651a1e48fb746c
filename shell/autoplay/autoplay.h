// The playing bot (runner flags --autoplay and --autoplay-stages A-B): the
// game plays itself as a child would. It reads the live state of the room
// (where the pieces, slots, tools, buttons and tiles are) but acts only
// through touches and the back key, injected like an input script's, and it
// is as patient as a child: it waits for voice lines, hint hands and locked
// items. From the menu it starts the current stage (with --autoplay-stages,
// stage A), plays it to the round-end wipe and goes on with the next one,
// until the chapter is done, stage B is done, or it enters a room it has no
// player for. Once in every visit of a room with a pause button it pauses at
// a random moment between two moves and continues from the pause room. Each room visit has a frame budget; a room the bot cannot
// finish within it stops the run with exit code 1.
//
// Lines it prints on stdout, one each:
//   "autoplay: stage N"                             a stage begins
//   "autoplay: rm_x"                                a room is entered
//   "autoplay: rm_pause"                            the bot opened the pause
//   "autoplay: rm_x continued"                      and went back to rm_x
//   "autoplay: stopping in rm_x (stage N): no controller yet"   exit 0
//   "autoplay: rm_x (stage N) not finished within F frames"     exit 1
//   "autoplay: stage N is locked"                               exit 1
//   "autoplay: stages A-B played" / "autoplay: chapter played"  exit 0
//
// How to teach the bot a room
// ---------------------------
// 1. Write a player in the room's own folder (puzzles/autoplay.cpp shows
//    how): a class derived from autoplay::RoomPlayer (player.h) whose
//    act(Hand&) is called once a frame while the room runs, input is open and
//    the hand is idle. Read the room's objects (instances, positions, fields)
//    to decide, and act only through the hand: tap, drag, back, wait, think.
//    Never call game code or write a field. Wait like a child: while a voice
//    line plays (voice_line_playing), while a hint hand shows, while items
//    are locked (mt_enable 0). The room is done when the game leaves it; the
//    player does nothing at its end. Override frame_budget() when a visit
//    can take longer than two minutes.
// 2. Register it in the room's row of the room table (the folder's
//    rooms.cpp): `row.player = autoplay::player<my_room_player>();`.
// 3. The chapter run test (tests/game/autoplay) then plays the room on its
//    way through the chapter and stops at the next room without a player;
//    the monkey test visits every room that has a player.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/autoplay/player.h"

namespace game::autoplay {

struct Options {
  uint64_t seed = 0;
  int first_stage = -1;  // -1: the current stage (the progress)
  int last_stage = -1;   // -1: to the end of the chapter
};

// Starts the bot for this run: it becomes the runner's input source. Called
// by the game's install when the runner has --autoplay.
void start(const Options& options);
// Starts the bot when the runner's flags ask for it.
void start_from_run_options();
// Stops the bot (its input source is removed).
void stop();
bool running();

// Ends the run with the line "autoplay: <line>" and `exit_code` (players:
// when the room says the bot is done, e.g. the menu with nothing left).
void finish(int exit_code, const std::string& line);
// The stage the menu should start: stage A of --autoplay-stages before any
// stage was played, else the progress.
int stage_to_start();

// A room position in window pixels through the view and the letterbox as
// they are now. Fractions are kept, so even a 1 x 1 window reaches every
// room position.
eng::Vec2 room_to_window(double rx, double ry);

// What the players may ask.
bool input_held();          // a round-end wipe or a room transition holds input
bool voice_line_playing();  // a voice line is being played

// Rooms that have a player, in room-table order.
std::vector<int> rooms_with_players();

}  // namespace game::autoplay
