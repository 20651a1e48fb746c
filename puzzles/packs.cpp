/*
 * Keeps the fixed table of puzzle packs and answers questions about it by pack name: counts, rows
 * and picture paths. The lookups go through find_pack, and an unknown name ends as a zero, an
 * empty value or nullopt instead of an error. One image index serves pack_row_of_image, slot_path
 * and piece_path, so row order and picture numbering must stay in step. The probe at the end does
 * not use the table: it renders a sprite off screen and measures the pixels that came out.
 */
#include "puzzles/packs.h"

#include <algorithm>

#include "engine/draw.h"
#include "engine/skeleton.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"

namespace game {

namespace {

struct Pack {
  const char* name;
  const char* folder;
  bool last_image_first;  // rows stored from image n - 1 down to image 0
  std::vector<PackRow> rows;
};

// The table is built on the first call and never changed, so pointers handed out by find_pack stay
// valid afterwards.
const std::vector<Pack>& packs() {
  // The key in a row is not its image number: in "tric" image 0 has key 1. Two rows may share a
  // key, as the first two of "g1_yellow_truck" do with 4, and their pieces are then
  // interchangeable.
  static const std::vector<Pack> table = {
      {"g1_yellow_truck", "transport", true,
       {{4, -205, 100, -51}, {4, 260, 99, -51}, {3, 206, -23, -50}, {2, -169, 57, -50}, {1, -180, -75, -50}}},
      {"g2_red_jeep", "transport", true,
       {{4, -167, 112, -51}, {4, 256, 112, -51}, {3, 242, 9, -50}, {2, 32, -42, -50}, {1, -213, -23, -50}}},
      {"g3_crane", "transport", true,
       {{5, 25, -62, -60}, {4, -91, -62, -50}, {3, 150, -3, -50}, {2, 128, -65, -50}, {1, -69, 133, -50}}},
      {"g4_mini_jeep", "transport", true,
       {{4, 195, 134, -51}, {4, -148, 134, -51}, {3, 194, 42, -51}, {2, 34, -38, -50}, {1, -175, 15, -50}}},
      {"g5_long_jeep", "transport", true,
       {{5, -191, 133, -51},
        {5, 222, 133, -51},
        {4, -80, -170, -50},
        {3, -213, 10, -50},
        {2, 32, -5, -50},
        {1, 239, 61, -50}}},
      {"g6_pickup", "transport", true,
       {{4, 219, 102, -51}, {4, -205, 102, -51}, {3, 80, -35, -50}, {2, 240, 29, -50}, {1, -188, 38, -50}}},
      {"trex", "skeletons", false,
       {{0, -172, 100, -50},
        {1, 78, -54, -50},
        {2, 37, 94, -50},
        {3, -35, 9, -50},
        {4, 133, -30, -50},
        {5, 215, -148, -50}}},
      {"tric", "skeletons", false, {{1, -20, 30, -50}, {2, 71, -49, -55}}},
      {"egg_tric", "skeletons", false, {{3, -17, 54, -50}, {2, -54, -37, -50}, {1, 82, -35, -50}}},
      {"map_na_1", "maps", false,
       {{0, -91, -14, -50},
        {1, -48, -151, -50},
        {2, 89, -16, -50},
        {3, 124, -140, -50},
        {4, 44, 121, -50},
        {5, -122, 148, -50}}},
      {"map_na_2", "maps", false,
       {{0, -23, -47, -50}, {1, -184, -50, -50}, {2, -185, 60, -50}, {3, 129, -66, -50}, {4, 67, 51, -50}}},
  };
  return table;
}

const Pack* find_pack(const std::string& name) {
  for (const Pack& p : packs())
    if (name == p.name) return &p;
  return nullptr;
}

constexpr double kCanvasW = 1024, kCanvasH = 575;
constexpr double kProbeX = 512, kProbeY = 288;
constexpr double kOpacityLimit = 60.0 / 255.0;

}  // namespace

int get_parts_num(const std::string& pack) {
  const Pack* p = find_pack(pack);
  return p ? static_cast<int>(p->rows.size()) : 0;
}

std::vector<PackRow> get_puzzle_pack(const std::string& pack) {
  const Pack* p = find_pack(pack);
  return p ? p->rows : std::vector<PackRow>{};
}

// For a five-row vehicle pack image 0 gives row 5 - 1 - 0 = 4 and image 4 gives row 0; in the
// other packs the image number is the row number.
std::optional<PackRow> pack_row_of_image(const std::string& pack, int k) {
  const Pack* p = find_pack(pack);
  const int n = p ? static_cast<int>(p->rows.size()) : 0;
  // An unknown pack has n = 0, so every k is turned away here and p is not dereferenced when null.
  if (k < 0 || k >= n) return std::nullopt;
  return p->rows[static_cast<size_t>(p->last_image_first ? n - 1 - k : k)];
}

std::string pack_folder(const std::string& pack) {
  const Pack* p = find_pack(pack);
  return p ? p->folder : "";
}

std::string contour_path(const std::string& pack) {
  return pack_folder(pack) + "/" + pack + "/spr_c_" + pack + "_0.png";
}
// For "trex" and image 2 this gives "skeletons/trex/spr_pc_trex_2_0.png". The image number is not
// checked against the pack's size.
std::string slot_path(const std::string& pack, int image) {
  return pack_folder(pack) + "/" + pack + "/spr_pc_" + pack + "_" + std::to_string(image) + "_0.png";
}
std::string piece_path(const std::string& pack, int image) {
  return pack_folder(pack) + "/" + pack + "/spr_p_" + pack + "_" + std::to_string(image) + "_0.png";
}

std::string get_name_map() {
  if (g().cur_chapter != 0) return "";
  switch (g().cur_stage) {
    case 0: return "map_na_1";
    case 5: return "map_na_2";
    default: return "";
  }
}

std::array<double, 4> get_anim_tran_pos(eng::SpriteId sprite) {
  namespace gfx = eng::gfx;
  const eng::SpriteId contour = cached_sprite("spr_contour");
  eng::Rect box;
  bool found = false;
  eng::SurfaceId canvas = gfx::surface_create(static_cast<int>(kCanvasW), static_cast<int>(kCanvasH));
  if (gfx::surface_exists(canvas)) {
    // The box is judged by pixel alpha, so a faded global alpha would make the drawing miss the
    // limit. It is set to 1 for the probe and put back afterwards.
    const double alpha = gfx::get_alpha();
    gfx::set_alpha(1);
    gfx::surface_set_target(canvas);
    gfx::clear(eng::kBlack, 0);
    if (gfx::sprite_is_skeletal(sprite)) eng::skel::draw_pose(sprite, "action", 1, kProbeX, kProbeY);
    if (gfx::sprite_exists(contour)) gfx::draw_sprite(contour, 0, kProbeX, kProbeY);
    gfx::surface_reset_target();
    gfx::set_alpha(alpha);
    found = gfx::surface_opaque_box(canvas, kOpacityLimit, &box);
    gfx::surface_free(canvas);
  }
  // Reached when the canvas could not be made or no pixel passed the limit; without a contour
  // either, the corner is the probe point itself.
  if (!found) {
    box.left = kProbeX;
    box.top = kProbeY;
    if (gfx::sprite_exists(contour)) {
      box.left -= gfx::sprite_xorigin(contour);
      box.top -= gfx::sprite_yorigin(contour);
    }
  }
  return {box.left, box.top, kCanvasW, kCanvasH};
}

}  // namespace game
