#pragma once

#include <string>
#include <vector>

#include "engine/core.h"

namespace game {

// The one persistent controller of the game, made by the logo room once the
// logo has played. It lives until the game ends.
class game_control : public eng::Instance {
 public:
  game_control();

  void on_create() override;
  void on_alarm(int n) override;
  void on_draw() override {}

  int first_start = 1;  // until the first main-menu entry has been handled
  int showCoords = 0;   // developer coordinate overlay
  int width = 180, height = 100, brd = 4;  // box of that overlay
  std::vector<std::string> loc_key, loc_val;  // text table of the current language
};

}  // namespace game
