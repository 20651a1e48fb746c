#pragma once

#include "engine/core.h"

namespace game {

// The logo room's object: starts the game and plays the logo.
class obj_start : public eng::Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

}  // namespace game
