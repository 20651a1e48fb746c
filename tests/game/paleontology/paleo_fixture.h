// Shared set-up of the paleontology tests: the real game, started headless
// up to its menu, then sent into a room at a chosen stage with chosen
// tutorial flags, and driven by touches in room coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"

namespace paleo_test {

using game::g;

class PaleoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv = std::make_unique<eng::testing::Driver>(game::install,
                                                 std::vector<std::string>{"--system-lang", "en", "--seed", "7", "--window", "256x144"});
    ASSERT_TRUE(drv->ok());
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 600));
    drv->frames(30);
  }
  void TearDown() override { drv.reset(); }

  // Into `room` at `stage` with the settings keys of `keys` set first, as the
  // room before it sends the child there.
  void enter(game::Room room, int stage, std::vector<std::pair<std::string, int>> keys, int mode = game::kSwapSlide) {
    events_at_entry = drv->analytics().size();
    sounds_at_entry = drv->sounds_started().size();
    g().cur_stage = stage;
    for (auto& [k, v] : keys) g().setting[k] = v;
    eng::storage::map_save("setting.json", g().setting);
    game::room_goto_ext(room, mode, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == room; }, 5));
  }

  // Touches in room coordinates.
  void down(int finger, double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->down(finger, wx, wy);
  }
  void up(int finger, double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->up(finger, wx, wy);
  }
  void tap(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->tap(wx, wy);
  }

  // Analytics event ids since the room was entered, in order.
  std::vector<std::string> event_ids() {
    std::vector<std::string> out;
    const auto all = drv->analytics();
    for (size_t i = events_at_entry; i < all.size(); ++i) {
      const auto& v = all[i]["values"];
      if (v.is_array() && v.size() >= 2 && v[1].is_string()) out.push_back(v[1].get<std::string>());
    }
    return out;
  }
  std::vector<nlohmann::json> events_with(const std::string& id) {
    std::vector<nlohmann::json> out;
    const auto all = drv->analytics();
    for (size_t i = events_at_entry; i < all.size(); ++i) {
      const auto& v = all[i]["values"];
      if (v.is_array() && v.size() >= 2 && v[1] == id) out.push_back(all[i]);
    }
    return out;
  }
  int count_events(const std::string& id) { return static_cast<int>(events_with(id).size()); }
  // Sounds (effects and voice lines) started since the room was entered.
  std::vector<std::string> sounds() {
    auto s = drv->sounds_started();
    return {s.begin() + static_cast<long>(std::min(sounds_at_entry, s.size())), s.end()};
  }
  int count_sound(const std::string& name) {
    auto s = sounds();
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](const std::string& x) {
      return x == name || x.find("/" + name + ".ogg") != std::string::npos;
    }));
  }
  int saved(const char* key) {
    auto m = drv->save("setting.json");
    if (!m || !m->contains(key) || !(*m)[key].is_number()) return -1;
    return (*m)[key].get<int>();
  }
  // The transition running now: 0 crossfade, 1 slide, -1 none.
  int transition() {
    auto* s = eng::instance_first<game::obj_swap_room>();
    return s ? s->type : -1;
  }

  std::unique_ptr<eng::testing::Driver> drv;
  size_t events_at_entry = 0;
  size_t sounds_at_entry = 0;
};

}  // namespace paleo_test
