// The round-end wipe between stages: a full-screen animation made at the
// room centre when a stage is finished. It freezes with the screen covered
// at frame 29, where an interstitial may be shown (waiting at most 10 s for
// its answer), then opens the next stage (set_next_lvl) or, made in the pause
// room, has the pause go home. It outlives that room change, plays the rest
// of its animation over the new room and removes itself at its end.
//
// While one exists no touch and no back key reach any object (see obj_mtPool).
#pragma once

#include <string>

#include "engine/core.h"
#include "shell/sound/sound.h"

namespace game {

class obj_win_end : public eng::Instance {
 public:
  static constexpr int kDepth = -999;
  static constexpr int kStopFrame = 29;
  static constexpr int kContinue = 1;      // user event
  static constexpr int kAlarmSafety = 0;   // 10 s wait for the interstitial
  static constexpr int kAlarmNoPicture = 1;
  // A wipe without its animation removes itself this many frames after it
  // went on.
  static constexpr int kNoPictureFrames = 30;
  static inline const char* const kAnimationFile = "UI/win_end/wash_screen.json";

  obj_win_end();

  void on_create() override;
  void on_step() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_animation_end(const std::string& animation) override;
  void on_destroy() override;

  int ps = 0;        // 1 once stopped at frame 29
  SoundRef e_snd = 0;  // the wipe sound

  bool continued() const { return continued_; }

 private:
  void stop_at_cover();
  void go_on();
  void free_picture();

  bool continued_ = false;
};

// From the pause room: has the pause menu take the game home to the main menu.
void win_end_pause_home();

}  // namespace game
