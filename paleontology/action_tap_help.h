// The tap hint hand of the tap-driven rooms (excavation, story and facts
// scenes, tap-to-dig): fades in on its target, presses once, grows back and
// vanishes on frame 42. In an auto demo (mode 1) its removal also performs
// the tap it showed, through the room's controller.
//
// The hand does not look at help_destr: the hint requests that make it do
// nothing while it is set.
#pragma once

#include "engine/core.h"

namespace game {

// The controller of a room whose hint is a tap. `demo_tap` ends the auto
// demo (active = 0) and performs the press on `target` (a gone target gets
// nothing).
class TapDemoOwner {
 public:
  virtual ~TapDemoOwner() = default;
  virtual void demo_tap(eng::Instance* target) = 0;
};

class action_tap_help : public eng::Instance {
 public:
  static constexpr int kDepth = -400;
  static constexpr int kPressAlarm = 1;
  static constexpr int kWaitFrames = 30;

  int mode = 0;              // 1: auto demo, performs the tap when removed
  eng::Handle idd{};         // the tap target
  int sc = 0;                // 1 while shrinking for the press
  int busy = 0;              // 1 once pressed

  void on_create() override;
  void on_alarm(int n) override;
  void on_draw() override;
  void on_destroy() override;
};

// Makes a hand at (x, y) aimed at `target`.
action_tap_help* make_tap_help(double x, double y, eng::Instance* target, int mode);
// Removes every tap hint hand (each one in mode 1 performs its tap).
void remove_tap_helps();

}  // namespace game
