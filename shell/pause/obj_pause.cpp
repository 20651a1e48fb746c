#include "shell/pause/obj_pause.h"

#include "engine/audio.h"
#include "engine/draw.h"
#include "shell/ads/mediation.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/input/obj_screen_locker.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"
#include "shell/roundend/obj_win_end.h"

namespace game {

namespace {

namespace gfx = eng::gfx;

bool wipe_running() { return eng::instance_exists<obj_win_end>(); }

// The drawn area as last drawn (the application surface, without the
// letterbox bars), origin at its top-left corner.
eng::SpriteId snapshot_of_drawn_area() {
  const eng::SurfaceId app = gfx::application_surface();
  if (!gfx::surface_exists(app)) return {};
  const int w = gfx::surface_width(app), h = gfx::surface_height(app);
  if (w <= 0 || h <= 0) return {};
  return gfx::sprite_from_surface(app, 0, 0, w, h, 0, 0);
}

}  // namespace

std::string pause_picture(int room, int stage) {
  const RoomSpec* spec = room_spec(room);
  return spec ? spec->pause_picture.at(stage) : "";
}

void pause_event(const std::string& id) { level_event(LevelEvent{.id = id, .room = g().room_pre}); }

// ---- the pause button ----------------------------------------------------------------

obj_PauseBtn::obj_PauseBtn() { depth = kDepth; }

void obj_PauseBtn::on_create() {
  obj_btn::on_create();
  depth = kDepth;
  track_back_key = 1;
  sprite_index = loadSprite("UI/btn/spr_btn_pause.png", "spr_btn_pause");
}

void obj_PauseBtn::reset_press() {
  if (btn_pos != 0 || btn_frozen) {
    image_xscale = image_yscale = btn_start_scale;
    btn_pos = 0;
    btn_frozen = 0;
  }
  set_all_enabled(true);
}

void obj_PauseBtn::on_user(int n) {
  if (n != kClick) return;
  // Nor while the room is being left: the pause would hold the room and
  // swallow the change, and continue would bring back a finished round.
  // Nor while the room change's transition still shows: the frame holds the
  // new room only where the transition shows it, so the pause's picture of
  // the screen would not be the room.
  if (eng::instance_exists<obj_pause>() || wipe_running() || eng::room_change_pending() ||
      eng::instance_exists<obj_swap_room>())
    return;
  eng::instance_create<obj_pause>(eng::room_width() / 2.0, eng::room_height() / 2.0);
}

void obj_PauseBtn::on_back_key() { user_event(kClick); }

void obj_PauseBtn::on_draw() { obj_btn::on_draw(); }

// Once more after everything else of the normal pass, so nothing covers it.
void obj_PauseBtn::on_draw_end() { obj_btn::on_draw(); }

// ---- the pause -------------------------------------------------------------------------

obj_pause::obj_pause() {
  persistent = true;
  visible = false;
}

void obj_pause::on_create() {
  Globals& s = g();
  track_back_key = 1;
  sprite_index = loadSprite("menu/pause/spr_pause_frame_0.png", "spr_pause");
  goto_room = eng::room_current();

  // Nothing stays held across the pause: a drag would otherwise be stuck to
  // a finger that lifted while the room was away, and the pause button's own
  // squash would finish (and click again) on the way back. The releases come
  // first, so that any sound they start is paused with the rest.
  release_all_holds();
  eng::with<obj_PauseBtn>([](obj_PauseBtn& b) { b.reset_press(); });

  eng::audio::pause_all();
  mode = kOpen;
  pix_s = 1.0 / s.game_width;
  scr_sprite = snapshot_of_drawn_area();

  eng::room_set_persistent(goto_room, true);
  persistent = true;
  visible = false;
  s.room_next_ = rm_pause;
  s.room_pre = goto_room;
  eng::room_goto(rm_pause);

  const std::string name = pause_picture(s.room_pre, s.cur_stage);
  sd("!!str = " + (name.empty() ? std::string("0") : name));
  spr_pic = name.empty() ? eng::SpriteId{} : loadSprite("menu/pause/" + name + ".png", "spr_pause_pic");

  level_event("100_pause_enter");
}

void obj_pause::on_room_start() {
  Globals& s = g();
  if (eng::room_current() == rm_pause) {
    auto* locker = eng::instance_create<obj_screen_locker>(0, 0);
    locker->obj = id();
    locker->ev = kContinue;
    locker->depth = depth + 1;
    scr = locker;
    eng::instance_create_depth<obj_pBack>(x - 150, y + 160, -20);
    eng::instance_create_depth<obj_pRetry>(x, y + 160, -20);
    eng::instance_create_depth<obj_pHome>(x + 150, y + 160, -20);
    visible = true;
    return;
  }
  // Back in the held game room.
  s.room_pre = rm_pause;
  persistent = false;
  eng::room_set_persistent(goto_room, false);
  eng::audio::resume_asset("dino_menu");
  eng::audio::resume_asset("dino_dig");
  if (mode == kModeReplay) {
    room_goto_ext(goto_room, kSwapFade, true);
  } else if (mode == kModeHome) {
    room_goto_ext(rm_menu, kSwapFade, true);
  } else {
    if (mediation* m = eng::instance_first<mediation>()) m->room_start();
    eng::audio::resume_all();
  }
  visible = false;
  resumed_ = true;
}

void obj_pause::on_step() {
  if (resumed_ && !visible) destroy();
}

void obj_pause::on_room_end() {
  if (eng::room_current() == rm_pause) free_snapshot();
}

void obj_pause::on_user(int n) {
  if (n == kContinue) {
    mode = kModeContinue;
    n = kGoBack;
  }
  if (n != kGoBack) return;
  // Every room-start reaction of the returning room already sees that it
  // comes back from the pause.
  g().room_pre = rm_pause;
  eng::room_goto(goto_room);
}

void obj_pause::on_back_key() {
  if (wipe_running()) return;
  if (eng::room_current() != rm_pause) return;
  mode = kModeContinue;
  user_event(kGoBack);
}

void obj_pause::on_draw() {
  const Globals& s = g();
  if (scr_sprite && gfx::sprite_exists(scr_sprite)) {
    const eng::ShaderId blur = gfx::shader_get("shd_blur");
    gfx::blend_enable(false);
    gfx::shader_set(blur);
    gfx::shader_uniform_f(gfx::shader_uniform(blur, "blur_lvl"), 2);
    gfx::shader_uniform_f(gfx::shader_uniform(blur, "pixel_size"), pix_s);
    gfx::draw_sprite_stretched(scr_sprite, 0, s.view_x, s.view_y, s.game_width, s.game_height);
    gfx::shader_reset();
    gfx::blend_enable(true);
  }
  const eng::Color colour = gfx::get_color();
  gfx::set_color(eng::kBlack);
  gfx::set_alpha(0.4);
  gfx::draw_rectangle(s.view_x, s.view_y, s.view_x + s.game_width, s.view_y + s.game_height, false);
  gfx::set_alpha(1);
  gfx::set_color(colour);
  draw_self();
  if (spr_pic) gfx::draw_sprite(spr_pic, 0, x, y - 46);
}

void obj_pause::free_snapshot() {
  if (scr_sprite) gfx::sprite_delete(scr_sprite);
  scr_sprite = {};
}

void obj_pause::on_destroy() {
  free_snapshot();
  eng::instance_destroy_all<obj_pBack>();
  eng::instance_destroy_all<obj_pRetry>();
  eng::instance_destroy_all<obj_pHome>();
}

// ---- the pause room's buttons ------------------------------------------------------------

void obj_pBack::on_create() {
  obj_btn::on_create();
  btn_auto_align = 0;
  sprite_index = loadSprite("menu/pause/spr_btn_pause_back.png", "spr_btn_pause_back");
}

void obj_pBack::on_user(int n) {
  if (n != kClick || wipe_running()) return;
  pause_event("100_pause_continue");
  if (obj_pause* p = eng::instance_first<obj_pause>()) {
    p->mode = obj_pause::kModeContinue;
    p->user_event(obj_pause::kGoBack);
  }
}

void obj_pRetry::on_create() {
  obj_btn::on_create();
  btn_auto_align = 0;
  sprite_index = loadSprite("menu/pause/spr_btn_pause_retry.png", "spr_btn_pause_retry");
}

void obj_pRetry::on_user(int n) {
  if (n != kClick || wipe_running()) return;
  pause_event("100_pause_replay");
  if (obj_pause* p = eng::instance_first<obj_pause>()) {
    p->mode = obj_pause::kModeReplay;
    p->user_event(obj_pause::kGoBack);
  }
}

void obj_pHome::on_create() {
  obj_btn::on_create();
  btn_auto_align = 0;
  sprite_index = loadSprite("menu/pause/spr_btn_pause_home.png", "spr_btn_pause_home");
}

void obj_pHome::on_user(int n) {
  if (n != kClick || wipe_running()) return;
  pause_event("100_pause_to_main_menu");
  eng::audio::stop_all();
  eng::instance_create<obj_win_end>(eng::room_width() / 2.0, eng::room_height() / 2.0);
}

}  // namespace game
