// The vehicle-service tools and their hint hands.
//
// The tools (the fuel nozzle, the foam gun, the brush gantry) drag
// themselves: held, they follow their touch position. Their hint hands steer
// them only through their fields: in an auto demo a dragging hand marks the
// tool held and writes its touch position, and the tool does the rest by
// its own rules; a hand never performs a press or a release on a tool,
// changes no mask and plays no pick-up sound. At its end the tool glides
// back to where the hint began (unless it is busy). The tapping hand
// performs one press on the fuel pump.
//
//   gas_help      drags the nozzle to the filler point (mode 1 demo, 0 show)
//   wash_help     drags the foam gun or the brush (moded 1 demo, 0 show)
//   gas_tap_help  taps the pump once (mode 1 demo, 0 show)
#pragma once

#include <string>

#include "engine/core.h"
#include "shell/input/mtObj.h"
#include "shell/sound/sound.h"

namespace game {

// A tool that hint hands drive.
class service_tool : public mtObj {
 public:
  int md = 0;        // 1 while held (by a finger, or by a hand in an auto demo)
  int busy = 0;      // settled or leaving: hands do not move it
  int help_cnt = 0;  // hint hands shown on it

  enum class Kind { nozzle, foam_gun, brush };
  virtual Kind kind() const = 0;

  bool gliding() const { return path_running(); }

  // What a wash hand needs of its tool: the tool's sound in an auto demo
  // (played once), and the tool's own tidying when the hand goes while the
  // tool is not held (`sound` is the one the hand started, 0 for none).
  virtual std::string demo_sound() const { return ""; }
  virtual void help_removed(SoundRef /*sound*/) {}
};

// The car wash's controller, told when a wash hand's auto demo has ended.
// (Cancelling a controller's hint alarm goes through HintAlarmOwner.)
class WashDemoOwner {
 public:
  virtual ~WashDemoOwner() = default;
  virtual void demo_done() = 0;
};

// The dragging hands' shared design.
class service_drag_help : public eng::Instance {
 public:
  static constexpr int kDepth = -400;
  static constexpr int kWaitFrames = 15;
  static constexpr int kEndFrames = 15;
  static constexpr double kSpeed = 15;
  static constexpr int kToolDepth = -110;
  static constexpr int kStartAlarm = 0;
  static constexpr int kEndAlarm = 1;

  int mode = 0;  // 1 auto demo, 0 show
  eng::Ref<service_tool> idd;
  double tar_x = -1, tar_y = -1;
  int drag_item = 0;  // 1 while the hand carries the tool

  void on_create() override;
  void on_alarm(int n) override;
  void on_step() override;
  void on_path_end() override;
  void on_destroy() override;
  void on_draw() override {}
  void on_draw_end() override;

 protected:
  // A hand made now may not show: it removes itself (and, when the tool is
  // in the child's hand, every hand of its kind, cancelling the hint alarm).
  virtual bool blocked() = 0;
  virtual void start_extra() {}
  virtual void removed() = 0;
  void flip() { image_index = image_index < 0.5 ? 1 : 0; }
};

class gas_help : public service_drag_help {
 protected:
  bool blocked() override;
  void removed() override;
};

class wash_help : public service_drag_help {
 public:
  int& moded = mode;  // this hand's name for the mode
  SoundRef sound = 0;  // the tool sound it started, 0 for none

 protected:
  bool blocked() override;
  void start_extra() override;
  void removed() override;
};

// The tapping hand on the fuel pump.
class gas_tap_help : public eng::Instance {
 public:
  static constexpr int kDepth = -400;
  static constexpr int kWaitFrames = 30;
  static constexpr double kStep = 0.05;

  int mode = 0;  // 1 auto demo, 0 show
  eng::Ref<mtObj> idd;
  int sc = 0;    // 1 while shrinking
  int busy = 0;  // 1 once it has pressed

  void on_create() override;
  void on_alarm(int n) override;
  void on_draw() override {}
  void on_draw_end() override;
  void on_destroy() override;

 private:
  void press_step();
};

}  // namespace game
