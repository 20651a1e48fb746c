#include "shell/drag/obj_help_drag.h"

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/sound/sound.h"

namespace game {

namespace {
constexpr int kStartTimer = 0;
constexpr int kEndTimer = 1;

// Touch back on for every hint item.
void enable_hint_items() {
  for (obj_drag* d : eng::instances<obj_drag>())
    if (d->hint_item()) d->mt_enable = 1;
}

// The hint role of a hint item that an auto demo works by press and release.
HintItem* pressed_item(obj_drag& d) {
  HintItem* h = d.hint_item();
  return h && h->hint_demo_presses() ? h : nullptr;
}
}  // namespace

void obj_help_drag::on_create() {
  sprite_index = help_hand_sprite();
  image_index = 0;
  image_speed = 0;
  depth = kDepth;
  alarm[kStartTimer] = kWaitFrames;

  // An item in the child's hand that blocks hints (a puzzle piece) stops
  // every hint, and its owner's hint alarm with it, until the owner arms the
  // alarm again.
  bool blocked = false;
  for (obj_drag* d : eng::instances<obj_drag>())
    if (HintItem* h = d->hint_item(); h && h->hint_blocked_while_held() && d->md) blocked = true;
  if (blocked) {
    for (obj_help_drag* h : eng::instances<obj_help_drag>()) h->destroy();
    for (eng::Instance* i : eng::instances<eng::Instance>())
      if (auto* owner = dynamic_cast<HintAlarmOwner*>(i)) owner->cancel_hint_alarm();
    return;
  }
  // The child acted since the hint was asked for.
  if (g().help_destr) destroy();
}

void obj_help_drag::on_user(int n) {
  if (n != kStart) return;
  drag_item = 1;
  if (obj_drag* it = idd.get()) {
    it->help_cnt += 1;
    it->mask_index = {};
    it->depth = -110;
    if (mode == 1) {
      it->md = 1;
      // The carry starts from the hand, not from the offset of an earlier grab.
      it->md_x = 0;
      it->md_y = 0;
      HintItem* h = it->hint_item();
      snd(h ? h->hint_pickup_sound() : HintItem::kDefaultPickupSound);
    }
  }
  flip();
  glide_to(tar_x, tar_y, kSpeed);
}

void obj_help_drag::on_alarm(int n) {
  if (n == kStartTimer) {
    user_event(kStart);
  } else if (n == kEndTimer) {
    if (mode == 0) {
      drag_item = 0;
      if (obj_drag* it = idd.get()) {
        it->x = it->xstart;
        it->y = it->ystart;
      }
    }
    destroy();
  }
}

void obj_help_drag::on_step() {
  obj_drag* it = idd.get();
  if (!it) return;
  if (mode == 1 && (drag_item || alarm[kStartTimer] > 0)) {
    it->mt_mouse_x = x;
    it->mt_mouse_y = y;
  }
  if (!drag_item) return;
  if (mode == 1) {
    if (!it->busy) {
      if (pressed_item(*it)) {
        it->on_touch_press(0);
        if (it->destroyed()) return;
        it->busy = 1;
      }
      it->x = x;
      it->y = y;
    }
  } else {
    it->x = x;
    it->y = y;
  }
}

void obj_help_drag::on_path_end() {
  if (obj_drag* it = idd.get())
    if (HintItem* h = it->hint_item()) h->hint_path_end();
  flip();
  alarm[kEndTimer] = kEndFrames;
}

void obj_help_drag::stop() {
  flip();
  path_end();
  alarm[kEndTimer] = kEndFrames;
}

void obj_help_drag::on_destroy() {
  if (mode == 1) {
    for (obj_drag* d : eng::instances<obj_drag>())
      if (pressed_item(*d) && d->busy) d->on_touch_release(0);
    // A demo cut short before its piece snapped must not leave the piece
    // held: nothing else would ever let go of it.
    if (obj_drag* it = idd.get())
      if (it->md && !it->busy) {
        if (HintItem* h = it->hint_item()) h->hint_let_go();
        else it->md = 0;
      }
  }
  enable_hint_items();
}

eng::SpriteId help_hand_sprite() {
  static eng::SpriteId s{};
  if (!eng::gfx::sprite_exists(s)) {
    s = eng::gfx::sprite_load("builtin/spr_help_drag.png", 2);
    if (!s) return eng::gfx::sprite_placeholder();
    eng::gfx::sprite_set_origin(s, eng::gfx::sprite_width(s) / 2.0, eng::gfx::sprite_height(s) / 2.0);
  }
  return s;
}

void help_drag(double x1, double y1, double x2, double y2, int mode, obj_drag* item) {
  // The hand may remove itself during its creation; a weak handle keeps the
  // writes below harmless then.
  eng::Ref<obj_help_drag> h(eng::instance_create<obj_help_drag>(x1, y1));
  if (obj_help_drag* p = h.get()) {
    p->tar_x = x2;
    p->tar_y = y2;
    p->mode = mode;
    p->idd = eng::Ref<obj_drag>(item);
  }
}

}  // namespace game
