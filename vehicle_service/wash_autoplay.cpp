#include "vehicle_service/wash_autoplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core.h"
#include "shell/autoplay/autoplay.h"
#include "shell/core/globals.h"
#include "vehicle_service/service_help.h"
#include "vehicle_service/wash_brush.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_round.h"
#include "vehicle_service/wash_vehicle.h"

namespace game {

namespace {

// Frames for a drag of `distance` room units, as an unhurried child's.
int drag_frames(double distance, double speed) {
  return std::clamp(static_cast<int>(distance / speed), 8, 60);
}

bool ready(const service_tool& t) { return t.mt_enable && !t.busy && !t.md && !t.gliding(); }

}  // namespace

void wash_player::act(autoplay::Hand& hand) {
  if (autoplay::voice_line_playing() || eng::instance_exists<wash_help>()) return;
  const obj_wash_controll* c = obj_wash_controll::find();
  if (!c) return;
  const Globals& G = g();

  if (c->mode == 1) {
    const obj_gwash_pistol* gun = c->gun.get();
    const obj_wash_ts* v = c->vehicle.get();
    if (!gun || !v || !ready(*gun)) return;
    // A spot not foamed yet; the cone stands in front of the gun, so the
    // gun goes to the spot's right.
    std::vector<const GridPoint*> open;
    for (const GridPoint& p : v->llist)
      if (p.state == 0) open.push_back(&p);
    double tx = gun->x - 300, ty = gun->y + 100;
    if (!open.empty()) {
      const GridPoint* p = open[static_cast<size_t>(hand.random(0, static_cast<int>(open.size()) - 1))];
      tx = p->x - obj_g2_foamTriangle::kDx;
      ty = p->y - obj_g2_foamTriangle::kDy;
    }
    tx = std::clamp(tx, G.view_x + 40, G.view_x_end - 40);
    ty = std::clamp(ty, G.view_y + 40, G.view_y_end - 40);
    hand.drag(gun->x, gun->y, tx, ty, drag_frames(std::hypot(tx - gun->x, ty - gun->y), 14));
    hand.think(6, 20);
    return;
  }

  const obj_shetka* front = c->front.get();
  if (!front || !ready(*front)) return;
  // Far past the end of the pass: the gantry trails the finger.
  const double tx = front->stage == 1 ? std::max(G.view_x + 20, front->x - 500)
                                      : std::min(G.view_x_end - 20, front->x + 500);
  hand.drag(front->x, front->y, tx, front->y, drag_frames(std::fabs(tx - front->x), 16));
  hand.think(6, 20);
}

}  // namespace game
