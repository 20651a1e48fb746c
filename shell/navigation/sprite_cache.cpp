/*
 * Loads each named sprite once and hands out the held one until all are freed together. A
 * successful load enters the sprite in the name map and in two queues, which FreeRes drains to
 * delete the sprites and forget their names.
 */
#include <string_view>

#include "engine/platform.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "extensions/toast.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"

namespace game {

namespace {

bool is_skeleton_file(std::string_view path) { return path.size() >= 5 && path.substr(path.size() - 5) == ".json"; }

}  // namespace

eng::SpriteId cached_sprite(const std::string& name) {
  const auto& cache = g().sprites;
  auto it = cache.find(name);
  // A name whose sprite was deleted elsewhere counts as not held, so loadSprite loads it again.
  if (it == cache.end() || !eng::gfx::sprite_exists(it->second)) return {};
  return it->second;
}

eng::SpriteId loadSprite(const std::string& path, const std::string& name, int frames) {
  // The name alone decides: a held name returns its sprite even when path or frames differ.
  if (eng::SpriteId held = cached_sprite(name)) return held;

  eng::SpriteId s = is_skeleton_file(path) ? eng::skel::load(path) : eng::gfx::sprite_load(path, frames);
  if (!s || !eng::gfx::sprite_exists(s)) {
    // The game goes on with the placeholder; the next request tries again.
    const std::string message = "sprite load error: " + path;
    eng::platform::warn_line(message);
    ext::toast(message);
    return eng::gfx::sprite_placeholder();
  }

  // The origin goes to the centre: a 100 x 60 sprite gets (50, 30).
  eng::gfx::sprite_set_origin(s, eng::gfx::sprite_width(s) / 2.0, eng::gfx::sprite_height(s) / 2.0);
  Globals& st = g();
  st.sprites[name] = s;
  st.load_res.push_back(s);
  st.load_res_name.push_back(name);
  return s;
}

void FreeRes() {
  Globals& st = g();
  const eng::SpriteId placeholder = eng::gfx::sprite_placeholder();
  while (!st.load_res.empty()) {
    eng::SpriteId s = st.load_res.front();
    st.load_res.pop_front();
    if (s != placeholder && eng::gfx::sprite_exists(s)) eng::gfx::sprite_delete(s);
  }
  // A name loaded twice is queued twice; the second erase finds nothing and does no harm.
  while (!st.load_res_name.empty()) {
    st.sprites.erase(st.load_res_name.front());
    st.load_res_name.pop_front();
  }
}

}  // namespace game
