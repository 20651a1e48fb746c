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
  const std::string lab = "background/bg_lab.png";
  const std::string second = "background/spr_bg_second_menu.png";
  switch (room) {
    case rm_puzzle: return BgPicture{"background/bg_garage.png", "spr_bg_puzzle", "", ""};
    case rm_map_puzzle: return BgPicture{"background/bg_map.png", "spr_bg_map_puzzle", "", ""};
    // The lab rooms reuse the map puzzle's cache name; every room change
    // empties the cache, so each room still gets its own picture.
    case rm_dino_puzzle:
    case rm_dino_revive:
    case rm_egg_puzzle: return BgPicture{lab, "spr_bg_map_puzzle", "", ""};
    case rm_stones_break: return BgPicture{"background/bg_trex_stage_1.png", "spr_bg_stones_break", "", ""};
    case rm_cleaning_finds: return BgPicture{"background/bg_cleaning_finds.png", "spr_bg_cleaning_finds", "", ""};
    case rm_wash: return BgPicture{"background/bg_wash.png", "spr_bg_wash", "", ""};
    case rm_gas:
      return BgPicture{"background/gaz_station.png", "spr_bg_gas", "background/bg_front_gas.png", "spr_gas2"};
    case rm_parental: return BgPicture{second, "bg_parental", "", ""};
    case rm_langSel:
    case rm_menu_dev: return BgPicture{second, "spr_bg1", "", ""};
    case rm_menu:
      return BgPicture{"background/spr_bg_na_" + std::to_string(menu_bg_number(progress)) + ".png", "spr_bg", "", ""};
    default: return std::nullopt;
  }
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
  for (obj_btn* b : eng::instances<obj_btn>())
    if (b->btn_frozen) return;
  if (eng::instance_exists<obj_win_end>()) return;
  if (eng::room_current() != rm_menu || eng::instance_exists<obj_dlg>()) return;
  eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0)->name = "exit";
}

}  // namespace game
