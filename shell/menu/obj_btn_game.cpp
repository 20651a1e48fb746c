#include "shell/menu/obj_btn_game.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/menu/cut_out_shader.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/navigation/navigation.h"
#include "shell/parental/obj_captcha.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/startup/settings.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

namespace gfx = eng::gfx;

// The soft cut-out every tile is drawn through: tiles fade out over 80 room
// units as they near the screen's edges.
constexpr double kCutLeft = -50, kCutTop = -30, kCutRight = 1074, kCutBottom = 600, kCutBorder = 80;

void cut_out_on() {
  const eng::ShaderId shader = cut_out_shader();
  const int rect = gfx::shader_uniform(shader, "v_rect");
  const int border = gfx::shader_uniform(shader, "f_border");
  gfx::shader_set(shader);
  gfx::shader_uniform_f(rect, kCutLeft, kCutTop, kCutRight, kCutBottom);
  gfx::shader_uniform_f(border, kCutBorder);
}

void send_menu_event(const char* action) { send_event(analytics_category("main_menu"), {action, run_text()}); }

}  // namespace

bool menu_modal_open() {
  return eng::instance_exists<obj_dlg>() || eng::instance_exists<obj_captcha>();
}

obj_btn_game::obj_btn_game() { image_xscale = image_yscale = kCreationScale; }

void obj_btn_game::set_picture(eng::SpriteId picture) {
  sprite_index = picture;
  org_dx = org_dy = 0;
  free_mask();
  eng::Rect box;
  if (!picture || !eng::collision::sprite_opaque_box(picture, kOpaqueAlpha, &box)) return;
  // The opaque box's centre relative to the tile's position at its scale:
  // added to the centred origin, it puts the origin half-way to that centre.
  const double xo = gfx::sprite_xorigin(picture), yo = gfx::sprite_yorigin(picture);
  org_dx = ((box.left + box.right) / 2 - xo) * image_xscale;
  org_dy = ((box.top + box.bottom) / 2 - yo) * image_yscale;
  if (org_dx == 0 && org_dy == 0) return;
  // Touches follow the shifted picture: an empty box of the picture's size
  // with the tile's own origin.
  const int w = gfx::sprite_width(picture), h = gfx::sprite_height(picture);
  own_mask_ = gfx::sprite_from_pixels(std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), w, h, xo + org_dx,
                                      yo + org_dy);
  mask_index = own_mask_;
}

void obj_btn_game::free_mask() {
  if (own_mask_) gfx::sprite_delete(own_mask_);
  own_mask_ = {};
  mask_index = {};
}

void obj_btn_game::on_destroy() { free_mask(); }
void obj_btn_game::on_room_end() { free_mask(); }

void obj_btn_game::on_touch_press(int /*finger*/) {
  if (eng::instance_exists<obj_win_end>() || md) return;
  obj_menu_carousel* c = owner.get();
  if (!c) return;
  c->move_to = -1;
  c->md = 1;
  // The first tile pressed holds the row and drags it. A tile pressed by
  // another finger meanwhile is a tap of its own: a finger resting on one
  // tile does not stop a tap on another.
  if (!c->holder) c->holder = this;
  md = 1;
  click = 1;
  mdx = pre_x = mt_mouse_x;
  mdy = pre_y = mt_mouse_y;
}

void obj_btn_game::on_step() {
  if (!md) return;
  obj_menu_carousel* c = owner.get();
  if (c && c->holder.get() == this) c->d_pos = (pre_x - mt_mouse_x) * obj_menu_carousel::kPerPixel;
  pre_x = mt_mouse_x;
  pre_y = mt_mouse_y;
  if (std::hypot(mt_mouse_x - mdx, mt_mouse_y - mdy) > kTapRadius) click = 0;
}

void obj_btn_game::on_touch_release(int /*finger*/) {
  if (!md) return;
  md = 0;
  obj_menu_carousel* c = owner.get();
  if (c && c->holder.get() == this) {
    c->md = 0;
    c->holder = {};
  }
  // With a dialog over the menu the hold ends, but nothing is tapped; so
  // too when the app goes to the background (every hold is let go then).
  if (menu_modal_open() || !c || eng::platform::app_paused_by_os()) return;
  // The lift itself may carry the finger away from the press point.
  if (std::hypot(mt_mouse_x - mdx, mt_mouse_y - mdy) > kTapRadius) click = 0;
  if (click) tap(*c);
}

void obj_btn_game::tap(obj_menu_carousel& c) {
  // One tap per touch of the menu: a finger still down on another tile no
  // longer taps when it lifts.
  for (const eng::Ref<obj_btn_game>& other : c.btns)
    if (obj_btn_game* b = other.get(); b && b != this && b->md) b->click = 0;
  if (active) {
    if (lock) {
      send_menu_event("action_2");
      c.move_to = c.progress();
    } else {
      start_stage();
    }
  } else if (!lock) {
    send_menu_event("action_2");
    c.move_to = ind;
  } else {
    c.move_to = c.progress();
  }
}

void obj_btn_game::start_stage() {
  Globals& s = g();
  s.cur_stage = ind;
  // Each file is written once for the tap: the last stage goes out with the
  // switches, the two first-time flags together.
  s.setting["last_na"] = ind;
  set_setting();
  if (!metrica_flag("first_action_menu")) set_metrica_flags({"first_spent_menu", "first_action_menu"});
  send_menu_event(ind < setting_num("na") ? "action_1" : "action_0");
  switch (ind) {
    case 0:
    case 5: room_goto_ext(rm_map_puzzle, kSwapSlide, true); break;
    case 4: room_goto_ext(rm_dino_puzzle, kSwapSlide, true); break;
    case 9: room_goto_ext(rm_egg_puzzle, kSwapSlide, true); break;
    case 10: {
      auto* d = eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0);
      d->name = "coming_soon";
      send_menu_event("coming_soon");
      break;
    }
    default: room_goto_ext(rm_puzzle, kSwapSlide, true); break;
  }
}

void obj_btn_game::on_draw() {
  const gfx::DrawStateGuard keep;  // the cut-out shader goes off again
  cut_out_on();
  const double scale = image_xscale;
  // The picture with the tile's own origin shift.
  gfx::SpriteDraw pic;
  pic.x = x - org_dx * image_xscale;
  pic.y = y - org_dy * image_yscale;
  pic.xscale = image_xscale;
  pic.yscale = image_yscale;
  pic.alpha = image_alpha;
  if (sprite_index) gfx::draw_sprite(sprite_index, pic);

  if (lock) {
    gfx::SpriteDraw over;
    over.x = x + 2;
    over.y = y;
    over.xscale = over.yscale = scale;
    over.alpha = 0.6 * image_alpha;
    if (s_fmask) gfx::draw_sprite(s_fmask, over);
  } else {
    if (active) {
      const double f = 0.92 + 0.18 * std::sin(std::numbers::pi * std::fmod(ph, 50.0) / 50.0);
      ph += 0.76 * f;
      gfx::SpriteDraw icon;
      icon.x = x;
      icon.y = y;
      icon.xscale = icon.yscale = scale * f;
      if (s_play) gfx::draw_sprite(s_play, icon);
    }
    const obj_menu_carousel* c = owner.get();
    if (current && c && c->progress() < c->size - 1) {
      gfx::SpriteDraw a;
      a.x = x;
      a.y = y - 120 * scale;
      a.xscale = a.yscale = 0.8;
      if (s_arrow) gfx::draw_sprite(s_arrow, a);
    }
  }
}

}  // namespace game
