#include "vehicle_service/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/collision.h"
#include "engine/core.h"
#include "engine/skeleton.h"
#include "shell/autoplay/autoplay.h"
#include "vehicle_service/fuel_station.h"
#include "vehicle_service/service_help.h"

namespace game {

void fuel_player::act(autoplay::Hand& hand) {
  if (autoplay::voice_line_playing() || eng::instance_exists<gas_help>() || eng::instance_exists<gas_tap_help>())
    return;
  obj_fuel_controll* c = obj_fuel_controll::find();
  if (!c) return;
  obj_gfuel_pistol* gun = c->nozzle.get();
  obj_tapper* pump = c->pump.get();
  if (!gun || !pump || gun->md || gun->gliding()) return;

  if (!gun->busy) {
    if (!gun->mt_enable) return;
    // Take the nozzle by the middle of its box and move the hand so that the
    // nozzle itself arrives on the filler point (it snaps on the way).
    const eng::Rect b = eng::collision::bbox(*gun);
    const double fx = (b.left + b.right) / 2, fy = (b.top + b.bottom) / 2;
    const double tx = gun->pos_x + (fx - gun->x), ty = gun->pos_y + (fy - gun->y);
    const double d = std::hypot(tx - fx, ty - fy);
    hand.drag(fx, fy, tx, ty, std::clamp(static_cast<int>(d / 25), 8, 40));
    hand.think();
    return;
  }
  // Inserted: one tap each time the pump stands idle, four in all.
  if (!pump->mt_enable || pump->busy || pump->cnn >= 4 || eng::skel::animation(*pump) != "idle") return;
  const auto p = eng::skel::bone_position(*pump, "pump");
  if (!p) return;
  hand.tap(p->x, p->y);
  hand.think(6, 20);
}

}  // namespace game
