// The placeholder art leaves the game's texts readable: no picture's name tag
// falls inside a text of the exit dialog, in scripts of every shape. The tags
// are found by drawing the dialog twice, with the generated pictures and with
// the same pictures drawn without their tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assetgen.hpp"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/rooms.h"
#include "shell/texts/loc_table.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_dlg.h"
#include "shell/ui/obj_dlg_btn.h"
#include "shell/ui/obj_dlg_text.h"
#include "tests/game/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game::g;

// The generated assets with every UI picture drawn again without its tag.
class UntaggedAssets : public test_support::AssetCopy {
 public:
  UntaggedAssets() : AssetCopy("art-untagged") {
    const assetgen::Manifest m = assetgen::load_manifest(fs::path(TEST_SOURCE_DIR) / "assets");
    for (const auto& j : m.jobs)
      if (j.kind == assetgen::Job::Kind::Picture && j.out.rfind("UI/", 0) == 0) {
        assetgen::PictureDef p = j.picture;
        p.label.clear();
        assetgen::write_picture(p, dir() / j.out);
      }
  }
};

void install() {
  eng::RoomDef def;
  def.id = game::rm_menu;
  def.name = "rm_menu";
  def.placed.push_back([] { eng::instance_create<game::obj_mtPool>(0, 0); });
  eng::room_define(std::move(def));
  eng::set_first_room(game::rm_menu);
}

struct Box {
  int x0, y0, x1, y1;  // window pixels, inclusive
};

// The box of a text sprite drawn at (x, y) with the given scale, in window pixels.
Box box_of(const eng::testing::Driver& d, eng::SpriteId s, double x, double y, double sx, double sy) {
  const double l = x - eng::gfx::sprite_xorigin(s) * sx, t = y - eng::gfx::sprite_yorigin(s) * sy;
  auto [x0, y0] = d.room_to_window(l, t);
  auto [x1, y1] = d.room_to_window(l + eng::gfx::sprite_width(s) * sx, t + eng::gfx::sprite_height(s) * sy);
  return {int(x0), int(y0), int(x1), int(y1)};
}

struct Shot {
  int width = 0;
  std::vector<uint8_t> pixels;
  std::vector<Box> texts;
};

// The exit dialog in `lang`, open and settled, drawn from the assets in `dir`.
Shot exit_dialog(const std::string& dir, const std::string& lang) {
  game::reset_globals();
  eng::testing::Driver d(install, {"--assets", dir});
  g().current_mod = lang;
  g().setting = eng::storage::Map::object();
  d.frames(1);
  game::LocTable t;
  game::kep_scr_loc_text(t);
  game::render_text_sprites(t);
  auto* dlg = eng::instance_create<game::obj_dlg>(100, 100);
  dlg->name = "exit";
  d.frames(40);
  Shot shot;
  shot.width = eng::gfx::window_width();
  shot.pixels = d.screen();
  for (auto* txt : eng::instances<game::obj_dlg_text>())
    if (txt->spr_text) shot.texts.push_back(box_of(d, txt->spr_text, txt->x, txt->y, txt->image_xscale, txt->image_yscale));
  for (auto* b : eng::instances<game::obj_dlg_btn>())
    if (b->spr) shot.texts.push_back(box_of(d, b->spr, b->x, b->y, 1, 1));
  return shot;
}

TEST(PlaceholderArt, NoNameTagFallsInsideTheExitDialogsTexts) {
  UntaggedAssets untagged;
  for (const char* lang : {"en", "ru", "ar", "th", "fa"}) {
    SCOPED_TRACE(lang);
    const Shot tagged = exit_dialog(TEST_ASSETS_DIR, lang);
    const Shot plain = exit_dialog(untagged.path(), lang);
    ASSERT_EQ(tagged.pixels.size(), plain.pixels.size());
    ASSERT_EQ(tagged.texts.size(), 2u) << "the question and the OK button's text";
    int tag_pixels = 0;
    for (size_t i = 0; i < tagged.pixels.size(); i += 4) {
      if (std::abs(tagged.pixels[i] - plain.pixels[i]) + std::abs(tagged.pixels[i + 1] - plain.pixels[i + 1]) +
              std::abs(tagged.pixels[i + 2] - plain.pixels[i + 2]) < 24)
        continue;
      ++tag_pixels;
      const int x = int(i / 4 % tagged.width), y = int(i / 4 / tagged.width);
      for (const Box& b : tagged.texts)
        EXPECT_FALSE(x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) << "a tag pixel at " << x << "," << y
                                                                        << " inside a text";
      if (HasFailure()) return;
    }
    EXPECT_GT(tag_pixels, 50) << "the dialog's pictures should carry their tags";
  }
}

}  // namespace
