// What a room's player for the playing bot is made of: the hand it plays
// with and the interface the bot calls. See shell/autoplay/autoplay.h for the
// bot itself and for how to teach it a room.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>

#include "engine/types.h"

namespace game::autoplay {

// The bot's finger and back key. Gestures are given in room coordinates and
// played out frame by frame through the runner's input injection (the same
// as an input script's), in window pixels through the view as it is when
// each event is sent. Gestures queue up behind the one under way.
class Hand {
 public:
  explicit Hand(uint64_t seed) : rng_(seed) {}

  // Finger 0 down, up two frames later.
  void tap(double x, double y);
  // Finger 0 down at (x1, y1), moved in `frames` even steps to (x2, y2),
  // one a frame, and lifted there.
  void drag(double x1, double y1, double x2, double y2, int frames);
  void back();
  // Nothing for `frames` frames.
  void wait(int frames);
  // A child's pause before the next move: a random wait of lo..hi frames.
  void think(int lo = 12, int hi = 40);

  // True while a gesture or a wait is under way.
  bool busy() const { return !steps_.empty() || wait_ > 0; }
  // Drops what is queued; a finger that is down is lifted where it is.
  void cancel();

  // The bot's own random numbers (seeded by --seed; the game's are never
  // touched): lo..hi inclusive.
  int random(int lo, int hi);

  // Runs this frame's part of the queued gestures (the bot calls it).
  void step();

 private:
  enum class Kind { down, move, up, back };
  struct Step {
    Kind kind;
    double x = 0, y = 0;
    int wait = 0;  // frames after this event before the next one
  };
  void send(const Step& s);

  std::deque<Step> steps_;
  int wait_ = 0;
  bool down_ = false;
  double last_x_ = 0, last_y_ = 0;
  std::mt19937_64 rng_;
};

// How the bot plays one room. A fresh player is made for every visit.
class RoomPlayer {
 public:
  virtual ~RoomPlayer() = default;
  // Called once a frame while the room runs, nothing holds input (no
  // round-end wipe, no room transition) and the hand is idle. Reads the live
  // state of the room's objects and acts only through the hand.
  virtual void act(Hand& hand) = 0;
  // Frames one visit may take before the bot gives up on the room as one it
  // cannot finish.
  virtual int frame_budget() const { return 120 * eng::kFps; }
};

using PlayerFactory = std::function<std::unique_ptr<RoomPlayer>()>;

// A factory for rows of the room table: `r.player = autoplay::player<P>(args...)`.
template <class P, class... Args>
PlayerFactory player(Args... args) {
  return [=] { return std::unique_ptr<RoomPlayer>(new P(args...)); };
}

}  // namespace game::autoplay
