// The advertising controller: banners in the game rooms, the interstitial
// between stages, its cool-down and the glow around the banner. Made by
// game_control one second after its own creation; lives for the whole run.
//
// Timers (alarms): 1 adds a banner, 3 places it for the room, 4 removes a
// banner hidden for 25 s, 5 loads an interstitial, 10 ends the cool-down.
// User events: 0 hides the banner, 1 shows it, 10 shows an interstitial.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core.h"

namespace game {

// The rooms that show a banner (rm_puzzle, rm_gas, rm_wash, rm_dino_puzzle,
// rm_map_puzzle, rm_egg_puzzle, rm_cleaning_finds), in room-table order; the
// car wash's banner sits bottom-right, the others' top-left.
std::vector<int> ads_list();
bool is_banner_room(int room);

class mediation : public eng::Instance {
 public:
  static constexpr int kHideBanner = 0;
  static constexpr int kShowBanner = 1;
  static constexpr int kShowInter = 10;

  static constexpr int kAlarmAddBanner = 1;
  static constexpr int kAlarmPlaceBanner = 3;
  static constexpr int kAlarmRemoveBanner = 4;
  static constexpr int kAlarmLoadInter = 5;
  static constexpr int kAlarmCoolDown = 10;

  mediation();

  void on_create() override;
  void on_room_start() override;
  void on_room_end() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_async(const std::string& kind, const nlohmann::json& map) override;
  void on_draw() override {}
  void on_draw_gui() override;

  // The room-start reaction; the pause runs it again when play continues.
  void room_start();
  // Places and shows the banner for `room`; nothing for a room without one.
  void set_banner_position(int room);

  int time_inter = 1;  // 0 during the cool-down after an interstitial
  int int_load = 0;    // 1 while an interstitial is loaded
  eng::Handle cb_obj{};      // ad callback: instance ...
  int cb_ev = eng::kNone;    // ... and its user event
  double b_width = 0, b_height = 0;  // banner size, window pixels
  double xx_pad = 0, yy_pad = 0;     // banner's top-left, window pixels

 private:
  void run_callback();
  void after_interstitial();
};

}  // namespace game
