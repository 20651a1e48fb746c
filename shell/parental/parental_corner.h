// The parental corner rm_parental and its way in from the main menu: the
// menu button obj_btnParental (through the gate) and the corner's buttons,
// all placed in their rooms.
#pragma once

#include "shell/parental/obj_captcha.h"
#include "shell/ui/obj_btn.h"

namespace game {

// Main menu: to the parental corner through the gate.
class obj_btnParental : public obj_gate_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  const char* screen() const override { return "parent_corner"; }
};

class obj_btnBackParental : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_back_key() override;
};

// Frame 0 off, 1 on. Sound off also turns the music off.
class obj_btnSound : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};

// Frame 0 off, 1 on. Does nothing while the sound is off.
class obj_btnMusic : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};

class obj_rate_it : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_draw() override;
};

class obj_btnOther : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_draw() override;
};

}  // namespace game
