// The monkey: a seeded generator of random input for robustness runs. Taps,
// drags with one to five fingers, bursts of several fingers landing in one
// frame, the back key and the developer keys, at random places of the window
// and at the touchable objects on screen. It is a runner input source
// (eng::set_input_source), like the bot; same seed, same input.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "engine/types.h"

namespace game::autoplay {

class Monkey {
 public:
  explicit Monkey(uint64_t seed) : rng_(seed) {}
  // One frame of input.
  void frame();
  // Lifts every finger that is down.
  void lift_all();

 private:
  struct Finger {
    int left = 0;  // frames until it lifts; 0: up
    double x = 0, y = 0, dx = 0, dy = 0;
  };
  double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  eng::Vec2 point();  // a random place, or half the time a touchable's
  void land(int finger, int frames, double speed);

  std::array<Finger, 5> fingers_{};
  std::mt19937_64 rng_;
};

}  // namespace game::autoplay
