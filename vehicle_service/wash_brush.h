// The car wash's brush gantry: the front half obj_shetka stands in front of
// the vehicle and takes the touches, the rear half obj_shetka_zad stands
// behind it and trails the front. Dragged sideways only: to the left first
// (the scrub pass: the dirt goes behind it, the foam is wiped away and a soap
// film stays), then, once far enough left, back to the right (the rinse
// pass: the film goes). Near the right end both halves roll off and the
// controller's ending follows. The gantry moves the vehicle's cut lines.
#pragma once

#include <string>

#include "engine/core.h"
#include "vehicle_service/wash_tool.h"

namespace game {

inline constexpr const char* kBrushIdle = "brush_idle";
inline constexpr const char* kBrushScrub = "brush_action_2";
inline constexpr const char* kBrushRinse = "brush_action_1";

// Idles both halves' brushes and stops the brush sounds.
void brush_sounds_stop();

class obj_shetka : public wash_tool {
 public:
  static constexpr int kDepth = -99;
  static constexpr int kSprayDepth = -98;
  static constexpr double kScale = 0.85;
  static constexpr double kDy = 6.5, kArriveX = 814, kArriveSpeed = 17;
  static constexpr double kFollow = 0.2;
  static constexpr double kMinX = 100, kMaxX = 865;
  static constexpr double kScrubDone = 200, kRinseSent = 250;
  static constexpr double kRinseAt = 830, kRinseNear = 90;
  static constexpr double kLeaveX = 1300, kLeaveSpeed = 15;
  static constexpr int kBurst = 20;
  static inline const char* const kSound = "gc_wash_brushrotation";
  static inline const char* const kSoundOver = "gc_wash_brushrotation_over";

  double md_x = 0;
  int stage = 1;  // 1 scrub (leftward), 2 rinse (rightward)
  int kastil = 0;
  int send = 0;
  int unpressed = 0;
  int first_tap = 1;
  SoundRef rotate_s = 0, rotate_so = 0;

  eng::ParticleSystemId ps;
  eng::ParticleTypeId type;
  eng::EmitterId em;

  Kind kind() const override { return Kind::brush; }
  std::string demo_sound() const override { return kSound; }
  void help_removed(SoundRef sound) override;

  // Sets the animation on both halves, when not already.
  void animate(const char* name);

  void on_create() override;
  void on_step() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_path_end() override;
  void on_room_end() override;
  void on_destroy() override;

 private:
  void scrub_done();
  void rinse_done();
  void move_cut_lines();
  void free_particles();
};

class obj_shetka_zad : public eng::Instance {
 public:
  static constexpr double kDy = -23.5, kArriveX = 784;
  static constexpr double kFollow = 0.1, kMinX = 197, kMaxX = 765;
  static constexpr int kRollOff = 0;  // user event
  int sent_off = 0;

  void on_create() override;
  void on_step() override;
  void on_user(int n) override;
};

}  // namespace game
