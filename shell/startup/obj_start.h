#pragma once

#include <string>

#include "engine/core.h"

namespace game {

// The logo room's one object: starts the game (shared state and settings
// files), plays the logo with its sound, makes the persistent game_control
// one second after the logo and sends the player to the first screen.
class obj_start : public eng::Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_animation_end(const std::string& animation) override;
  void on_alarm(int n) override;
  void on_destroy() override;

 private:
  void logo_end();
  void free_logo();

  bool logo_done_ = false;
};

}  // namespace game
