/*
 * Drives the menu button that leads through the gate to the parental room, and that room's own
 * buttons: back, sound, music, rating and other games. The two switches work on shared global
 * flags: a click changes the flags, refreshes the frames of both, calls set_setting and then
 * starts or stops the menu track. The two outward buttons first check for a network and otherwise
 * open a dialog.
 */
#include "shell/parental/parental_corner.h"

#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

namespace gfx = eng::gfx;

constexpr const char* kMenuTrack = "dino_menu";

void send_corner_event(const char* action) { send_event(analytics_category("parent_corner"), {action, run_text()}); }

void start_menu_track() {
  // A track already playing is left alone, so it does not start over or sound twice.
  if (!eng::audio::asset_playing(kMenuTrack)) snd(kMenuTrack, 1, 1);
}

eng::SpriteId shared_text(int index) {
  const auto& t = g().spr_text;
  // An index outside the list gives an empty id instead of reading past its end.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : eng::SpriteId{};
}

// Both kinds are refreshed together because the sound switch changes the music flag too. The flag
// itself is the frame number, 0 or 1.
void switch_frames() {
  eng::with<obj_btnSound>([](obj_btnSound& b) { b.image_index = g().sound; });
  eng::with<obj_btnMusic>([](obj_btnMusic& b) { b.image_index = g().music; });
}

}  // namespace

// ---- the menu's button -------------------------------------------------------------

void obj_btnParental::on_create() {
  obj_gate_btn::on_create();
  sprite_index = loadSprite("UI/parental/spr_btn_parental.png", "spr_btn_parental");
}

void obj_btnParental::on_user(int n) {
  obj_gate_btn::on_user(n);
  // The base class opens the gate on a click; this event comes back only after a right answer. The
  // last argument frees the cached sprites before the change.
  if (n == obj_captcha::kPassEvent) room_goto_ext(rm_parental, kSwapFade, true);
}

// ---- the corner ------------------------------------------------------------------------

void obj_btnBackParental::on_create() {
  obj_btn::on_create();
  track_back_key = 1;
  sprite_index = loadSprite("UI/btn/spr_btn_back.png", "spr_btn_back");
}

void obj_btnBackParental::on_user(int n) {
  if (n != kClick) return;
  send_corner_event("to_menu");
  room_goto_ext(rm_menu, kSwapFade, true);
}

// The back key takes the click's path, so it sends the same event and makes the same room change.
void obj_btnBackParental::on_back_key() { user_event(kClick); }

void obj_btnSound::on_create() {
  obj_btn::on_create();
  sprite_index = loadSprite("UI/parental/spr_btn_sound.png", "spr_btn_sound", 2);
  // The two frames are states, not an animation, so the sprite must not advance by itself.
  image_speed = 0;
  image_index = g().sound;
}

void obj_btnSound::on_user(int n) {
  if (n != kClick) return;
  Globals& s = g();
  s.sound = s.sound ? 0 : 1;
  // Music follows sound both ways: sound 1 with music 0 becomes 0 and 0, and the next click gives
  // 1 and 1, so an earlier music choice is not kept.
  s.music = s.sound;
  switch_frames();
  set_setting();
  if (s.sound) {
    send_corner_event("sound_on");
    start_menu_track();
  } else {
    eng::audio::stop_asset(kMenuTrack);
    send_corner_event("sound_off");
  }
}

void obj_btnMusic::on_create() {
  obj_btn::on_create();
  sprite_index = loadSprite("UI/parental/spr_btn_music.png", "spr_btn_music", 2);
  image_speed = 0;
  image_index = g().music;
}

void obj_btnMusic::on_user(int n) {
  if (n != kClick) return;
  Globals& s = g();
  // With sound off the click does nothing, so this button cannot switch music on alone.
  if (!s.sound) return;
  s.music = s.music ? 0 : 1;
  switch_frames();
  set_setting();
  if (s.music) {
    send_corner_event("music_on");
    start_menu_track();
  } else {
    eng::audio::stop_asset(kMenuTrack);
    send_corner_event("music_off");
  }
}

void obj_rate_it::on_create() {
  obj_btn::on_create();
  sprite_index = loadSprite("UI/parental/spr_btn_rate.png", "spr_btn_rate");
  spr = shared_text(6);  // "rate_us"
}

void obj_rate_it::on_user(int n) {
  if (n != kClick) return;
  if (!eng::platform::network_available()) {
    open_dialog("no_inet");
    // Leaving here means that a click without a network is not reported as "rate_us".
    return;
  }
  scr_rate();
  send_corner_event("rate_us");
}

void obj_rate_it::on_draw() {
  obj_btn::on_draw();
  gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  d.color = col;
  gfx::draw_sprite(spr, d);
}

void obj_btnOther::on_create() {
  obj_btn::on_create();
  sprite_index = loadSprite("UI/parental/spr_btn_other.png", "spr_btn_other");
  spr = shared_text(3);  // "other_games"
  image_xscale = image_yscale = 0.96;
  x -= 10;
  y += 2;
  // The start position takes over the shift: created at x = 500, the button has both x and xstart
  // at 490.
  xstart = x;
  ystart = y;
}

void obj_btnOther::on_user(int n) {
  if (n != kClick) return;
  if (!eng::platform::network_available()) {
    open_dialog("no_inet");
    return;
  }
  const std::string url = developer_page_url();
  if (url.empty())
    sd("other games: no developer page configured");
  else
    eng::platform::open_url(url);
  // The click is reported even when no address is configured and nothing opens.
  send_corner_event("other_games");
}

void obj_btnOther::on_draw() {
  obj_btn::on_draw();
  gfx::SpriteDraw d;
  // The caption's offset is fixed, while its scale and colour follow the button.
  d.x = x - 12;
  d.y = y + 3;
  d.xscale = image_xscale;
  d.yscale = image_yscale;
  d.color = col;
  gfx::draw_sprite(spr, d);
}

}  // namespace game
