// The car wash's heaviest frames, through the real game at 1280 x 720
// headless: the frame right after the foam's end, when the gun still sprays,
// the gantry has come (so the dirt is drawn twice and the soap film once) and
// the vehicle stands covered in foam particles; against the menu's frame in
// the same run. Each iteration is one whole frame (update, drawing, present).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/rooms.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"
#include "vehicle_service/wash_brush.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_round.h"
#include "vehicle_service/wash_vehicle.h"

namespace {

namespace fx = eng::fx;

std::unique_ptr<eng::testing::Driver> start_game() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  game::reset_globals();
  auto drv = std::make_unique<eng::testing::Driver>(
      game::install, std::vector<std::string>{"--system-lang", "en", "--seed", "5", "--window", "1280x720"});
  if (!drv->ok() || !drv->until([&] { return drv->room() == game::rm_menu; }, 600)) return nullptr;
  drv->frames(30);
  return drv;
}

// Into the car wash at stage 1, then to the foam's end: the gantry arrives,
// and the gun is kept spraying (held as a demo hand holds it, still) over a
// vehicle under `foam` standing foam particles. The fine grid is swapped for
// points the spray never reaches, so nothing ends while the clock runs.
bool wash_at_foam_peak(eng::testing::Driver& drv, int foam) {
  game::g().cur_stage = 1;
  game::save_setting({{"tutor_wash", 1}});
  game::room_goto_ext(game::rm_wash, game::kSwapFade, true);
  if (!drv.until([&] { return drv.room() == game::rm_wash && !eng::instance_exists<game::obj_swap_room>(); }, 120))
    return false;
  game::obj_wash_controll* c = game::obj_wash_controll::find();
  game::obj_wash_ts* v = c ? c->vehicle.get() : nullptr;
  game::obj_gwash_pistol* gun = c ? c->gun.get() : nullptr;
  if (!v || !gun || v->llist.empty()) return false;
  const std::vector<game::GridPoint> fine = v->llist;
  v->llist.assign(fine.size(), game::GridPoint{-2000, -2000, 0});
  c->user_event(game::obj_wash_controll::kFoamDone);
  gun->path_end();
  gun->busy = gun->leaving = 0;
  gun->finish = 1;
  gun->md = 1;
  gun->mdx = gun->mdy = 0;
  gun->mt_mouse_x = gun->x;
  gun->mt_mouse_y = gun->y;
  fx::liquid_clear();
  for (int i = 0; i < foam; ++i) {
    const game::GridPoint& p = fine[static_cast<size_t>(i) % fine.size()];
    // Above the gantry's box at the vehicle's bottom, where foam vanishes.
    fx::liquid_create(p.x + eng::platform::irandom_range(-13, 13),
                      std::min(485.0, p.y + eng::platform::irandom_range(-13, 13)));
  }
  drv.frames(30);  // the gantry in place, the spray at its full count
  return game::obj_wash_controll::find() && fx::liquid_count() == foam &&
         eng::instance_exists<game::obj_shetka>() && eng::instance_exists<game::obj_gwash_pistol>();
}

void BM_WashFoamPeakFrame(benchmark::State& state) {
  auto drv = start_game();
  if (!drv) return state.SkipWithError("the game did not start");
  const int foam = static_cast<int>(state.range(0));
  if (!wash_at_foam_peak(*drv, foam)) return state.SkipWithError("the car wash did not reach the foam's end");
  for (auto _ : state) drv->frames(1);
  state.counters["foam"] = fx::liquid_count();
  if (const game::obj_gwash_pistol* gun = eng::instance_first<game::obj_gwash_pistol>())
    state.counters["spray"] = fx::particle_count(gun->ps);
}

void BM_MenuFrame(benchmark::State& state) {
  auto drv = start_game();
  if (!drv) return state.SkipWithError("the game did not start");
  for (auto _ : state) drv->frames(1);
}

}  // namespace

BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WashFoamPeakFrame)->Arg(0)->Arg(9000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
