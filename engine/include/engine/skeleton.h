// Skeletal animation: skeleton files (docs/skeleton-format.md), poses,
// animation playback per instance, bone positions, pose boxes, hit tests and
// drawing.
//
// A skeleton file is loaded into a sprite (`load`); an instance whose
// `sprite_index` is such a sprite plays one animation of it at a time. The
// frame loop calls `advance` once a frame for every such instance and
// `draw_instance` from `Instance::draw_self`.
//
// Playback rules:
// - A fresh state plays the default animation: the first one listed in the
//   file (the setup pose "__setup" when the file has none), from frame 0.
// - Every game frame the time moves on by the instance's `image_speed`
//   (0 freezes, negative plays backwards).
// - Looping (the default): each time the time passes the animation's end it
//   wraps round and the animation's name is reported as ended, once per wrap.
// - Hold: the time stops at the end, the last pose stays, and the end is
//   reported once (until the animation is set or its frame is set again).
//   Loop or hold stays as set across animation changes.
// - Setting an animation (also the one already playing) starts it at frame 0;
//   an unknown name is ignored.
// - Slot colour overrides and hidden slots belong to the instance and win
//   over the animation's slot timelines until they are cleared.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Instance;

// 2D affine transform: x' = a·x + b·y + tx, y' = c·x + d·y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(double x, double y) const { return {a * x + b * y + tx, c * x + d * y + ty}; }
  Vec2 apply(Vec2 p) const { return apply(p.x, p.y); }
  Affine operator*(const Affine& o) const;  // this after o
  double det() const { return a * d - b * c; }
  // Inverse; returns false (and leaves out alone) when singular.
  bool inverse(Affine* out) const;

  static Affine translate(double x, double y);
  static Affine rotate(double degrees);  // counter-clockwise on screen (y down)
  static Affine scale(double sx, double sy);
  // translate · rotate · scale: how an instance or a bone places its content.
  static Affine trs(double x, double y, double degrees, double sx, double sy);
};

// Colour with opacity, each 0..1 (used for slot colours while animating).
struct Rgba {
  double r = 1, g = 1, b = 1, a = 1;
};

// The parsed contents of one skeleton file. Held by its sprite
// (`gfx::sprite_skeleton`).
struct SkeletonData {
  struct Bone {
    std::string name;
    int parent = -1;  // index of an earlier bone, -1 for a root
    double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
  };
  struct Slot {
    std::string name;
    int bone = 0;
    Rgba color;
    int attachment = -1;  // setup attachment, -1 for none
  };
  struct Attachment {
    std::string name;
    std::string image;  // path relative to the file's folder
    SpriteId picture{};
    double x = 0, y = 0, rotation = 0, width = 0, height = 0;
  };
  template <class V>
  struct Key {
    double frame = 0;
    V value{};
  };
  struct BoneTimeline {
    int bone = 0;
    std::vector<Key<Vec2>> translate;
    std::vector<Key<double>> rotate;
    std::vector<Key<Vec2>> scale;
  };
  struct SlotTimeline {
    int slot = 0;
    std::vector<Key<Rgba>> color;
    std::vector<Key<int>> attachment;  // -1 for none
  };
  struct Animation {
    std::string name;
    double duration = 1;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
  };

  std::string file;  // as given to the loader, for messages
  int width = 0, height = 0;
  double origin_x = 0, origin_y = 0;
  std::vector<Bone> bones;
  std::vector<Slot> slots;  // in draw order
  std::vector<Attachment> attachments;
  std::vector<Animation> animations;  // in file order; "__setup" is not listed

  // Lookups by name; -1 when absent. `find_animation` gives kSetup for
  // "__setup".
  static constexpr int kSetup = -2;
  int find_bone(const std::string& name) const;
  int find_slot(const std::string& name) const;
  int find_attachment(const std::string& name) const;
  int find_animation(const std::string& name) const;
  // Duration of an animation index (kSetup: 1).
  double duration(int anim) const;
  const std::string& animation_name(int anim) const;
  int default_animation() const { return animations.empty() ? kSetup : 0; }

  // Releases the region pictures (set by the loader).
  std::function<void()> release;
  SkeletonData() = default;
  SkeletonData(const SkeletonData&) = delete;
  SkeletonData& operator=(const SkeletonData&) = delete;
  ~SkeletonData() {
    if (release) release();
  }
};

// Per-instance playback state (created by `Instance::skeleton()`).
struct SkeletonState {
  SpriteId sprite{};
  std::shared_ptr<SkeletonData> data;
  int anim = SkeletonData::kSetup;
  double time = 0;
  bool hold = false;
  bool end_reported = false;
  struct SlotOverride {
    bool colored = false;
    Color color = kWhite;
    double alpha = 1;
    bool hidden = false;
    SpriteId picture{};  // replaces the attachment's picture when valid
    double picture_frame = 0;
  };
  std::vector<SlotOverride> slots;  // one per slot of the data
};

