/*
 * Runs a modal addition task that stands between a button and its action. Opening the gate builds
 * the panel with a screen locker, a close button and four answer buttons; an answer is written
 * into the gate and checked, and a right one fires the owner's event. Right, wrong or cancelled,
 * each way out goes through kCancel, which destroys the gate and its buttons.
 */
#include "shell/parental/obj_captcha.h"

#include <algorithm>
#include <vector>

#include "engine/draw.h"
#include "engine/platform.h"
#include "shell/analytics/Analytic.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/input/obj_screen_locker.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/startup/settings.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

namespace gfx = eng::gfx;
namespace plat = eng::platform;

constexpr eng::Color kBrown{120, 72, 41};
constexpr int kLabelTextSize = 56;

}  // namespace

CaptchaTask captcha_task() {
  CaptchaTask t;
  t.a = plat::irandom(10);
  // b is drawn from what a leaves of 10: with a = 7 it comes from irandom(3), so the sum cannot
  // pass 10.
  t.b = plat::irandom(10 - t.a);
  t.sum = t.a + t.b;
  std::vector<int> list{t.sum};
  for (int i = 0; i < 3; ++i) {
    // A value already listed is drawn again, so the right answer appears exactly once. At most
    // three values are taken when this runs, so a free one is always left.
    int v = plat::irandom(10);
    while (std::find(list.begin(), list.end(), v) != list.end()) v = plat::irandom(10);
    list.push_back(v);
  }
  shuffle(list);
  shuffle(list);
  std::copy(list.begin(), list.end(), t.answers.begin());
  return t;
}

obj_captcha* captcha(eng::Instance& owner, int ev) {
  auto* c = eng::instance_create<obj_captcha>(eng::room_width() / 2.0, eng::room_height() / 2.0);
  // Owner and event are set after creation, because on_create resets both.
  c->obj = owner.id();
  c->ev = ev;
  return c;
}

// ---- the gate ----------------------------------------------------------------

void obj_captcha::on_create() {
  mtObj::on_create();
  track_back_key = 1;
  sprite_index = loadSprite("UI/spr_dlg_base.png", "spr_frame_captcha");
  x = eng::room_width() / 2.0;
  y = eng::room_height() / 2.0;
  image_xscale = image_yscale = 1;
  depth = kDepth;
  spr = loadSprite("UI/spr_captcha_greybase.png", "spr_podklad");
  obj = {};
  ev = -1;

  // The locker lies one step behind the panel (depth -99), the close and answer buttons one step
  // in front (-101), so they stay reachable while a tap elsewhere on the locker cancels.
  auto* locker = eng::instance_create<obj_screen_locker>(0, 0);
  locker->obj = id();
  locker->ev = kCancel;
  locker->depth = depth + 1;
  ist = locker;

  // The edges are worked out from the sprite's origin, so they hold wherever it lies: 600 wide
  // with origin 300 puts the right edge at x + 300.
  const double right = x + (gfx::sprite_width(sprite_index) - gfx::sprite_xorigin(sprite_index)) * image_xscale;
  const double top = y - gfx::sprite_yorigin(sprite_index) * image_yscale;
  auto* close = eng::instance_create_depth<obj_btn_close>(right - 22, top + 30, depth - 1);
  close->obj = id();
  close->ev = kCancel;
  istt = close;

  const CaptchaTask t = captcha_task();
  num1 = t.a;
  num2 = t.b;
  num3 = t.sum;
  task_string = std::to_string(num1) + " + " + std::to_string(num2) + " = ?";
  for (int i = 0; i < 4; ++i) {
    // The button positions are fixed at x = 303, 453, 603 and 753, while y follows the panel.
    auto* b = eng::instance_create_depth<obj_capBtn>(303 + 150 * i, y + 120, depth - 1);
    b->set_answer(t.answers[i]);
  }
  otvet = -1;
}

std::string obj_captcha::screen() const {
  // An owner that no longer resolves or is no obj_gate_btn gives "", which makes send() do
  // nothing.
  const auto* owner = dynamic_cast<const obj_gate_btn*>(eng::resolve(obj));
  return owner ? owner->screen() : "";
}

void obj_captcha::send(const std::string& detail) const {
  const std::string s = screen();
  if (!s.empty()) send_event(analytics_category(s), {"captcha", detail, run_text()});
}

