/*
 * Runs a puzzle round from setup to the scene's ending. start_round fixes the tutorial state and
 * the pack, build creates the scene, then the slots, then the pieces, and begin_play chooses how
 * the round opens. Pieces find their controller through of() and set its completion alarm when the
 * last one settles; that alarm raises kComplete, which leads to complete().
 */
#include "puzzles/controllers.h"

#include <algorithm>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "puzzles/packs.h"
#include "puzzles/assembly.h"
#include "puzzles/scenes.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/startup/settings.h"

namespace game {

namespace gfx = eng::gfx;

namespace {

// An empty tag that carries three classes as types, so that a Variant known only at run time can
// select the classes named in a template call.
template <class Scene, class Slot, class Piece>
struct Kinds {
  using scene = Scene;
  using slot = Slot;
  using piece = Piece;
};

// Runs fn with the object kinds of a variant.
template <class F>
void with_kinds(Variant v, F&& fn) {
  // The callback is compiled once per case, since each passes a different type; the passed object
  // itself holds no data.
  switch (v) {
    case Variant::vehicle: fn(Kinds<obj_puzle_ts, obj_puzle_el, obj_puzle_part>{}); break;
    case Variant::skeleton: fn(Kinds<obj_dino_puzzle, obj_dino_puzle_el, obj_dino_puzle_part>{}); break;
    case Variant::egg: fn(Kinds<obj_egg_puzzle, obj_egg_puzle_el, obj_egg_puzle_part>{}); break;
    case Variant::map: fn(Kinds<obj_map_puzzle, obj_map_puzle_el, obj_map_puzle_part>{}); break;
  }
}

constexpr double kCrane = 0.9;

}  // namespace

// Returns null when no controller of that variant exists, so callers test the result.
puzzle_controller* puzzle_controller::of(Variant v) {
  for (puzzle_controller* c : eng::instances<puzzle_controller>())
    if (c->variant == v) return c;
  return nullptr;
}

// The base is constructed before the member variant, so the traits are looked up through the
// parameter v.
puzzle_controller::puzzle_controller(Variant v)
    : round_controller(Params{.tutor_flag = traits(v).tutor_flag, .hint_alarm = kHintAlarm, .intro_event = kIntroDone}),
      variant(v) {}

void puzzle_controller::start_round() {
  depth = 1;
  // A zero tutor flag means the demo is still to come. This and pack must be set before build(),
  // which reads both.
  active = tutor ? 0 : 1;
  pack = variant_pack(variant);
  bar_hide = 0;
  bar_width = 170;
  bar_item_height = 140;
  build();
  begin_play();
}

void puzzle_controller::build() {
  const VariantTraits& t = traits(variant);
  const int n = get_parts_num(pack);
  if (n > 0) loadSprite(contour_path(pack), "spr_contour");
  if (t.lab_props) {
    loadSprite("game_revive/monitor.png", "spr_monitor");
    loadSprite("game_revive/keyboard.png", "spr_keyboard");
    loadSprite("game_revive/tric/stand.png", "spr_stand");
    if (variant == Variant::skeleton) loadSprite("game_revive/tric/egg.png", "spr_egg");
  }

  // Bar order: the images shuffled (twice); a tutorial may put image 2 on top.
  bar_order.clear();
  for (int i = 0; i < n; ++i) bar_order.push_back(i);
  shuffle(bar_order);
  shuffle(bar_order);
  // Image 2 exists only from three images up, so the find always succeeds. An order of 3, 0, 2, 1
  // becomes 2, 3, 0, 1.
  if (active && t.image2_first && n > 2) {
    bar_order.erase(std::find(bar_order.begin(), bar_order.end(), 2));
    bar_order.insert(bar_order.begin(), 2);
  }

  const double scale = pack == "g3_crane" ? kCrane : 1.0;
  const eng::Vec2 at = puzzle_scene::creation_point(variant, pack);
  with_kinds(variant, [&](auto kinds) {
    using K = decltype(kinds);
    puzzle_scene* s = eng::instance_create<typename K::scene>(at.x, at.y, pack);
    scene = eng::Ref<puzzle_scene>(s);
    s->image_xscale = s->image_yscale = scale;
    // Slots are offset from the scene's own xx and yy, not from its creation point, so the scene
    // has to exist first.
    const double ax = s->xx, ay = s->yy;

    for (int i = 0; i < n; ++i) {
      // Every image from 0 to n - 1 needs a row in the pack, because the result is dereferenced
      // directly.
      const PackRow row = *pack_row_of_image(pack, i);
      auto* el = eng::instance_create_depth<typename K::slot>(ax + row.dx, ay + row.dy, row.depth - 45);
      el->ind = row.ind;
      el->sprite_index = loadSprite(slot_path(pack, i), "spr_partC_" + std::to_string(i));
      el->image_xscale = el->image_yscale = scale;
    }

    for (int c = 0; c < n; ++c) {
      const int k = bar_order[static_cast<size_t>(c)];
      const PackRow row = *pack_row_of_image(pack, k);
      auto* p = eng::instance_create<typename K::piece>(puzzle_piece::cell_x(), puzzle_piece::cell_y(c));
      p->ind = row.ind;
      p->sprite_index = loadSprite(piece_path(pack, k), "spr_part_" + std::to_string(k));
      p->image_xscale = p->image_yscale = scale;
      // Needs the slots made above. A row depth of 100 puts the slot at 55 and gives its piece a
      // settled depth of 65.
      for (puzzle_slot* el : puzzle_slot::of(variant))
        if (el->ind == row.ind) {
          p->tar_depth = el->depth + 10;
          break;
        }
      p->pos = c;
      // The box is 162 by 132, which is the full bar width and item height less 8 each.
      p->bar_scale = sprite_scale_box(bar_width - 8, bar_item_height - 8, p->sprite_index);
      p->spr_image_xscale = p->spr_image_yscale = p->bar_scale;
      p->mask_index = bar_mask_sprite();
    }
  });
}

void puzzle_controller::lock_pieces(bool locked) {
  for (puzzle_piece* p : puzzle_piece::of(variant)) p->mt_enable = locked ? 0 : 1;
}

void puzzle_controller::play_intro(bool with_callback) {
  // The qualifier picks the base version; without it the name would resolve to this one-argument
  // override of the name.
  round_controller::play_intro(intro_line(variant, pack), with_callback);
}

void puzzle_controller::begin_play() {
  if (active) {
    // Tutorial: the pieces wait for the auto demo.
    lock_pieces(true);
    // Vehicle and map speak first and ask for the callback; the others go straight to the short
    // wait for the demo.
    if (variant == Variant::vehicle || variant == Variant::map) play_intro(true);
    else arm_hint_alarm_in(kTutorialHintFrames);
    return;
  }
  switch (variant) {
    // The map goes through intro_done at once, which plays the line, arms the hint and unlocks the
    // pieces, so it returns before the alarm is armed below.
    case Variant::map: user_event(kIntroDone); return;
    case Variant::skeleton:
      if (g().cur_stage == 4) play_intro(false);
      break;
    default: play_intro(false); break;
  }
  arm_hint_alarm();
}

// Inside the class the plain name means this method, so game:: is needed to reach the free
// function.
std::string puzzle_controller::hint_line() { return game::hint_line(variant, pack, tutor, active); }

void puzzle_controller::round_alarm(int n) {
  if (n == kCompletionAlarm) user_event(kComplete);
}

void puzzle_controller::round_user(int n) {
  if (n == kComplete) complete();
}

void puzzle_controller::intro_done() {
  // A map round without a demo starts here; in a tutorial this only starts the wait for the demo.
  if (variant == Variant::map && !active) {
    play_intro(false);
    arm_hint_alarm();
    lock_pieces(false);
  } else {
    arm_hint_alarm_in(kTutorialHintFrames);
  }
}

void puzzle_controller::show_hint() {
  const std::vector<puzzle_piece*> pieces = puzzle_piece::of(variant);
  if (traits(variant).request_ends_while_held)
    for (puzzle_piece* p : pieces)
      if (p->md) return;

  puzzle_piece* piece = nullptr;
  // Pieces come in creation order, which is bar order and stays so as close_bar moves them up, so
  // the first match is the highest. If the top piece is still gliding into its slot it is busy,
  // and outside the demo the next cell serves.
  for (puzzle_piece* p : pieces)
    if (!p->busy && (active ? p->pos == 0 : p->pos <= 2)) {
      piece = p;
      break;
    }
  if (!piece) return;
  puzzle_slot* slot = nullptr;
  for (puzzle_slot* s : puzzle_slot::of(variant))
    if (s->ind == piece->ind) {
      slot = s;
      break;
    }
  if (!slot) return;
  // Read the mode before clearing active. An early return above leaves active at 1, so the demo
  // remains due. A touch on a piece cancels only hints of mode 0.
  const int mode = active ? 1 : 0;
  active = 0;
  const int ind = piece->ind;
  help_drag(piece->x, piece->y, slot->x, slot->y, mode, piece);
  level_event("4_hint_detail_" + std::to_string(ind));
}

void puzzle_controller::complete() {
  const VariantTraits& t = traits(variant);
  // A snapping piece destroys its own slot, so this clears whatever slots remain.
  for (puzzle_slot* s : puzzle_slot::of(variant)) s->destroy();
  if (t.completion_show) bar_hide = 1;
  finish_tutorial();
  if (t.completion_show) snd_lfplay(one_of("gc_inspiration_", 10));
  if (puzzle_scene* s = scene.get()) {
    s->draw_contour = 0;
    s->user_event(puzzle_scene::kEnding);
  }
  level_event(t.success_event);
}

void puzzle_controller::on_draw() {
  const Globals& G = g();
  auto draw_at = [](const char* name, double px, double py) {
    // A prop whose sprite is not loaded is skipped.
    const eng::SpriteId s = cached_sprite(name);
    if (gfx::sprite_exists(s)) gfx::draw_sprite(s, 0, px, py);
  };
  if (variant == Variant::skeleton && G.cur_stage == 9) {
    draw_at("spr_stand", 493, 412);
    draw_at("spr_egg", 495, 266);
  } else if (variant == Variant::egg) {
    draw_at("spr_stand", 493, 412);
  }

  // The bar loses 10 units per draw, so 170 reaches zero after 17 draws, and the clamp keeps it
  // from going negative.
  if (bar_hide && bar_width > 0) bar_width = std::max(0.0, bar_width - kBarShrink);
  {
    // The guard's block ends before the monitor and keyboard, which keeps the bar's
    // half-transparent black from affecting them; they are drawn after the bar and so lie over it.
    const gfx::DrawStateGuard keep;
    gfx::set_color(eng::kBlack);
    gfx::set_alpha(0.5);
    if (bar_width > 0) gfx::draw_rectangle(G.view_x, G.view_y, G.view_x + bar_width, G.view_y + G.game_height, false);
    if (eng::platform::os_type() == eng::platform::Os::windows)
      gfx::draw_rectangle(G.view_x, G.view_y, G.view_x + 320, G.view_y + 60, false);
  }

  if (traits(variant).lab_props) {
    draw_at("spr_monitor", 918, 70);
    draw_at("spr_keyboard", 880, 286);
  }
}

}  // namespace game