namespace skel {

inline constexpr const char* kSetupPose = "__setup";

// ---- loading -------------------------------------------------------------

// Loads a region picture (path relative to the skeleton file's folder):
// returns its sprite and size, or false when it cannot be read.
using PictureLoader = std::function<bool(const std::string& rel_path, SpriteId* out, int* w, int* h)>;

// Parses and checks a skeleton file's text. `file` names the file in
// messages. Returns null and sets *error ("<file>: <fault>") when refused.
std::shared_ptr<SkeletonData> parse(const std::string& json_text, const std::string& file,
                                    const PictureLoader& pictures, std::string* error = nullptr);

// Reads an asset (storage::assets), parses it, loads its pictures through
// gfx::sprite_load and registers it with gfx::sprite_from_skeleton. Returns
// an invalid id on failure (with *error set and a debug log line).
SpriteId load(const std::string& asset_path, std::string* error = nullptr);
// Deleting a skeleton sprite frees its region pictures at the next load,
// state creation, advance or draw_pose; this frees them at once.
void delete_released_pictures();

// ---- poses ----------------------------------------------------------------

struct Pose {
  std::vector<Affine> bones;  // bone -> skeleton space
  struct SlotPose {
    Rgba color;
    int attachment = -1;
  };
  std::vector<SlotPose> slots;
};
// The pose of animation `anim` (an index, or kSetup) at `frame`.
Pose pose_at(const SkeletonData& data, int anim, double frame);
// Corners of a slot's region (top-left, top-right, bottom-right,
// bottom-left of the picture) through `world` (skeleton space -> target).
// False when the slot shows nothing.
bool slot_quad(const SkeletonData& data, const Pose& pose, int slot, const Affine& world,
               std::array<Vec2, 4>* out);

// ---- per-instance state (the core's Instance::skeleton() uses these) --------

SkeletonState* create_state(SpriteId s);  // null when s is not skeletal
void destroy_state(SkeletonState* st);
SpriteId state_sprite(const SkeletonState* st);

// The instance's state, made (or remade for a new sprite) as
// Instance::skeleton() does; null when its sprite is not skeletal.
SkeletonState* state(Instance& inst);

// Frame loop: moves the animation on by inst.image_speed and appends the
// name of every animation end to `ended`.
void advance(Instance& inst, std::vector<std::string>& ended);
// Draws the current pose at the instance's transform, blend and alpha.
void draw_instance(Instance& inst);

// The skeleton to instance-space-to-room transform of an instance.
Affine instance_transform(const Instance& inst);

// ---- instance-facing API -----------------------------------------------------

void set_animation(Instance& inst, const std::string& name);  // unknown: ignored
std::string animation(Instance& inst);                        // "" when not skeletal
std::vector<std::string> animation_names(SpriteId s);          // file order, no "__setup"
int animation_count(SpriteId s);
bool has_animation(SpriteId s, const std::string& name);
double animation_duration(Instance& inst);
void set_frame(Instance& inst, double frame);  // clamped to 0..duration
double frame(Instance& inst);
void set_hold(Instance& inst, bool hold);  // false: loop
bool hold(Instance& inst);

// Slot colour and alpha by slot name; they replace the animation's colour.
void slot_set_color(Instance& inst, const std::string& slot, Color c, double alpha);
void slot_clear_color(Instance& inst, const std::string& slot);
// Hide: the slot shows no attachment; show: back to the animation's.
void slot_hide(Instance& inst, const std::string& slot);
void slot_show(Instance& inst, const std::string& slot);
// Colour and alpha the slot is drawn with now (before the instance blend).
bool slot_color(Instance& inst, const std::string& slot, Color* c, double* alpha);
// Replaces the picture the slot shows by a frame of a bitmap sprite, stretched
// over the attachment's box (place, size and turn stay the attachment's; the
// slot's colour, alpha and hiding still apply; a slot that shows nothing
// draws nothing). The sprite stays the caller's; once it is deleted the slot
// draws nothing until the picture is cleared. Clearing brings back the
// attachment's own picture.
void slot_set_picture(Instance& inst, const std::string& slot, SpriteId picture, double frame = 0);
void slot_clear_picture(Instance& inst, const std::string& slot);

// Room position of a bone (instance position, scale, mirror and angle
// included); nullopt for an unknown bone or a non-skeletal sprite.
std::optional<Vec2> bone_position(Instance& inst, const std::string& bone);

// Room box of the current pose's visible regions (a slot at alpha 0 or
// hidden does not count). An empty box at the instance's position when none.
Rect pose_box(const Instance& inst);
// Whether a room point lies on a visible region of the current pose (each
// region's rotated box).
bool pose_hit(const Instance& inst, double px, double py);
// Room corners of the current pose's visible regions, in draw order (each:
// the picture's top-left, top-right, bottom-right, bottom-left).
std::vector<std::array<Vec2, 4>> visible_regions(const Instance& inst);
// Whether p lies in the parallelogram given by such corners.
bool quad_contains(const std::array<Vec2, 4>& q, double px, double py);

// Draws animation `anim` of skeletal sprite `s` at `frame` into the current
// target. Unknown animation names draw the setup pose.
void draw_pose(SpriteId s, const std::string& anim, double frame, double x, double y, double xscale = 1,
               double yscale = 1, double angle = 0, Color c = kWhite, double alpha = 1);

}  // namespace skel
}  // namespace eng
