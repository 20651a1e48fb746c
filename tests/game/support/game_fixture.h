// The real game started headless up to its menu, driven by touches in room
// coordinates, with its level events, sounds and saved flags read back. The
// mini-game fixtures build on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"

namespace test_support {

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    std::vector<std::string> args{"--system-lang", "en", "--seed", "5"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    drv = std::make_unique<eng::testing::Driver>(game::install, args);
    ASSERT_TRUE(drv->ok());
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 600));
    drv->frames(30);
  }
  void TearDown() override { drv.reset(); }

  // Finger 0 in room coordinates, on the next frame.
  void down(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->down(0, wx, wy);
  }
  void move(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->move(0, wx, wy);
  }
  void up(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->up(0, wx, wy);
  }

  // Level events with this id from the `from`-th line of the run on.
  std::vector<nlohmann::json> events_with(const std::string& id, size_t from) {
    std::vector<nlohmann::json> out;
    const auto all = drv->analytics();
    for (size_t i = from; i < all.size(); ++i) {
      const auto& v = all[i]["values"];
      if (v.is_array() && v.size() >= 2 && v[1] == id) out.push_back(all[i]);
    }
    return out;
  }
  // Sounds or voice lines of this name started from the `from`-th on.
  int count_sound(const std::string& name, size_t from = 0) {
    auto s = drv->sounds_started();
    return static_cast<int>(std::count_if(s.begin() + static_cast<long>(std::min(from, s.size())), s.end(),
                                          [&](const std::string& x) {
                                            return x == name || x.find("/" + name + ".ogg") != std::string::npos;
                                          }));
  }
  // A number of the saved "setting.json" (-1 when absent).
  int saved_flag(const char* key) {
    auto m = drv->save("setting.json");
    if (!m || !m->contains(key)) return -1;
    return (*m)[key].get<int>();
  }

  std::unique_ptr<eng::testing::Driver> drv;
  std::vector<std::string> extra_args;  // more runner flags, set before SetUp
};

}  // namespace test_support
