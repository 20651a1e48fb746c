// The fuel station (rm_gas): the child drags the nozzle from its hook to the
// vehicle's filler point, where it snaps in, then taps the pump four times
// while the gauge fills in four steps; the nozzle leaves, the vehicle drives
// off and the room changes to the story scene (or the tap-to-dig level at
// stages 2 and 7).
//
// The placed controller obj_fuel_controll makes everything else: the vehicle
// obj_garage_ts, the nozzle obj_gfuel_pistol with its hose, the pump
// obj_tapper and the gauge obj_gas_icon.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core.h"
#include "shell/input/mtObj.h"
#include "shell/round/round_controller.h"
#include "vehicle_service/service_help.h"

namespace game {

// The filler point of a vehicle that reaches the fuel station.
std::optional<std::array<double, 2>> get_fuel_pos(const std::string& vehicle);

class obj_gfuel_pistol;
class obj_tapper;
class obj_gas_icon;
class obj_garage_ts;

class obj_fuel_controll : public round_controller {
 public:
  // Alarms and user events.
  static constexpr int kHintAlarm = 1;
  static constexpr int kFinish = 0;
  static constexpr int kIntroDone = 15;
  static constexpr int kIntroHintFrames = 10;
  // Depths.
  static constexpr int kGaugeDepth = -9;
  static constexpr int kVehicleDepth = -10;
  static constexpr int kNozzleDepth = -100;
  static constexpr int kPumpDepth = -101;
  // Places.
  static constexpr double kHookX = 765, kHookY = 120;
  static constexpr double kNozzleX = 695, kNozzleY = 145;
  static constexpr double kTapHelpX = 890, kTapHelpY = 470;
  static constexpr double kVehicleBottom = 540;
  static constexpr double kVehicleScale = 0.96;

  obj_fuel_controll();

  std::string transport;
  int active = 0;    // the next hint is an auto demo
  int mode = 1;      // 1 nozzle, 2 pump
  int finished = 0;  // 1 once the gauge is full: no more hints
  eng::SpriteId hook;
  eng::Ref<obj_gfuel_pistol> nozzle;
  eng::Ref<obj_tapper> pump;
  eng::Ref<obj_gas_icon> gauge;
  eng::Ref<obj_garage_ts> vehicle;

  static obj_fuel_controll* find();
  // Arms the hint alarm for 8 seconds, unless the refuelling is finished.
  void rearm_hint();
  // The digits of the vehicle name ("g3_crane" -> "3").
  std::string digits() const;

  void on_draw() override {}
  void on_draw_end() override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_blocked() override { return finished != 0; }
  void show_hint() override;
  void intro_done() override { arm_hint_alarm_in(kIntroHintFrames); }
  void round_user(int n) override;

 private:
  void finish();
};

// The fuel nozzle: dragged from its hook; snaps into the filler point.
class obj_gfuel_pistol : public service_tool {
 public:
  static constexpr double kSnapDistance = 75;  // strictly closer snaps
  static constexpr double kSnapSpeed = 25;
  static constexpr double kHomeSpeed = 30;
  static constexpr double kLeaveSpeed = 40;
  static constexpr double kLeaveDistance = 2000;
  static constexpr double kOriginX = 82, kOriginY = 98;
  static constexpr double kAngle = 20;
  static constexpr int kLeave = 1;  // user event: leave the screen

  double mdx = 0, mdy = 0;
  int gun_inside = 0;  // sits in the filler: the spout is not drawn
  double pos_x = 0, pos_y = 0;  // the filler point
  double anim_val = -1, anim_step = 0.1;  // bob of the pointer
  double hand_p_alpha = 0;
  double b_width = 0, b_height = 0;  // the ad keep-out box at the top left
  eng::SpriteId spr_konec, spr_rychka, hand_for_point;

  Kind kind() const override { return Kind::nozzle; }

  void on_create() override;
  void on_step() override;
  void on_end_step() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_path_end() override;
  void on_user(int n) override;
  void on_draw() override;
  void on_draw_end() override;

 private:
  void snap();
  void draw_handle();
  void draw_gun();
};

// The pump: four accepted taps fill the tank.
class obj_tapper : public mtObj {
 public:
  int busy = 0;  // 1 after the fourth tap's animation: no more taps
  int cnn = 0;   // taps accepted, 0..4

  void on_create() override;
  void on_touch_press(int finger) override;
  void on_animation_end(const std::string& animation) override;
};

// The gauge: "idle_0", then one "action_<n>" step a tap, resting on
// "idle_<n>"; "idle_4" sends the nozzle away.
class obj_gas_icon : public eng::Instance {
 public:
  void on_create() override;
  void on_animation_end(const std::string& animation) override;
};

// The stage's vehicle: waits in its setup pose, drives off with "action"
// and then opens the next room.
class obj_garage_ts : public eng::Instance {
 public:
  int driving = 0;
  void drive_off();
  void on_animation_end(const std::string& animation) override;
};

}  // namespace game
