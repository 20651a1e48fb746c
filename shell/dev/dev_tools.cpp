/*
 * Turns presses and keys into stage and room changes. A press on a developer button starts a
 * bounce, and the bounce's end fires the click that selects a stage or opens a room. The selected
 * stage lives in the shared state, where the room buttons read it on every draw to decide whether
 * they are enabled. Keys and the menu shortcut put their rooms through the same stage test, and
 * all rooms open through one helper. Coordinates are drawn separately, from a flag that a key
 * toggles on the controller.
 */
#include "shell/dev/dev_tools.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/pause/obj_pause.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"

namespace game {

namespace {

namespace gfx = eng::gfx;

constexpr const char* kBtnPicture = "UI/dev/spr_btn_dev.png";

// Every room the developer tools open: the crossfade, the cache cleared.
void dev_open(int room) { room_goto_ext(room, kSwapFade, true); }

struct RoomButton {
  double x, y;
  const char* text;
  int room;
};
// The developer room makes one button per row of this table. A new room that needs a vehicle or a
// dinosaur also needs its case in dev_room_fits_stage, or its button stays enabled at every stage.
constexpr RoomButton kRoomButtons[] = {
    {620, 450, "map_puzzle", rm_map_puzzle},   {780, 450, "stones_break", rm_stones_break},
    {940, 450, "cleaning_finds", rm_cleaning_finds}, {620, 350, "egg_puzzle", rm_egg_puzzle},
    {780, 350, "dino_puzzle", rm_dino_puzzle}, {940, 350, "dino_revive", rm_dino_revive},
    {620, 250, "puzzle", rm_puzzle},           {780, 250, "gas", rm_gas},
    {940, 250, "wash", rm_wash},               {780, 150, "action", rm_action_lvl},
    {940, 150, "action_click", rm_action_click_lvl},
};

}  // namespace

bool dev_tools_on() { return eng::platform::os_type() == eng::platform::Os::windows; }

bool dev_room_fits_stage(int room, int stage) {
  // The name lookups take no stage argument, so the asked stage is put into the shared state for
  // their sake and the old one restored below. A return between the two would leave the wrong
  // stage selected.
  const int keep = g().cur_stage;
  g().cur_stage = stage;
  bool fits = true;
  switch (room) {
    case rm_puzzle:
    case rm_gas:
    case rm_wash: fits = !get_name_ts().empty(); break;
    case rm_dino_puzzle:
    case rm_egg_puzzle:
    case rm_dino_revive:
    case rm_stones_break:
    case rm_cleaning_finds:
    case rm_action_lvl:
    case rm_action_click_lvl: fits = !get_name_dino().empty(); break;
    // Rooms not listed fit every stage; the back button to the menu relies on this.
    default: break;
  }
  g().cur_stage = keep;
  return fits;
}

// ---- obj_btn_dev ------------------------------------------------------------------

void obj_btn_dev::on_create() {
  mode = -1;
  text = "";
  rm = rm_menu;
  ind_stage = 0;
  image_xscale = image_yscale = kScale;
  if (!dev_tools_on()) destroy();
}

bool obj_btn_dev::enabled() const { return mode != 2 || dev_room_fits_stage(rm, g().cur_stage); }

void obj_btn_dev::on_touch_press(int finger) {
  mtObj::on_touch_press(finger);
  // A press during the bounce is dropped. Otherwise the half-shrunk scale would be taken as the
  // base scale and the button would stay smaller.
  if (!visible || bouncing() || !enabled()) return;
  base_scale_ = image_xscale;
  const double w = sprite_index ? gfx::sprite_width(sprite_index) * std::abs(image_xscale) : 0;
  const double h = sprite_index ? gfx::sprite_height(sprite_index) * std::abs(image_yscale) : 0;
  // The mean drawn side turns the bounce's room units into a scale factor.
  const double s = (w + h) / 2;
  if (s <= 0) {
    // Nothing drawn to bounce: the click at once.
    user_event(kClick);
    return;
  }
  // For a 200 x 100 picture at 0.7 the mean side is 105, so the low scale is 97 / 105 * 0.7, about
  // 0.647, and each step changes the scale by about 0.018.
  low_scale_ = (s - kBounce) / s * base_scale_;
  step_ = (base_scale_ - low_scale_) / 3;
  bounce_dir_ = -1;
}

void obj_btn_dev::on_step() {
  if (!bouncing()) return;
  image_xscale += bounce_dir_ * step_;
  // The comparison is strict, so rounding can add a fourth shrinking step before the turn.
  if (image_xscale < low_scale_) bounce_dir_ = 1;
  if (bounce_dir_ > 0 && image_xscale >= base_scale_) {
    // Set exactly, so rounding errors do not add up over many presses.
    image_xscale = base_scale_;
    bounce_dir_ = 0;
  }
  // The height follows the width but keeps its own sign, so a vertically flipped button stays
  // flipped.
  image_yscale = std::copysign(image_xscale, image_yscale);
  // Reached with the bounce at rest only in the step that ended it, so each bounce gives one
  // click.
  if (!bouncing()) user_event(kClick);
}

void obj_btn_dev::on_user(int n) {
  if (n != kClick) return;
  switch (mode) {
    case -1: dev_open(rm_menu_dev); break;
    case 1: g().cur_stage = ind_stage; break;
    case 2:
      // Tested again because the selected stage may have changed while the button bounced.
      if (enabled()) dev_open(rm);
      break;
    default: break;
  }
}

void obj_btn_dev::on_draw() {
  const gfx::DrawStateGuard keep;
  const bool on = enabled();
  if (sprite_index) {
    gfx::SpriteDraw d;
    d.frame = image_index;
    d.x = x;
    d.y = y;
    d.xscale = image_xscale;
    d.yscale = image_yscale;
    d.alpha = on ? image_alpha : 0.5 * image_alpha;
    if (on)
      gfx::draw_sprite(sprite_index, d);
    else
      gfx::draw_sprite_grey(sprite_index, d);
  }
  if (text.empty()) return;
  gfx::font_set(font0());
  gfx::text_align(gfx::HAlign::center, gfx::VAlign::middle);
  gfx::set_color(eng::kBlack);
  gfx::set_alpha(on ? 1 : 0.5);
  // Long room names shrink to stay within the button.
  double scale = 1;
  if (sprite_index) {
    // The text is centred, so 12 units leave 6 free on each side. A 200 wide picture at 0.7 gives
    // 128; a text 160 wide is then drawn at 0.8.
    const double room = gfx::sprite_width(sprite_index) * std::abs(image_xscale) - 12;
    const double wide = gfx::text_size(text).x;
    // A picture too narrow for the margin gives no positive room, and the text keeps its full size
    // instead of a zero or negative scale.
    if (wide > room && room > 0) scale = room / wide;
  }
  gfx::draw_text(x, y, text, scale, scale);
}

// ---- obj_dev_control --------------------------------------------------------------

void obj_dev_control::on_create() {
  const eng::SpriteId pic = loadSprite(kBtnPicture, "spr_btn_dev");
  const int stages = get_stages_cnt(g().cur_chapter);
  for (int i = 0; i < stages; ++i) {
    // Three buttons to a row by integer division: stage 4 lands in column 1, row 1, at (290, 150).
    auto* b = eng::instance_create<obj_btn_dev>(130 + 160 * (i % 3), 50 + 100 * (i / 3));
    b->sprite_index = pic;
    b->mode = 1;
    b->text = "stage: " + std::to_string(i);
    b->ind_stage = i;
  }
  auto* back = eng::instance_create<obj_btn_dev>(940, 50);
  back->sprite_index = loadSprite("UI/btn/spr_btn_back.png", "spr_btnBack");
  back->mode = 2;
  back->rm = rm_menu;
  for (const RoomButton& r : kRoomButtons) {
    auto* b = eng::instance_create<obj_btn_dev>(r.x, r.y);
    b->sprite_index = pic;
    b->mode = 2;
    b->text = r.text;
    b->rm = r.room;
  }
}

// ---- obj_dev_rm_move ----------------------------------------------------------------

void obj_dev_rm_move::on_create() {
  // The base creation goes first, so the picture set after it is the one that stays.
  obj_btn::on_create();
  sprite_index = loadSprite("UI/dev/spr_btn_dev_rm_move.png", "spr_btn_dev_rm_move");
}

void obj_dev_rm_move::on_user(int n) {
  if (n != kClick) return;
  // Set before the test, so that the test and the opened room both see stage 6.
  if (eng::room_current() == rm_menu) g().cur_stage = 6;
  if (dev_room_fits_stage(rm_puzzle, g().cur_stage)) dev_open(rm_puzzle);
}

void place_dev_entry() {
  // Needed for the shortcut too, which has no Windows test of its own.
  if (!dev_tools_on()) return;
  // Its mode is left at the -1 set on creation, which opens the developer room.
  auto* entry = eng::instance_create<obj_btn_dev>(64, 64);
  entry->sprite_index = loadSprite("UI/dev/spr_btn_dev_room.png", "spr_btn_dev_room");
  eng::instance_create<obj_dev_rm_move>(176, 64);
}

// ---- game_control's keys and overlay ------------------------------------------------------

void dev_keys(game_control& gc) {
  if (!dev_tools_on()) return;
  if (eng::instance_exists<obj_pause>() || eng::instance_exists<obj_win_end>()) return;
  namespace in = eng::input;
  Globals& s = g();
  const bool menu = eng::room_current() == rm_menu;
  // A room opens only at a stage that has what it shows.
  auto open_at = [&](int room, int menu_stage) {
    const int stage = menu ? menu_stage : s.cur_stage;
    // Tested before the stage is stored, so a refused key leaves the selection as it was.
    if (!dev_room_fits_stage(room, stage)) return;
    s.cur_stage = stage;
    dev_open(room);
  };
  // Outside the chain below, so it works in the same step as another key. Within the chain the
  // first pressed key wins.
  if (in::key_pressed("End")) gc.showCoords = gc.showCoords ? 0 : 1;
  if (in::key_pressed("PageUp")) {
    set_next_lvl(s.cur_stage + 1);
  } else if (in::key_pressed("Right")) {
    open_at(rm_dino_revive, 4);
  } else if (in::key_pressed("Space")) {
    eng::room_restart();
  } else if (in::key_pressed("Keypad 0")) {
    open_at(rm_cleaning_finds, 0);
  } else if (in::key_pressed("Keypad 1")) {
    // Differs from Keypad 0 in the menu only; elsewhere both use the current stage.
    open_at(rm_cleaning_finds, 5);
  }
}

void dev_overlay(const game_control& gc) {
  if (!dev_tools_on() || gc.showCoords != 1) return;
  const gfx::DrawStateGuard keep;
  const eng::input::Finger& f = eng::input::finger(0);
  const double px = f.x, py = f.y;
  const double brd = gc.brd;
  // The far edges lose twice the border: with the finger at x 100, width 180 and border 4, the box
  // runs from 104 to 272.
  const double x1 = px + brd, y1 = py + brd, x2 = px + gc.width - 2 * brd, y2 = py + gc.height - 2 * brd;
  gfx::set_color(eng::kBlack);
  gfx::set_alpha(0.4);
  gfx::draw_rectangle(x1, y1, x2, y2, false);
  gfx::set_alpha(1);
  gfx::draw_rectangle(x1, y1, x2, y2, true);
  gfx::font_set(font0());
  gfx::text_align(gfx::HAlign::left, gfx::VAlign::top);
  const std::string coords = "x:" + text_form(std::round(px)) + "#y:" + text_form(std::round(py));
  draw_text_outline_t(px + 9, py + 9, coords, eng::kWhite, eng::kBlack, 0.6, 0);
}

}  // namespace game
