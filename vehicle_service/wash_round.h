// The car wash (rm_wash): the dirty vehicle stands in the middle; in phase 1
// the child sprays foam over it with the foam gun until 84 % of it is
// foamed, in phase 2 the brush gantry rolls in and is dragged to the left
// (scrub: the dirt goes, a soap film stays) and back to the right (rinse: the
// film goes). Then the gantry rolls off, sparkles pop on the clean vehicle,
// the vehicle drives off and the round-end wipe ends the stage.
//
// The placed controller obj_wash_controll runs the round: phases, tutorial
// flag "tutor_wash", the self-re-arming hint alarm with its one-second retry
// while a tool glides, the hint hand wash_help, voice lines and the ending.
#pragma once

#include <string>

#include "engine/core.h"
#include "shell/round/round_controller.h"
#include "vehicle_service/service_help.h"

namespace game {

class obj_wash_ts;
class obj_gwash_pistol;
class obj_shetka;
class obj_shetka_zad;

class obj_wash_controll : public round_controller, public WashDemoOwner {
 public:
  // Alarms.
  static constexpr int kHintAlarm = 1;
  static constexpr int kRetryAlarm = 2;
  static constexpr int kDriveOffAlarm = 3;
  // User events.
  static constexpr int kDriveOff = 0;
  static constexpr int kFoamDone = 1;
  static constexpr int kEnding = 3;
  static constexpr int kIntroDone = 15;
  static constexpr int kIntroHintFrames = 10;
  static constexpr int kDriveOffFrames = 40;
  static constexpr int kTutorialGantryHint = eng::kFps;
  // Places.
  static constexpr double kGunX = 900, kGunY = 220;
  static constexpr double kGunHint = 100, kGantryHint = 200;

  obj_wash_controll();

  int mode = 1;  // 1 foam gun, 2 brush gantry
  std::string transport;
  int active = 0;  // the next hint is an auto demo
  int washed = 0;  // 1 from the ending on: no more hints
  eng::Ref<obj_wash_ts> vehicle;
  eng::Ref<obj_gwash_pistol> gun;
  eng::Ref<obj_shetka> front;
  eng::Ref<obj_shetka_zad> rear;

  static obj_wash_controll* find() { return eng::instance_first<obj_wash_controll>(); }
  std::string digits() const;
  void demo_done() override { active = 0; }
  // The hint alarm for 8 seconds (or `frames`), unless the wash is done.
  void rearm_hint();
  void rearm_hint_in(int frames);

  void on_step() override;
  void on_draw() override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_alarm_waits() override;
  bool hint_blocked() override { return washed != 0; }
  void show_hint() override;
  void intro_done() override { rearm_hint_in(kIntroHintFrames); }
  void round_alarm(int n) override;
  void round_user(int n) override;

 private:
  void foam_done();
  void ending();
  void let_go_of_tools();
};

}  // namespace game
