// Shared set-up of the car-wash tests: the real game, started headless up to
// its menu, then driven into the car wash at a chosen stage with a chosen
// tutorial flag, as the story scene's end does, and played by touches in
// room coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/collision.h"
#include "engine/core.h"
#include "engine/particles.h"
#include "engine/skeleton.h"
#include "engine/storage.h"
#include "game/support/game_fixture.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "vehicle_service/hose.h"
#include "vehicle_service/service_help.h"
#include "vehicle_service/wash_brush.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_round.h"
#include "vehicle_service/wash_vehicle.h"

namespace wash_test {

using game::g;

struct WashCase {
  int stage;
  const char* vehicle;
};
inline constexpr WashCase kStages[] = {
    {1, "g1_yellow_truck"}, {2, "g2_red_jeep"}, {3, "g3_crane"}, {6, "g4_mini_jeep"}, {7, "g5_long_jeep"}, {8, "g6_pickup"},
};

class WashTest : public test_support::GameFixture {
 protected:
  // Into the car wash at `stage` with "tutor_wash" at `flag`, with the slide
  // the story scene's end uses.
  void enter(int stage, int flag) {
    events_at_entry = drv->analytics().size();
    sounds_at_entry = drv->sounds_started().size();
    g().cur_stage = stage;
    g().setting["tutor_wash"] = flag;
    eng::storage::map_save("setting.json", g().setting);
    game::room_goto_ext(game::rm_wash, game::kSwapSlide, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_wash; }, 5));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
  }

  game::obj_wash_controll* controller() { return game::obj_wash_controll::find(); }
  game::obj_wash_ts* vehicle() { return game::obj_wash_ts::find(); }
  game::obj_gwash_pistol* gun() { return eng::instance_first<game::obj_gwash_pistol>(); }
  game::obj_shetka* front() { return eng::instance_first<game::obj_shetka>(); }
  game::obj_shetka_zad* rear() { return eng::instance_first<game::obj_shetka_zad>(); }

  // Runs frames until the tool may be taken: there, switched on, not
  // gliding, no hand at work.
  template <class F>
  bool wait_for(F tool, int limit = 900) {
    return drv->until(
        [&] {
          const game::service_tool* t = tool();
          return t && t->mt_enable && !t->gliding() && !eng::instance_exists<game::wash_help>();
        },
        limit);
  }

  // Finger 0 pressed on the gun and moved so that the spray cone passes over
  // the spots not foamed yet, `speed` units a frame, until the gun leaves or
  // `limit` frames have passed. Lifts the finger at the end unless `lift`
  // is false (then it stays down where it is).
  void foam_by_touch(int limit = 2400, double speed = 12, bool lift = true) {
    game::obj_gwash_pistol* gw = gun();
    ASSERT_NE(gw, nullptr);
    double fx = gw->x, fy = gw->y;
    down(fx, fy);
    drv->frames(1);
    // Spots the gun cannot bring the cone to (kept off a button or the ad
    // box) are given up after a while.
    std::vector<const game::GridPoint*> given_up;
    const game::GridPoint* aim = nullptr;
    int aimed = 0;
    for (int i = 0; i < limit && gun() && !gun()->busy; ++i) {
      // The open spot nearest to where the cone stands now.
      const game::obj_wash_ts* v = vehicle();
      const double cx = gun()->x + game::obj_g2_foamTriangle::kDx, cy = gun()->y + game::obj_g2_foamTriangle::kDy;
      const game::GridPoint* best = nullptr;
      double bd = 0;
      for (const game::GridPoint& p : v->llist) {
        if (p.state || std::find(given_up.begin(), given_up.end(), &p) != given_up.end()) continue;
        const double d = std::hypot(p.x - cx, p.y - cy);
        if (!best || d < bd) best = &p, bd = d;
      }
      if (!best) break;
      aimed = best == aim ? aimed + 1 : 0;
      aim = best;
      if (aimed > 60) given_up.push_back(best);
      const double dx = best->x - cx, dy = best->y - cy, d = std::hypot(dx, dy);
      // From where the gun is (held at its centre), toward the spot; the
      // finger stays in the view.
      const double k = d > 0 ? std::min(1.0, speed / d) : 0;
      fx = std::clamp(gun()->x + dx * k, g().view_x + 1, g().view_x_end - 1);
      fy = std::clamp(gun()->y + dy * k, g().view_y + 1, g().view_y_end - 1);
      move(fx, fy);
      drv->frames(1);
    }
    if (!lift) return;
    up(fx, fy);
    drv->frames(1);
  }

  // Finger 0 pressed on the gantry's front half and moved sideways to `tx`,
  // `speed` units a frame, then held there until `done` or `hold` frames.
  template <class P>
  void drag_gantry(double tx, P done, double speed = 12, int hold = 120) {
    game::obj_shetka* f = front();
    ASSERT_NE(f, nullptr);
    const double y = f->y;
    double fx = f->x;
    down(fx, y);
    drv->frames(1);
    while (std::fabs(tx - fx) > 1e-9 && !done()) {
      fx += std::clamp(tx - fx, -speed, speed);
      move(fx, y);
      drv->frames(1);
    }
    for (int i = 0; i < hold && !done(); ++i) drv->frames(1);
    up(fx, y);
    drv->frames(1);
  }

  // Scrub to the left, then rinse to the right: the gantry rolls off.
  void brush_by_touch() {
    ASSERT_TRUE(wait_for([&] { return front(); })) << "the gantry never came to hand";
    drag_gantry(60, [&] { return !front() || front()->stage == 2; });
    ASSERT_EQ(front()->stage, 2);
    ASSERT_TRUE(wait_for([&] { return front(); }));
    drag_gantry(960, [&] { return !front() || front()->busy; });
    ASSERT_EQ(front()->busy, 1);
  }

  // Level events of the car wash since it was entered: their ids.
  std::vector<std::string> event_ids() {
    std::vector<std::string> out;
    const auto all = drv->analytics();
    for (size_t i = events_at_entry; i < all.size(); ++i) {
      const auto& v = all[i]["values"];
      if (v.is_array() && v.size() >= 2 && v[0] == "car_wash") out.push_back(v[1]);
    }
    return out;
  }
  std::vector<nlohmann::json> events_with(const std::string& id) { return GameFixture::events_with(id, events_at_entry); }

  size_t events_at_entry = 0;
  size_t sounds_at_entry = 0;
};

}  // namespace wash_test
