#pragma once

#include "engine/core.h"

namespace game {

// Persistent room timer: whole seconds spent in the current room (the pause
// room not counted) and their bucket 0..10 for the analytics.
class Analytic : public eng::Instance {
 public:
  Analytic();
  void on_room_start() override;
  void on_alarm(int n) override;
  void on_step() override;

  int time = 0;       // seconds in the current room
  int timer = 0;      // bucket of `time`
  int timer_pre = 0;  // bucket of the previous step
};

}  // namespace game
