// The pause menu. The pause button obj_PauseBtn (placed in every mini-game
// room, or the back key there) creates obj_pause, which takes a picture of
// the drawn area, pauses all audio, holds the game room with everything in
// it and changes to rm_pause directly. There the blurred picture, the panel,
// a picture of the paused mini-game and three buttons: continue (the held
// room goes on where it stopped), replay (the room starts afresh) and home
// (through the round-end wipe to the main menu).
#pragma once

#include <string>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"
#include "shell/ui/obj_btn.h"

namespace game {

class obj_screen_locker;

class obj_PauseBtn : public obj_btn {
 public:
  static constexpr int kDepth = -990;
  static constexpr double kX = 968, kY = 56;

  obj_PauseBtn();
  void on_create() override;
  void on_user(int n) override;
  void on_back_key() override;
  void on_draw() override;
  void on_draw_end() override;

  // Back to rest: no press animation running, every button enabled.
  void reset_press();
};

class obj_pause : public eng::Instance, public BackKeyTracker {
 public:
  static constexpr int kGoBack = 0;    // user event: back to the game room
  static constexpr int kContinue = 1;  // user event: continue
  static constexpr int kOpen = 0, kModeContinue = 1, kModeReplay = 2, kModeHome = 3;

  obj_pause();
  void on_create() override;
  void on_room_start() override;
  void on_room_end() override;
  void on_step() override;
  void on_user(int n) override;
  void on_back_key() override;
  void on_draw() override;
  void on_destroy() override;

  int goto_room = eng::kNone;
  int mode = kOpen;
  eng::SpriteId scr_sprite{};
  eng::SpriteId spr_pic{};
  eng::Ref<obj_screen_locker> scr;
  double pix_s = 1;

 private:
  void free_snapshot();
  bool resumed_ = false;
};

// The picture name of the paused room ("" for none).
std::string pause_picture(int room, int stage);

// A level event of the paused room, sent from the pause room.
void pause_event(const std::string& id);

class obj_pBack : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};
class obj_pRetry : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};
class obj_pHome : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};

}  // namespace game
