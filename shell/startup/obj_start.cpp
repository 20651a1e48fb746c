#include "shell/startup/obj_start.h"

#include "engine/draw.h"

namespace game {

void obj_start::on_create() {
  sprite_index = eng::gfx::sprite_load("UI/logo.png");
  if (sprite_index) eng::gfx::sprite_set_origin(sprite_index, eng::gfx::sprite_width(sprite_index) / 2.0,
                                                eng::gfx::sprite_height(sprite_index) / 2.0);
  eng::gfx::view_set(0, 0, 1024, 575);
}

void obj_start::on_draw() {
  eng::gfx::clear(eng::kWhite);
  draw_self();
}

}  // namespace game
