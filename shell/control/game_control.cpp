#include "shell/control/game_control.h"

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/types.h"
#include "extensions/ads.h"
#include "shell/ads/mediation.h"
#include "shell/analytics/Analytic.h"
#include "shell/core/globals.h"
#include "shell/dev/dev_tools.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/promo/obj_ipromo.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"
#include "shell/startup/settings.h"
#include "shell/texts/loc_table.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

constexpr const char* kTracks[] = {"dino_dig", "dino_music", "dino_menu"};


}  // namespace

std::string room_music(int room, int stage) {
  const RoomSpec* r = room_spec(room);
  return r ? r->music.at(stage) : "dino_menu";
}

game_control::game_control() {
  persistent = true;
  depth = -200;
}

void game_control::on_create() {
  eng::instance_create<Analytic>(1, 1);
  eng::instance_create<obj_ipromo_control>(1, 1);

  Globals& s = g();
  first_start = 1;
  showCoords = 0;
  width = 180, height = 100, brd = 4;
  s.room_pre = eng::kNone;
  alarm[1] = eng::kFps;

  // (Android's font call is not needed: the engine brings its own fonts.)
  LocTable t;
  kep_scr_loc_text(t);
  render_text_sprites(t);
  loc_key = std::move(t.loc_key);
  loc_val = std::move(t.loc_val);

  s.auto_puzzle = 1;
  s.banner_x_end = eng::room_width();
  s.banner_y_end = eng::room_height();
}

void game_control::on_alarm(int n) {
  if (n != 1) return;
  eng::instance_create<mediation>(1, 1);
  // The banner's keep-out box in room units: the banner's window-pixel size
  // scaled from the drawn area to the view.
  Globals& s = g();
  const double bw = ext::ads::banner_width(), bh = ext::ads::banner_height();
  s.banner_x_end = s.view_x + bw * s.game_width / s.display_w;
  s.banner_y_end = s.view_y + bh * s.game_height / s.display_h;
}

void game_control::on_room_start() {
  const int room = eng::room_current();
  play_room_music(room);
  if (room == rm_menu) {
    offer_rate();
    greet();
  }
  if (g().room_pre == rm_langSel) rebuild_texts();
}

void game_control::play_room_music(int room) {
  const RoomSpec* spec = room_spec(room);
  if (spec && spec->pause == PauseRole::pause_room) {
    // Everything waits under the pause, voice lines too.
    eng::audio::pause_all();
    return;
  }
  const std::string track = room_music(room, g().cur_stage);
  // A paused track counts as playing, so the way back from the pause starts
  // no second copy.
  if (!eng::audio::asset_playing(track) && g().music) snd(track, 1, 1, 1);
  for (const char* other : kTracks)
    if (track != other) eng::audio::stop_asset(other);
}

void game_control::offer_rate() {
  const Globals& s = g();
  if (s.run_count % 3 != 0 || first_start != 1 || s.room_pre != rm_start) return;
  if (eng::platform::os_type() == eng::platform::Os::ios) {
    // The system's own review prompt; nothing comes back.
    sd("rate: system review prompt");
    return;
  }
  if (static_cast<int>(setting_num("rate")) == 0) open_rate_dialog();
}

void game_control::greet() {
  Globals& s = g();
  if (first_start == 1) {
    if (get_progress(s.cur_chapter) == 0)
      snd_lfplay("hello", id(), kGreetChapter);
    else
      snd_lfplay("hello");
  } else if (s.hello) {
    snd_lfplay("hello");
  }
  s.hello = 0;
  first_start = 0;
}

void game_control::rebuild_texts() {
  LocTable t;
  t.loc_key = std::move(loc_key);
  t.loc_val = std::move(loc_val);
  kep_scr_change_loc(t);
  rerender_text_sprites(t);
  loc_key = std::move(t.loc_key);
  loc_val = std::move(t.loc_val);
}

void game_control::on_step() { dev_keys(*this); }

void game_control::on_draw_end() { dev_overlay(*this); }

void game_control::on_user(int n) {
  if (n == kGreetChapter) snd_lfplay("gc_" + get_name_chapter(g().cur_chapter));
}

void open_rate_dialog() {
  auto* d = eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0);
  d->name = "rate_us";
  // The rate dialog sits in the larger pause frame; its close button goes
  // to that frame's top-right corner.
  d->sprite_index = loadSprite("UI/dlg/spr_frame_pause.png", "spr_frame_pause");
  if (obj_btn_close* close = d->ist.get()) {
    close->x = d->right_edge() - 22;
    close->y = d->top_edge() + 30;
  }
  sd("rate dialog: rate_us");
}

}  // namespace game
