// Shared set-up of the fuel-station tests: the real game, started headless up
// to its menu, then driven into the fuel station at a chosen stage with a
// chosen tutorial flag, as the vehicle puzzle's drive-off does, and played
// by touches in room coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "game/support/game_fixture.h"
#include "engine/collision.h"
#include "engine/core.h"
#include "engine/skeleton.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "vehicle_service/fuel_station.h"
#include "vehicle_service/hose.h"
#include "vehicle_service/service_help.h"

namespace station_test {

using game::g;

struct StageCase {
  int stage;
  const char* vehicle;
  double fx, fy;  // filler point
  game::Room next;
};
inline constexpr StageCase kStages[] = {
    {1, "g1_yellow_truck", 382, 322, game::rm_action_lvl}, {2, "g2_red_jeep", 177, 300, game::rm_action_click_lvl},
    {3, "g3_crane", 305, 214, game::rm_action_lvl},        {6, "g4_mini_jeep", 284, 260, game::rm_action_lvl},
    {7, "g5_long_jeep", 142, 308, game::rm_action_click_lvl}, {8, "g6_pickup", 350, 328, game::rm_action_lvl},
};

class StationTest : public test_support::GameFixture {
 protected:
  // Into the station at `stage` with "tutor_gas" at `flag`, with the slide
  // the puzzle's drive-off uses.
  void enter(int stage, int flag) {
    events_at_entry = drv->analytics().size();
    sounds_at_entry = drv->sounds_started().size();
    g().cur_stage = stage;
    g().setting["tutor_gas"] = flag;
    eng::storage::map_save("setting.json", g().setting);
    game::room_goto_ext(game::rm_gas, game::kSwapSlide, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_gas; }, 5));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
  }

  game::obj_fuel_controll* controller() { return game::obj_fuel_controll::find(); }
  game::obj_gfuel_pistol* nozzle() { return eng::instance_first<game::obj_gfuel_pistol>(); }
  game::obj_tapper* pump() { return eng::instance_first<game::obj_tapper>(); }
  game::obj_gas_icon* gauge() { return eng::instance_first<game::obj_gas_icon>(); }

  void tap(double x, double y) {
    down(x, y);
    drv->frames(1);
    up(x, y);
    drv->frames(1);
  }

  // A point on the nozzle: the centre of its box.
  eng::Vec2 on_nozzle() {
    const eng::Rect b = eng::collision::bbox(*nozzle());
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
  // A point on the pump: its bone's place (the pump stands off the
  // skeleton's root, which sits at the room centre).
  eng::Vec2 on_pump() {
    const auto p = eng::skel::bone_position(*pump(), "pump");
    return p ? *p : eng::Vec2{890, 437};
  }

  // Presses on the nozzle and moves the finger so that the nozzle goes to
  // (tx, ty), in `steps` frames, stopping when it snaps; returns without
  // lifting when `lift` is false.
  void drag_nozzle(double tx, double ty, int steps = 20, bool lift = true) {
    const eng::Vec2 f0 = on_nozzle();
    const double dx = f0.x - nozzle()->x, dy = f0.y - nozzle()->y;
    down(f0.x, f0.y);
    drv->frames(1);
    double fx = f0.x, fy = f0.y;
    for (int i = 1; i <= steps && !nozzle()->busy; ++i) {
      fx = f0.x + (tx + dx - f0.x) * i / steps;
      fy = f0.y + (ty + dy - f0.y) * i / steps;
      move(fx, fy);
      drv->frames(1);
    }
    if (!lift) return;
    up(fx, fy);
    drv->frames(1);
  }

  // The nozzle into the filler point by touch; waits for its glide in.
  void insert_nozzle(const StageCase& c) {
    drag_nozzle(c.fx, c.fy);
    ASSERT_EQ(nozzle()->busy, 1) << "the nozzle did not snap";
    ASSERT_TRUE(drv->until([&] { return !nozzle()->gliding(); }, 120));
    EXPECT_NEAR(nozzle()->x, c.fx, 1e-6);
    EXPECT_NEAR(nozzle()->y, c.fy, 1e-6);
  }

  // One tap on the pump once it is idle again.
  void tap_pump() {
    ASSERT_TRUE(drv->until([&] { return eng::skel::animation(*pump()) == "idle"; }, 120));
    const eng::Vec2 p = on_pump();
    tap(p.x, p.y);
  }

  // Level events of the station since it was entered: their ids, and the
  // whole lines with one id.
  std::vector<std::string> event_ids() {
    std::vector<std::string> out;
    const auto all = drv->analytics();
    for (size_t i = events_at_entry; i < all.size(); ++i) {
      const auto& v = all[i]["values"];
      if (v.is_array() && v.size() >= 2 && v[0] == "fuel_station") out.push_back(v[1]);
    }
    return out;
  }
  std::vector<nlohmann::json> events_with(const std::string& id) { return GameFixture::events_with(id, events_at_entry); }
  int count_events(const std::string& id) { return static_cast<int>(events_with(id).size()); }

  size_t events_at_entry = 0;
  size_t sounds_at_entry = 0;
};

}  // namespace station_test
