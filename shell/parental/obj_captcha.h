// The parental gate: a modal panel with an addition of two whole numbers
// (sum at most 10) and four answer buttons. The right answer runs the
// owner's gate pass action (its user event `ev`, 14); a wrong answer, the
// close button, a tap beside the panel and the back key close the gate, so
// every opening allows one try.
//
// Opening: captcha(owner, 14). The gate's analytics go to the screen of its
// owner (obj_gate_btn::screen); a gate without such an owner sends nothing.
#pragma once

#include <array>
#include <string>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"
#include "shell/ui/obj_btn.h"

namespace game {

class obj_screen_locker;
class obj_btn_close;

// One task: a + b = sum, and the four distinct answers in button order.
struct CaptchaTask {
  int a = 0, b = 0, sum = 0;
  std::array<int, 4> answers{};
};
// Draws a task from the run's random generator.
CaptchaTask captcha_task();

class obj_captcha : public mtObj {
 public:
  static constexpr int kDepth = -100;
  static constexpr int kCancel = 1;
  static constexpr int kPass = 2;
  static constexpr int kCheck = 3;
  static constexpr int kPassEvent = 14;  // the owner's gate pass action

  void on_create() override;
  void on_user(int n) override;
  void on_back_key() override;
  void on_draw() override;
  void on_destroy() override;

  eng::Handle obj{};  // owner
  int ev = -1;        // owner's user event for a solved task
  int num1 = 0, num2 = 0, num3 = 0;
  std::string task_string;
  int otvet = -1;
  eng::Ref<obj_screen_locker> ist;
  eng::Ref<obj_btn_close> istt;
  eng::SpriteId spr{};  // grey task plate

 private:
  // The analytics screen of the owner, "" when it has none.
  std::string screen() const;
  void send(const std::string& detail) const;

  bool closed_ = false;
};

// An answer button of the gate: a tap sets the gate's `otvet` to `num` and
// runs the gate's check.
class obj_capBtn : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_draw() override;
  void on_destroy() override;
  void on_room_end() override;

  // Gives the button its value and renders its label.
  void set_answer(int value);

  std::string ind;  // label
  int num = 0;      // value

 private:
  void free_label();
  eng::SpriteId label_{};
};

// Opens the gate for `owner`, whose user event `ev` is the pass action.
obj_captcha* captcha(eng::Instance& owner, int ev);

// A main-menu button that leads through the gate: its press keeps the
// menu's first-time flags or sends "captcha" "enter" of its screen; its
// click opens the gate (not while a dialog or the round-end wipe exists).
// Children define the gate pass action, user event 14.
class obj_gate_btn : public obj_btn {
 public:
  void on_touch_press(int finger) override;
  void on_user(int n) override;
  virtual const char* screen() const = 0;
};

}  // namespace game
