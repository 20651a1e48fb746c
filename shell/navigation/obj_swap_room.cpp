#include "shell/navigation/obj_swap_room.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"

namespace game {

namespace {
constexpr double kFadeStep = 0.1;
constexpr double kSlideStep = 0.04;
constexpr double kMaxBlur = 20;
constexpr double kEps = 1e-9;  // so that ten steps of 0.1 reach 1
constexpr double kNoBlur = 0.5;  // texels: below it the blur changes nothing one can see
// Texels: up to it the five-fetch form of the blur looks the same.
constexpr double kSlightBlur = 4;

}  // namespace

// The engine's own presentation comes back only when the last transition
// presenting ends (a second room change may start one while one runs).
void obj_swap_room::stop_presenting() {
  presenting_ = false;
  for (obj_swap_room* other : eng::instances<obj_swap_room>())
    if (other != this && other->presenting_) return;
  eng::gfx::app_surface_draw_enable(true);
}

obj_swap_room::obj_swap_room() { persistent = true; }

void obj_swap_room::on_create() {
  shader_ = eng::gfx::shader_get("shd_hrz_blur");
  if (shader_) {
    u_blur_lvl_ = eng::gfx::shader_uniform(shader_, "blur_lvl");
    u_pixel_size_ = eng::gfx::shader_uniform(shader_, "pixel_size");
  }
  slight_ = eng::gfx::shader_get("shd_hrz_blur_slight");
  if (slight_) {
    u_slight_blur_lvl_ = eng::gfx::shader_uniform(slight_, "blur_lvl");
    u_slight_pixel_size_ = eng::gfx::shader_uniform(slight_, "pixel_size");
  }
}

void obj_swap_room::on_user(int n) {
  if (n == 0) {
    if (sprite_index) eng::gfx::sprite_delete(sprite_index);
    sprite_index = screen_to_sprite();
    pos = 0;
    presenting_ = true;
    eng::gfx::app_surface_draw_enable(false);
  } else if (n == 1) {
    if (finished_) return;
    finished_ = true;
    free_narrow();
    if (sprite_index) eng::gfx::sprite_delete(sprite_index);
    sprite_index = {};
    if (presenting_) stop_presenting();
    destroy(false);
  }
}

// The surface for a blur of `blur` texels over a drawn area of dw x dh: up to
// eight times narrower (never by more than the blur's reach), none for the
// slightest blur.
eng::SurfaceId obj_swap_room::narrow_surface(double blur, double dw, double dh) {
  const int f = blur >= 16 ? 8 : blur >= 8 ? 4 : blur >= 0.75 ? 2 : 1;
  if (f == 1) return {};
  const int w = std::max(1, static_cast<int>(std::ceil(dw / f))), h = std::max(1, static_cast<int>(std::lround(dh)));
  eng::SurfaceId& s = narrow_[f == 8 ? 2 : f == 4 ? 1 : 0];
  if (!eng::gfx::surface_exists(s)) s = eng::gfx::surface_create(w, h);
  eng::gfx::surface_resize(s, w, h);
  return s;
}

void obj_swap_room::free_narrow() {
  for (eng::SurfaceId& s : narrow_) {
    if (eng::gfx::surface_exists(s)) eng::gfx::surface_free(s);
    s = {};
  }
}

// The blur's steps are texels of the snapshot (of the window without one).
int obj_swap_room::blur_texels() const {
  return sprite_index && eng::gfx::sprite_exists(sprite_index) ? eng::gfx::sprite_width(sprite_index)
                                                                : eng::gfx::window_width();
}

void obj_swap_room::on_destroy() {
  free_narrow();
  // Never leave the screen without presentation, whoever removes us.
  if (sprite_index) eng::gfx::sprite_delete(sprite_index);
  sprite_index = {};
  if (presenting_) stop_presenting();
}

void obj_swap_room::on_room_start() { entered_ = true; }

obj_swap_room::Slide obj_swap_room::slide_now(double dw) const {
  const double e = get_pos_easing_anim(2, pos);
  Slide s;
  s.offset = e * dw;
  s.blur = std::sin(e * std::numbers::pi) * kMaxBlur;
  s.blurred = shader_ && s.blur > kNoBlur;
  return s;
}

// The room's own pass is drawn only where this frame shows it: nowhere while
// the snapshot stands in for the old room, and during the slide only the new
// room's part left of where the window's right edge cuts it, with the blur's
// reach beyond. Whatever else is presenting takes the whole picture.
void obj_swap_room::on_end_step() {
  if (!presenting_) return;
  for (obj_swap_room* other : eng::instances<obj_swap_room>())
    if (other != this && other->presenting_) return;
  const bool have_snapshot = sprite_index && eng::gfx::sprite_exists(sprite_index);
  const eng::SurfaceId frame = eng::gfx::application_surface();
  if (!eng::gfx::surface_exists(frame)) return;
  const double fw = eng::gfx::surface_width(frame), fh = eng::gfx::surface_height(frame);
  if (!entered_) {
    if (have_snapshot && eng::room_change_pending()) eng::gfx::app_surface_clip(eng::Rect{0, 0, 0, 0});
    return;
  }
  if (type != 1) return;
  const double dw = eng::gfx::app_surface_window_rect().width();
  if (dw <= 0) return;
  const Slide s = slide_now(dw);
  // Surface pixels a window pixel, and those the blur's farthest taps reach;
  // a few more for the filtering and the narrow pictures' rounding.
  const double k = fw / dw;
  const double reach = s.blurred ? s.blur * fw / std::max(1, blur_texels()) : 0;
  eng::gfx::app_surface_clip(eng::Rect{0, 0, s.offset * k + reach + 4 * std::max(1.0, k), fh});
  // The slide covers the drawn area and blacks the bars itself.
  eng::gfx::window_clear_skip();
}

// The rest of the frame in which the change was asked for still runs in the
// old room. It shows the snapshot, the screen as it was when the change was
// asked for, so the transition goes on from exactly that picture.
void obj_swap_room::present_old_room() {
  eng::gfx::blend_enable(false);
  const eng::Rect r = eng::gfx::app_surface_window_rect();
  if (sprite_index && eng::gfx::sprite_exists(sprite_index))
    eng::gfx::draw_sprite_stretched(sprite_index, 0, r.left, r.top, r.width(), r.height());
  else
    eng::gfx::draw_surface_stretched(eng::gfx::application_surface(), r.left, r.top, r.width(), r.height());
  eng::gfx::blend_enable(true);
}

void obj_swap_room::on_post_draw() {
  // A change that never happens (an unknown room) still lets the transition
  // run out instead of freezing the screen.
  if (!entered_ && !eng::room_change_pending()) entered_ = true;
  if (!entered_) {
    present_old_room();
    return;
  }

  // The drawn area (display_w x display_h) centred in the window, on the
  // whole pixels where the engine presents it and the snapshot was taken.
  const eng::Rect area = eng::gfx::app_surface_window_rect();
  const double dw = area.width(), dh = area.height();
  const double dx = area.left, dy = area.top;
  const eng::SurfaceId frame = eng::gfx::application_surface();
  const bool have_snapshot = sprite_index && eng::gfx::sprite_exists(sprite_index);

  if (type == 0) {
    anim_sped = kFadeStep;
    eng::gfx::blend_enable(false);
    if (have_snapshot) eng::gfx::draw_sprite_stretched(sprite_index, 0, dx, dy, dw, dh);
    eng::gfx::blend_enable(true);
    eng::gfx::draw_surface_stretched(frame, dx, dy, dw, dh, eng::kWhite, pos);
    eng::gfx::set_alpha(1);
  } else {
    anim_sped = kSlideStep;
    const Slide sl = slide_now(dw);
    const double slide = sl.offset, blur = sl.blur;
    const eng::ShaderId shader = blur <= kSlightBlur && slight_ ? slight_ : shader_;
    if (sl.blurred) {
      eng::gfx::shader_set(shader);
      eng::gfx::shader_uniform_f(shader == slight_ ? u_slight_blur_lvl_ : u_blur_lvl_, blur);
      eng::gfx::shader_uniform_f(shader == slight_ ? u_slight_pixel_size_ : u_pixel_size_,
                                 1.0 / std::max(1, blur_texels()));
    }
    eng::gfx::blend_enable(false);
    // A strong horizontal blur leaves nothing of the finest columns, so it is
    // worked out on a picture a few times narrower and then stretched back.
    const eng::SurfaceId narrow = sl.blurred ? narrow_surface(blur, dw, dh) : eng::SurfaceId{};
    // Black where no picture lands; the bars are blacked below, and the
    // drawn area is covered whole when both pictures are there.
    if (!narrow && !have_snapshot) eng::gfx::clear(eng::kBlack, 1);
    if (narrow) {
      const double sw = eng::gfx::surface_width(narrow), sh = eng::gfx::surface_height(narrow);
      const double k = sw / dw;
      eng::gfx::surface_set_target(narrow);
      if (have_snapshot) eng::gfx::draw_sprite_stretched(sprite_index, 0, -slide * k, 0, sw, sh);
      eng::gfx::draw_surface_stretched(frame, (dw - slide) * k, 0, sw, sh);
      eng::gfx::surface_reset_target();
      eng::gfx::shader_reset();
      eng::gfx::draw_surface_stretched(narrow, dx, dy, dw, dh);
    } else {
      if (have_snapshot) eng::gfx::draw_sprite_stretched(sprite_index, 0, dx - slide, dy, dw, dh);
      eng::gfx::draw_surface_stretched(frame, dx + dw - slide, dy, dw, dh);
    }
    eng::gfx::blend_enable(true);
    if (sl.blurred) eng::gfx::shader_reset();
    // Both pictures stay inside the drawn area: the letterbox bars stay black
    // (the engine has not cleared the window, see on_end_step).
    const double ww = eng::gfx::window_width(), wh = eng::gfx::window_height();
    eng::gfx::set_color(eng::kBlack);
    if (dx > 0 || dx + dw < ww) {
      eng::gfx::draw_rectangle(0, 0, dx, wh, false);
      eng::gfx::draw_rectangle(dx + dw, 0, ww, wh, false);
    }
    if (dy > 0 || dy + dh < wh) {
      eng::gfx::draw_rectangle(0, 0, ww, dy, false);
      eng::gfx::draw_rectangle(0, dy + dh, ww, wh, false);
    }
    eng::gfx::set_color(eng::kWhite);
  }

  pos = std::min(pos + anim_sped, 1.0);
  if (pos >= 1 - kEps) user_event(1);
}

}  // namespace game
