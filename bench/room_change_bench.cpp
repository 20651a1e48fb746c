// Room changes in the real game, headless at 1280 x 720, every frame waited
// for on the GPU (--stats-finish): the child taps the menu's centred tile,
// the stage's first room slides in, and the game goes back to the menu.
// Everything is measured against the menu's own frame in the same run, so a
// busy machine weighs on both sides alike.
//
// BM_StageStart counters (medians over the trips):
//   menu_ms               a menu frame with nothing going on
//   slide_over_menu       a frame of the slide transition / a menu frame
//   tap_over_menu         the frame in which the stage starts / a menu frame
//   first_over_menu       the new room's first frame (the room change and its
//                         creation count there) / a menu frame
//   hitch_frames          frames of the change above twice a menu frame
//   room_over_menu        a frame of the new room once it is in / a menu frame
// BM_StageFirstVisit: the same trip on a first visit, with no decoded picture
// kept, both ways in one run: on a start with nothing noted (the room's
// pictures decode in the room change) and on the next start on the same save
// folder (the menu had the engine's worker decode the pictures the room
// loaded last time). Counters: first_over_menu_* and hitch_frames_* as above,
// decodes_* the pictures decoded by the loads of the trip.
// BM_MenuPuzzleTrips counters: resident and held-free heap after 2 and after
// 24 trips to the map puzzle and back, and their ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/rooms.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/runner.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"

namespace {

constexpr double kTileX = 512, kTileY = 222;  // the menu's centred tile, room units

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::unique_ptr<eng::testing::Driver> open_game(const std::string& data_dir = "") {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  game::reset_globals();
  std::vector<std::string> args{"--system-lang", "en", "--seed", "5", "--stats-finish"};
  if (!data_dir.empty()) args.insert(args.end(), {"--data-dir", data_dir});
  auto d = std::make_unique<eng::testing::Driver>(game::install, args);
  if (!d->ok() || !d->until([&] { return d->room() == game::rm_menu; }, 900)) return nullptr;
  return d;
}

double last_frame_ms(eng::testing::Driver& d) {
  const auto& t = d.runner().frame_times();
  return t.empty() ? 0 : t.back();
}

bool transition_running() { return eng::instance_exists<game::obj_swap_room>(); }

// Back to the menu and quiet again.
bool back_to_menu(eng::testing::Driver& d) {
  game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
  if (!d.until([&] { return d.room() == game::rm_menu && !transition_running(); }, 120)) return false;
  d.frames(60);
  return true;
}

// One trip by touch: tap the tile, follow the slide to its end, stay a while.
struct Trip {
  std::vector<double> menu, slide, room;
  double tap = 0, first = 0;
  int hitches = 0;
};

bool trip(eng::testing::Driver& d, Trip* out) {
  Trip t;
  for (int i = 0; i < 30; ++i) {
    d.frames(1);
    t.menu.push_back(last_frame_ms(d));
  }
  const double menu = median_of(t.menu);
  const auto [wx, wy] = d.room_to_window(kTileX, kTileY);
  d.down(0, wx, wy);
  d.frames(2);
  d.up(0, wx, wy);
  // The tile acts on the release: the frame that asks for the change.
  if (!d.until([&] { return transition_running(); }, 10)) return false;
  t.tap = last_frame_ms(d);
  d.frames(1);
  t.first = last_frame_ms(d);
  int left = 40;
  while (transition_running() && left-- > 0) {
    d.frames(1);
    t.slide.push_back(last_frame_ms(d));
  }
  for (double ms : {t.tap, t.first}) t.hitches += ms > 2 * menu;
  for (double ms : t.slide) t.hitches += ms > 2 * menu;
  for (int i = 0; i < 30; ++i) {
    d.frames(1);
    t.room.push_back(last_frame_ms(d));
  }
  if (out) *out = std::move(t);
  return back_to_menu(d);
}

void BM_StageStart(benchmark::State& state) {
  auto d = open_game();
  if (!d) {
    state.SkipWithError("the game did not reach its menu");
    return;
  }
  d->frames(60);
  trip(*d, nullptr);  // the first visit decodes what later ones reuse
  std::vector<double> menu, slide, tap, first, hitches, room;
  for (auto _ : state) {
    Trip t;
    if (!trip(*d, &t)) {
      state.SkipWithError("the trip did not come back to the menu");
      return;
    }
    const double m = median_of(t.menu);
    menu.push_back(m);
    slide.push_back(median_of(t.slide) / m);
    room.push_back(median_of(t.room) / m);
    tap.push_back(t.tap / m);
    first.push_back(t.first / m);
    hitches.push_back(t.hitches);
  }
  state.counters["menu_ms"] = median_of(menu);
  state.counters["slide_over_menu"] = median_of(slide);
  state.counters["tap_over_menu"] = median_of(tap);
  state.counters["first_over_menu"] = median_of(first);
  state.counters["hitch_frames"] = median_of(hitches);
  state.counters["room_over_menu"] = median_of(room);
}
BENCHMARK(BM_StageStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StageFirstVisit(benchmark::State& state) {
  std::vector<double> first[2], hitches[2], decodes[2];
  for (auto _ : state) {
    char dir[] = "/tmp/bench-first-visit-XXXXXX";
    if (!mkdtemp(dir)) {
      state.SkipWithError("no temporary folder");
      return;
    }
    for (int noted = 0; noted < 2; ++noted) {
      eng::gfx::picture_cache_clear();
      auto d = open_game(dir);
      if (!d) {
        state.SkipWithError("the game did not reach its menu");
        return;
      }
      d->frames(60);
      const uint64_t before = eng::gfx::picture_decodes();
      Trip t;
      if (!trip(*d, &t)) {
        state.SkipWithError("the trip did not come back to the menu");
        return;
      }
      decodes[noted].push_back(double(eng::gfx::picture_decodes() - before));
      first[noted].push_back(t.first / median_of(t.menu));
      hitches[noted].push_back(t.hitches);
    }
    std::filesystem::remove_all(dir);
  }
  const char* side[2] = {"unnoted", "noted"};
  for (int k = 0; k < 2; ++k) {
    state.counters[std::string("first_over_menu_") + side[k]] = median_of(first[k]);
    state.counters[std::string("hitch_frames_") + side[k]] = median_of(hitches[k]);
    state.counters[std::string("decodes_") + side[k]] = median_of(decodes[k]);
  }
}
BENCHMARK(BM_StageFirstVisit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Resident memory and the free heap held by the allocator, in MiB.
double resident_mib() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}
double held_free_mib() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 mi = mallinfo2();
  return double(mi.fordblks) / (1 << 20);
#else
  return 0;
#endif
}

void BM_MenuPuzzleTrips(benchmark::State& state) {
  for (auto _ : state) {
    auto d = open_game();
    if (!d) {
      state.SkipWithError("the game did not reach its menu");
      return;
    }
    double rss2 = 0, free2 = 0;
    for (int i = 1; i <= 24; ++i) {
      if (!trip(*d, nullptr)) {
        state.SkipWithError("the trip did not come back to the menu");
        return;
      }
      if (i == 2) rss2 = resident_mib(), free2 = held_free_mib();
    }
    state.counters["rss_after_2_mib"] = rss2;
    state.counters["rss_after_24_mib"] = resident_mib();
    state.counters["rss_24_over_2"] = resident_mib() / std::max(1e-9, rss2);
    state.counters["free_heap_after_2_mib"] = free2;
    state.counters["free_heap_after_24_mib"] = held_free_mib();
  }
}
BENCHMARK(BM_MenuPuzzleTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
