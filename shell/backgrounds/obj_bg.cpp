/*
 * Chooses the room's picture from the room table, loads it when the room starts and draws it
 * centred. The menu's picture depends on progress read at that moment, so later progress shows at
 * the next room start. The object also answers the back key in the menu.
 */
#include "shell/backgrounds/obj_bg.h"

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"
#include "shell/ui/obj_btn.h"
#include "shell/ui/obj_dlg.h"

namespace game {

int menu_bg_number(int progress) {
  if (progress >= 10) return 2;
  if (progress >= 4) return 1;
  return 0;
}

std::optional<BgPicture> bg_picture(int room, int progress) {
  const RoomSpec* r = room_spec(room);
  if (!r || !r->background) return std::nullopt;
  // A copy, so completing the path leaves the table row as it is. For a numbered picture, progress
  // 5 appends "1.png".
  BgPicture pic = *r->background;
  if (pic.numbered) {
    pic.path += std::to_string(menu_bg_number(progress)) + ".png";
    pic.numbered = false;
  }
  return pic;
}

void obj_bg::on_create() {
  depth = kDepth;
  x = eng::room_width() / 2.0;
  y = eng::room_height() / 2.0;
  spr = {};
  track_back_key = 1;
}

void obj_bg::on_room_start() {
  const int room = eng::room_current();
  const int progress = get_progress(g().cur_chapter);
  if (room == rm_menu) {
    sd("!bg_numb = ");
    sd(menu_bg_number(progress));
    sd("!bg_progress = ");
    sd(progress);
  }
  const std::optional<BgPicture> pic = bg_picture(room, progress);
  // Without a picture nothing is loaded, and on_draw() skips sprites that are unset or don't
  // exist.
  if (!pic) return;
  sprite_index = loadSprite(pic->path, pic->cache);
  if (!pic->front_path.empty()) spr = loadSprite(pic->front_path, pic->front_cache);
}

void obj_bg::on_draw() {
  if (sprite_index && eng::gfx::sprite_exists(sprite_index)) draw_self();
  if (eng::room_current() == rm_gas && spr && eng::gfx::sprite_exists(spr))
    eng::gfx::draw_sprite(spr, {image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha});
}

void obj_bg::on_back_key() {
  // A single frozen button blocks the key, as does the round-end wipe; an open dialog does too, so
  // a second press can't stack another "exit" dialog.
  for (obj_btn* b : eng::instances<obj_btn>())
    if (b->btn_frozen) return;
  if (eng::instance_exists<obj_win_end>()) return;
  if (eng::room_current() != rm_menu || eng::instance_exists<obj_dlg>()) return;
  eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0)->name = "exit";
}

}  // namespace game
