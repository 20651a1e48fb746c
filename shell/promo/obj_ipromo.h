// The cross-promotion banner of the main menu.
//
// obj_ipromo_control (persistent, made by game_control) polls every five
// seconds whether a banner may show: the promotion service is ready, the
// room is one of `room_list`, the network is on, ads are on and (except on
// Windows, where built-in defaults stand in) the service has a promotion.
// Then it stops polling and makes an obj_ipromo at the room centre.
//
// obj_ipromo plays "0_action_0" (arriving), then "0_action_0_" (staying,
// repeated) until `time_life` has passed, then "0_action_1" (leaving), and
// removes itself; a room change removes it at once. Its removal sets the
// controller's poll to `time_pause`. The promotion picture is shown in the
// skeleton's "icon" slot. A tap opens `url`: only an https or store link.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_ipromo_control : public eng::Instance {
 public:
  static constexpr int kPoll = 1;  // alarm of the poll

  obj_ipromo_control();

  void on_create() override;
  void on_async(const std::string& kind, const nlohmann::json& map) override;
  void on_room_start() override;
  void on_alarm(int n) override;
  void on_draw() override {}

  int initialize = 0;          // the service said it is ready (always 1 on Windows)
  std::vector<int> room_list;  // rooms in which a banner may show

 private:
  bool may_show() const;
};

class obj_ipromo : public mtObj {
 public:
  static constexpr double kDepth = -11111;  // over everything in the menu, dialogs included
  static constexpr int kLeave = 0;          // alarm: start leaving
  static constexpr double kLife = 5, kPause = 10;  // seconds, when the service gives none
  static constexpr const char* kIconSlot = "icon";

  void on_create() override;
  void on_animation_end(const std::string& animation) override;
  void on_alarm(int n) override;
  void on_touch_press(int finger) override;
  void on_room_end() override;
  void on_destroy() override;

  double time_life = kLife;
  double time_pause = kPause;
  std::string url;
  eng::SpriteId spr_asset{};  // the promotion picture, owned here unless it is the built-in one

 private:
  bool own_picture() const;
  eng::SpriteId builtin_{};
};

}  // namespace game
