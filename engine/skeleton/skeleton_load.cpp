// Loading skeleton files from the assets into sprites.
#include <filesystem>
#include <map>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "engine/storage.h"

namespace eng::skel {

SpriteId load(const std::string& asset_path, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    platform::log_line("skeleton: " + msg);
    return SpriteId{};
  };
  auto text = storage::assets::read(asset_path);
  if (!text) return fail(asset_path + ": cannot be read");

  std::string folder = std::filesystem::path(asset_path).parent_path().generic_string();
  std::vector<SpriteId> pictures;
  std::map<std::string, SpriteId> by_path;  // a picture shared by attachments loads once
  auto release = [](const std::vector<SpriteId>& ids) {
    for (SpriteId id : ids) gfx::sprite_delete(id);
  };
  PictureLoader loader = [&](const std::string& rel, SpriteId* out, int* w, int* h) {
    std::string path = folder.empty() ? rel : folder + "/" + rel;
    SpriteId s;
    if (auto it = by_path.find(path); it != by_path.end()) {
      s = it->second;
    } else {
      s = gfx::sprite_load(path);
      if (!s) return false;
      pictures.push_back(s);
      by_path[path] = s;
    }
    *out = s;
    *w = gfx::sprite_width(s);
    *h = gfx::sprite_height(s);
    return true;
  };
  std::string why;
  auto data = parse(*text, asset_path, loader, &why);
  if (!data) {
    release(pictures);
    return fail(why);
  }
  data->release = [pictures, release] { release(pictures); };
  SpriteId s = gfx::sprite_from_skeleton(data, data->width, data->height, data->origin_x, data->origin_y);
  if (!s) return fail(asset_path + ": the sprite could not be made");
  return s;
}

}  // namespace eng::skel
