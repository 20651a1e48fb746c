// Loading skeleton files from the assets into sprites.
#include <filesystem>
#include <map>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "engine/storage.h"

namespace eng::skel {

namespace {

// Region pictures of deleted skeletons. The skeleton's data dies inside the
// sprite table's own erase or clear, so its pictures cannot be deleted from
// there; they wait here until the next safe point. Never destroyed, so a
// skeleton freed during program exit can still hand its pictures in.
std::vector<SpriteId>& released() {
  static auto* list = new std::vector<SpriteId>;
  return *list;
}

}  // namespace

void delete_released_pictures() {
  std::vector<SpriteId> ids;
  ids.swap(released());
  for (SpriteId id : ids) gfx::sprite_delete(id);
}

SpriteId load(const std::string& asset_path, std::string* error) {
  delete_released_pictures();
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
    released().insert(released().end(), ids.begin(), ids.end());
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
    for (SpriteId id : pictures) gfx::sprite_delete(id);
    return fail(why);
  }
  data->release = [pictures, release] { release(pictures); };
  SpriteId s = gfx::sprite_from_skeleton(data, data->width, data->height, data->origin_x, data->origin_y);
  if (!s) return fail(asset_path + ": the sprite could not be made");
  return s;
}

}  // namespace eng::skel
