// The car wash's foam gun (obj_gwash_pistol): it hangs at the right of the
// room, bobbing; held, it follows the finger, sprays a jet of particles and
// pushes the invisible spray cone over the vehicle; released, it glides
// home; once the vehicle is foamed enough it leaves to the right with its
// hose. It keeps inside the view, off the buttons and out of the ad boxes.
#pragma once

#include <string>

#include "engine/core.h"
#include "vehicle_service/wash_tool.h"

namespace game {

class obj_g2_foamTriangle;

class obj_gwash_pistol : public wash_tool {
 public:
  static constexpr int kDepth = -100;
  static constexpr int kSprayDepth = -101;
  static constexpr int kLeave = 1;  // user event: leave the screen
  static constexpr double kHomeSpeed = 30, kLeaveSpeed = 30;
  static constexpr double kLeaveDx = 2000, kLeaveDy = -100;
  static constexpr double kBob = 5, kBobStep = 0.5;
  static constexpr int kSprayBurst = 40;
  static inline const char* const kSpraySound = "gc_wash_soapspray";
  static inline const char* const kSprayOverSound = "gc_wash_soapspray_over";

  double mdx = 0, mdy = 0;
  int finish = 0;  // 1 once the vehicle is 84 % foamed
  int stage = 2;   // the hint hand goes 100 units to the left
  int first_tap = 1;
  double cnn = 0;  // the bob: offset from the rest height
  int bol = 0;     // 0 rising, 1 sinking
  double b_width = 0, b_height = 0;  // the ad keep-out box at the bottom right
  SoundRef soap_s = 0, soap_so = 0;
  int leaving = 0;
  eng::Ref<obj_g2_foamTriangle> cone;

  eng::ParticleSystemId ps;
  eng::ParticleTypeId type_a, type_b;
  eng::EmitterId em;

  Kind kind() const override { return Kind::foam_gun; }
  std::string demo_sound() const override { return kSpraySound; }
  void help_removed(SoundRef sound) override;

  // Leaves the screen (busy, no cone, no sound, a glide to the right).
  void leave();

  void on_create() override;
  void on_step() override;
  void on_end_step() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_path_end() override;
  void on_user(int n) override;
  void on_draw_end() override;
  void on_room_end() override;
  void on_destroy() override;

 private:
  void stop_own_sounds();
  void free_particles();
};

}  // namespace game
