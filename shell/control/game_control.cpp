#include "shell/control/game_control.h"

#include "engine/types.h"
#include "shell/analytics/Analytic.h"
#include "shell/core/globals.h"

namespace game {

game_control::game_control() {
  persistent = true;
  depth = -200;
}

void game_control::on_create() {
  eng::instance_create<Analytic>(1, 1);

  Globals& s = g();
  s.room_pre = eng::kNone;
  alarm[1] = eng::kFps;
  s.auto_puzzle = 1;
  s.banner_x_end = eng::room_width();
  s.banner_y_end = eng::room_height();
}

void game_control::on_alarm(int n) {
  if (n == 1) {
    // One second in: the advertising controller and the banner's size.
  }
}

}  // namespace game