void obj_captcha::on_user(int n) {
  switch (n) {
    case kCheck:
      if (otvet == num3) {
        user_event(kPass);
      } else {
        // A wrong try reports "solved_wrong" here and then "close" from on_destroy; a right one
        // reports only "close".
        send("solved_wrong");
        user_event(kCancel);
      }
      break;
    case kPass:
      // The owner's action runs while the gate still exists. Without an owner or with ev below 0
      // it is skipped, and the gate closes all the same.
      if (eng::Instance* owner = eng::resolve(obj); owner && ev >= 0) owner->user_event(ev);
      user_event(kCancel);
      break;
    case kCancel:
      eng::instance_destroy_all<obj_captcha>();
      // The gate keeps no references to its answer buttons, so they are removed by type; the
      // locker and the close button go in on_destroy.
      eng::instance_destroy_all<obj_capBtn>();
      break;
    default: break;
  }
}

void obj_captcha::on_back_key() { user_event(kCancel); }

void obj_captcha::on_destroy() {
  if (!closed_) {
    closed_ = true;
    send("close");
  }
  if (ist) ist->destroy();
  if (istt) istt->destroy();
}

void obj_captcha::on_draw() {
  draw_self();
  const double px = x + 15, py = y - 235.0 / 3.0;  // 78 1/3 above the centre
  gfx::draw_sprite(spr, 0, px, py);
  const double fw = gfx::sprite_width(sprite_index) * image_xscale;
  const double fh = gfx::sprite_height(sprite_index) * image_yscale;
  // The drawing colour is shared state, so it is kept here and put back after the text.
  const eng::Color colour = gfx::get_color();
  gfx::font_set(fnt_default());
  gfx::text_align(gfx::HAlign::center, gfx::VAlign::middle);
  // Shrunk to fit the frame, never blown up past the font's own size.
  const double k = std::min(1.0, text_scale_box(fw - 20, fh - 20, task_string)) * image_xscale;
  gfx::set_color(kBrown);
  gfx::draw_text(px, py, task_string, k, k);
  gfx::set_color(colour);
}

// ---- answer buttons ----------------------------------------------------------------

void obj_capBtn::on_create() {
  obj_btn::on_create();
  btn_auto_align = 0;
  sprite_index = loadSprite("UI/spr_captcha_btn.png", "spr_captcha_btn");
}

void obj_capBtn::set_answer(int value) {
  num = value;
  ind = std::to_string(value);
  // The button owns its label sprite, so the old one has to go before a new one takes its place.
  free_label();
  label_ = _text_to_sprite(ind, kLabelTextSize, 6, 0);
  text_sprite_align(label_, 1, 1);
}

void obj_capBtn::on_user(int n) {
  if (n != kClick) return;
  obj_captcha* gate = eng::instance_first<obj_captcha>();
  if (!gate) return;
  // The answer must be in place before kCheck, which compares it with num3.
  gate->otvet = num;
  gate->user_event(obj_captcha::kCheck);
}

void obj_capBtn::on_draw() {
  draw_self();
  if (!label_) return;
  gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  // The label may take 70% of the plate each way and is never enlarged: a fitting scale of 1.4
  // becomes 1, while 0.5 stays.
  d.xscale = d.yscale = std::min(1.0, sprite_scale_box(gfx::sprite_width(sprite_index) * 0.7,
                                                        gfx::sprite_height(sprite_index) * 0.7, label_)) *
                        image_xscale;
  d.color = kBrown;
  gfx::draw_sprite(label_, d);
}

void obj_capBtn::on_destroy() {
  obj_btn::on_destroy();
  free_label();
}

void obj_capBtn::on_room_end() {
  // A persistent room comes back with its buttons, and only set_answer renders labels, so there
  // the label has to be kept.
  if (!room_kept_for_pause()) free_label();
}

void obj_capBtn::free_label() {
  if (label_) gfx::sprite_delete(label_);
  // Clearing the id makes a second call harmless, as when on_destroy follows on_room_end.
  label_ = {};
}

// ---- gate buttons of the main menu ----------------------------------------------------

void obj_gate_btn::on_touch_press(int finger) {
  obj_btn::on_touch_press(finger);
  // Every press counts here, also one during the button's own animation.
  if (!metrica_flag("first_action_menu")) {
    // One write of the file for both flags.
    if (eng::instance_exists<Analytic>())
      set_metrica_flags({"first_spent_menu", "first_action_menu"});
    else
      set_metrica_flag("first_action_menu");
  } else {
    send_event(analytics_category(screen()), {"captcha", "enter", run_text()});
  }
}

void obj_gate_btn::on_user(int n) {
  // The pass event also arrives here and is ignored; a child handles it in its own on_user.
  if (n != kClick) return;
  if (eng::instance_exists<obj_dlg>() || eng::instance_exists<obj_win_end>()) return;
  captcha(*this, obj_captcha::kPassEvent);
}

}  // namespace game
