// Per-instance playback: animation choice, time, loop/hold, slot overrides,
// bone positions, pose boxes and hit tests.
#include <algorithm>
#include <cmath>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/skeleton.h"

namespace eng::skel {

namespace {

// Tolerance for rounding errors that build up in the time: ten steps of 0.1 add up to just under 1
// and must still count as reaching a duration of 1.
constexpr double kEps = 1e-9;

// The state matching the instance's sprite, without making one.
const SkeletonState* current(const Instance& inst) {
  // After a change of sprite the stored state belongs to the old one and must not be used. The
  // instance is const here, so it cannot be replaced, only ignored.
  const SkeletonState* st = inst.skel_.get();
  return st && st->sprite == inst.sprite_index ? st : nullptr;
}

// The pose an instance shows now: its own state, or the default animation's
// first frame of its sprite when it has none yet.
bool instance_pose(const Instance& inst, std::shared_ptr<SkeletonData>* data, Pose* pose,
                   const SkeletonState** st_out) {
  const SkeletonState* st = current(inst);
  if (st) {
    *data = st->data;
    *pose = pose_at(*st->data, st->anim, st->time);
  } else {
    *data = gfx::sprite_skeleton(inst.sprite_index);
    // Not a skeletal sprite: visible_quads then reports nothing.
    if (!*data) return false;
    *pose = pose_at(**data, (*data)->default_animation(), 0);
  }
  if (st_out) *st_out = st;
  return true;
}

// Slot colour after the instance's overrides (0..1 each).
Rgba slot_rgba(const Pose& pose, const SkeletonState* st, size_t slot) {
  Rgba c = pose.slots[slot].color;
  if (st && slot < st->slots.size() && st->slots[slot].colored) {
    const auto& o = st->slots[slot];
    // An override replaces the slot's colour and alpha outright, including what an animation gives
    // them; it does not tint them.
    c = {o.color.r / 255.0, o.color.g / 255.0, o.color.b / 255.0, o.alpha};
  }
  return c;
}

bool slot_hidden(const SkeletonState* st, size_t slot) {
  return st && slot < st->slots.size() && st->slots[slot].hidden;
}

// Calls fn(slot, corners) for every slot that shows a region with alpha > 0.
template <class F>
void visible_quads(const Instance& inst, F&& fn) {
  std::shared_ptr<SkeletonData> data;
  Pose pose;
  const SkeletonState* st = nullptr;
  if (!instance_pose(inst, &data, &pose, &st)) return;
  Affine world = instance_transform(inst);
  for (size_t s = 0; s < data->slots.size(); ++s) {
    // Only the slot's own alpha counts here, not the instance's, so an instance faded out through
    // image_alpha still has a box and can be hit.
    if (slot_hidden(st, s) || slot_rgba(pose, st, s).a <= 0) continue;
    std::array<Vec2, 4> q;
    if (slot_quad(*data, pose, static_cast<int>(s), world, &q)) fn(s, q);
  }
}

}  // namespace

// The caller owns the result, or gets null for a sprite without a skeleton. The state keeps its
// own share of the data, so its indices and names stay valid even if the sprite goes away.
SkeletonState* create_state(SpriteId s) {
  delete_released_pictures();
  auto data = gfx::sprite_skeleton(s);
  if (!data) return nullptr;
  auto* st = new SkeletonState;
  st->sprite = s;
  st->data = std::move(data);
  // Read through st->data because the local pointer has just been moved from.
  st->anim = st->data->default_animation();
  // One override per slot in the same order, so an index from find_slot fits both lists.
  st->slots.resize(st->data->slots.size());
  return st;
}

// Passed to skel_ as its deleter in state().
void destroy_state(SkeletonState* st) { delete st; }

SpriteId state_sprite(const SkeletonState* st) { return st ? st->sprite : SpriteId{}; }

SkeletonState* state(Instance& inst) {
  // A new sprite gets a fresh state, which drops the old animation, time, hold flag and overrides.
  // With a sprite that is not skeletal the old state is kept but not returned, so switching back
  // to the earlier sprite resumes it.
  if (!inst.skel_ || state_sprite(inst.skel_.get()) != inst.sprite_index) {
    if (!gfx::sprite_is_skeletal(inst.sprite_index)) return nullptr;
    inst.skel_ = {create_state(inst.sprite_index), destroy_state};
  }
  return inst.skel_.get();
}

// Drawing, hit tests and bone positions all place the skeleton through this, which keeps them in
// agreement.
Affine instance_transform(const Instance& inst) {
  return Affine::trs(inst.x, inst.y, inst.image_angle, inst.image_xscale, inst.image_yscale);
}

void advance(Instance& inst, std::vector<std::string>& ended) {
  delete_released_pictures();
  SkeletonState* st = state(inst);
  if (!st) return;
  double d = st->data->duration(st->anim);
  const std::string& name = st->data->animation_name(st->anim);
  double speed = inst.image_speed;
  // Checked before the addition, because a speed that is not finite would spoil the stored time
  // for good.
  if (speed == 0 || !std::isfinite(speed)) return;
  st->time += speed;
  if (st->hold) {
    // Which end counts depends on the direction: the duration when playing forwards, 0 when
    // playing backwards.
    bool past = speed > 0 ? st->time >= d - kEps : st->time <= kEps;
    if (past) {
      st->time = speed > 0 ? d : 0;
      // Once held, the animation reaches this point on each further call; the flag limits it to
      // one report until set_animation or set_frame clears it.
      if (!st->end_reported) {
        ended.push_back(name);
        st->end_reported = true;
      }
    }
    return;
  }
  // Looping: one report per wrap (a speed above the duration wraps more than
  // once in a frame).
  int guard = 0;
  // With a duration of 10, time 9 and speed 25, the time goes 34, 24, 14, 4 and the end is
  // reported three times. The guard is shared with the loop below and bounds the work for extreme
  // speeds.
  while (st->time >= d - kEps && guard++ < 1000) {
    st->time -= d;
    // A time within the tolerance just below the duration would come out slightly negative.
    if (st->time < 0) st->time = 0;
    ended.push_back(name);
  }
  // Backwards play: with a duration of 10, time 1 and speed -3, the time becomes -2, then 8, with
  // one report.
  while (st->time < -kEps && guard++ < 1000) {
    st->time += d;
    ended.push_back(name);
  }
}

void set_animation(Instance& inst, const std::string& name) {
  SkeletonState* st = state(inst);
  if (!st) return;
  int a = st->data->find_animation(name);
  // An unknown name leaves the current animation running. Naming the one already playing restarts
  // it; the hold flag and slot overrides survive either way.
  if (a == -1) return;
  st->anim = a;
  st->time = 0;
  st->end_reported = false;
}

// Getters like this one take a non-const instance because state() may have to create the state
// first.
std::string animation(Instance& inst) {
  SkeletonState* st = state(inst);
  return st ? st->data->animation_name(st->anim) : std::string();
}

std::vector<std::string> animation_names(SpriteId s) {
  std::vector<std::string> out;
  if (auto d = gfx::sprite_skeleton(s))
    for (const auto& a : d->animations) out.push_back(a.name);
  return out;
}

int animation_count(SpriteId s) {
  auto d = gfx::sprite_skeleton(s);
  return d ? static_cast<int>(d->animations.size()) : 0;
}

// Also true for the setup pose's name, which animation_names and animation_count leave out.
bool has_animation(SpriteId s, const std::string& name) {
  auto d = gfx::sprite_skeleton(s);
  return d && d->find_animation(name) != -1;
}

double animation_duration(Instance& inst) {
  SkeletonState* st = state(inst);
  return st ? st->data->duration(st->anim) : 0;
}

void set_frame(Instance& inst, double f) {
  SkeletonState* st = state(inst);
  if (!st || !std::isfinite(f)) return;
  // The duration itself is allowed, so a held animation can be put right on its end; clearing the
  // flag lets that end be reported again.
  st->time = std::clamp(f, 0.0, st->data->duration(st->anim));
  st->end_reported = false;
}

double frame(Instance& inst) {
  SkeletonState* st = state(inst);
  return st ? st->time : 0;
}

void set_hold(Instance& inst, bool h) {
  if (SkeletonState* st = state(inst)) st->hold = h;
}

bool hold(Instance& inst) {
  SkeletonState* st = state(inst);
  return st && st->hold;
}

namespace {
// The pointer leads into the current state and is meant for immediate use, since a change of
// sprite replaces that state.
SkeletonState::SlotOverride* slot_override(Instance& inst, const std::string& slot) {
  SkeletonState* st = state(inst);
  if (!st) return nullptr;
  int s = st->data->find_slot(slot);
  return s < 0 ? nullptr : &st->slots[static_cast<size_t>(s)];
}
}  // namespace

void slot_set_color(Instance& inst, const std::string& slot, Color c, double alpha) {
  if (auto* o = slot_override(inst, slot)) {
    o->colored = true;
    o->color = c;
    o->alpha = std::clamp(alpha, 0.0, 1.0);
  }
}

void slot_clear_color(Instance& inst, const std::string& slot) {
  // Only the flag is dropped; the stored colour stays but is no longer read.
  if (auto* o = slot_override(inst, slot)) o->colored = false;
}

void slot_hide(Instance& inst, const std::string& slot) {
  if (auto* o = slot_override(inst, slot)) o->hidden = true;
}

void slot_show(Instance& inst, const std::string& slot) {
  if (auto* o = slot_override(inst, slot)) o->hidden = false;
}

void slot_set_picture(Instance& inst, const std::string& slot, SpriteId picture, double frame) {
  // The quad is textured from a plain picture, so a skeleton cannot stand in for one; the earlier
  // override stays.
  if (gfx::sprite_is_skeletal(picture)) return;
  if (auto* o = slot_override(inst, slot)) {
    o->picture = picture;
    o->picture_frame = frame;
  }
}

void slot_clear_picture(Instance& inst, const std::string& slot) {
  // An empty id tests false, which makes draw_quads use the attachment's picture again.
  if (auto* o = slot_override(inst, slot)) o->picture = {};
}

// Gives the colour as shown now, after timelines and overrides, even if the slot is hidden. Either
// output may be null.
bool slot_color(Instance& inst, const std::string& slot, Color* c, double* alpha) {
  SkeletonState* st = state(inst);
  if (!st) return false;
  int s = st->data->find_slot(slot);
  if (s < 0) return false;
  Pose pose = pose_at(*st->data, st->anim, st->time);
  Rgba v = slot_rgba(pose, st, static_cast<size_t>(s));
  auto byte = [](double x) { return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
  if (c) *c = Color(byte(v.r), byte(v.g), byte(v.b));
  if (alpha) *alpha = v.a;
  return true;
}

std::optional<Vec2> bone_position(Instance& inst, const std::string& bone) {
  SkeletonState* st = state(inst);
  if (!st) return std::nullopt;
  int b = st->data->find_bone(bone);
  if (b < 0) return std::nullopt;
  Pose pose = pose_at(*st->data, st->anim, st->time);
  const Affine& m = pose.bones[static_cast<size_t>(b)];
  // The offset of a bone's matrix is where its own origin lies in the skeleton; the instance's
  // transform then takes that point into the room.
  return instance_transform(inst).apply(m.tx, m.ty);
}

Rect pose_box(const Instance& inst) {
  bool any = false;
  // With nothing visible the box stays an empty one at the instance's position.
  Rect r{inst.x, inst.y, inst.x, inst.y};
  visible_quads(inst, [&](size_t, const std::array<Vec2, 4>& q) {
    for (const Vec2& p : q) {
      if (!any) {
        // The first corner replaces the starting value, otherwise the instance's position would
        // stretch the box.
        r = {p.x, p.y, p.x, p.y};
        any = true;
      }
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
  });
  return r;
}

bool quad_contains(const std::array<Vec2, 4>& q, double px, double py) {
  // Coordinates along the two edges from corner 0 (the region is a
  // parallelogram: corner 0 + u·(1 − 0) + v·(3 − 0)).
  Affine m;
  // With corner 0 at (10, 10), corner 1 at (30, 10) and corner 3 at (10, 20), the point (15, 15)
  // gets u = 0.25 and v = 0.5, so it is inside.
  m.a = q[1].x - q[0].x;
  m.c = q[1].y - q[0].y;
  m.b = q[3].x - q[0].x;
  m.d = q[3].y - q[0].y;
  m.tx = q[0].x;
  m.ty = q[0].y;
  Affine inv;
  // A region squashed to a line has no inverse and cannot be hit.
  if (!m.inverse(&inv)) return false;
  Vec2 uv = inv.apply(px, py);
  // Points on the edge count as inside. Mirrored regions need no special case, since u and v
  // follow the edges themselves.
  return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1;
}

// Tests whole regions, not pixels, so a transparent part of a picture also counts as a hit.
bool pose_hit(const Instance& inst, double px, double py) {
  bool hit = false;
  visible_quads(inst, [&](size_t, const std::array<Vec2, 4>& q) { hit = hit || quad_contains(q, px, py); });
  return hit;
}

// The regions come in slot order, which is also the drawing order.
std::vector<std::array<Vec2, 4>> visible_regions(const Instance& inst) {
  std::vector<std::array<Vec2, 4>> out;
  visible_quads(inst, [&](size_t, const std::array<Vec2, 4>& q) { out.push_back(q); });
  return out;
}

// Used by drawing (skeleton_draw.cpp).
void draw_quads(const SkeletonData& data, const Pose& pose, const SkeletonState* st, const Affine& world, Color blend,
                double alpha);

void draw_instance(Instance& inst) {
  SkeletonState* st = state(inst);
  if (!st) return;
  // Computed from the stored time, which only advance, set_frame and set_animation change, so
  // drawing twice gives the same picture.
  Pose pose = pose_at(*st->data, st->anim, st->time);
  draw_quads(*st->data, pose, st, instance_transform(inst), inst.image_blend, inst.image_alpha);
}

// Colour helpers shared with drawing.
Rgba slot_draw_color(const Pose& pose, const SkeletonState* st, size_t slot, bool* hidden) {
  *hidden = slot_hidden(st, slot);
  // The colour is returned for hidden slots too; the caller has to look at the flag.
  return slot_rgba(pose, st, slot);
}

}  // namespace eng::skel
