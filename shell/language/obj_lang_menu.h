// The main menu's flag button: the current language's flag; through the
// parental gate to the language menu.
#pragma once

#include "shell/parental/obj_captcha.h"

namespace game {

class obj_lang_menu : public obj_gate_btn {
 public:
  static constexpr double kX = 896, kY = 64;

  void on_create() override;
  void on_user(int n) override;
  const char* screen() const override { return "language_menu"; }
};

}  // namespace game
