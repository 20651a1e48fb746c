// Drawing poses: one textured quad per visible region.
#include <algorithm>

#include "engine/draw.h"
#include "engine/skeleton.h"

namespace eng::skel {

// Defined in skeleton_state.cpp, so drawing and hit tests apply the same overrides.
Rgba slot_draw_color(const Pose& pose, const SkeletonState* st, size_t slot, bool* hidden);

void draw_quads(const SkeletonData& data, const Pose& pose, const SkeletonState* st, const Affine& world, Color blend,
                double alpha) {
  std::vector<gfx::Vertex> verts;
  verts.reserve(6);
  for (size_t s = 0; s < data.slots.size(); ++s) {
    bool hidden = false;
    Rgba c = slot_draw_color(pose, st, s, &hidden);
    if (hidden) continue;
    std::array<Vec2, 4> q;
    if (!slot_quad(data, pose, static_cast<int>(s), world, &q)) continue;
    double a = std::clamp(c.a, 0.0, 1.0) * alpha;
    if (a <= 0) continue;
    auto channel = [](double slot_c, uint8_t inst_c) {
      // Adding 0.5 before the cast rounds to nearest: 0.5 times 255 is 127.5 and becomes 128.
      return static_cast<uint8_t>(std::clamp(slot_c, 0.0, 1.0) * inst_c + 0.5);
    };
    Color col(channel(c.r, blend.r), channel(c.g, blend.g), channel(c.b, blend.b));
    static constexpr double kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    auto vert = [&](int k) { return gfx::Vertex{q[k].x, q[k].y, kU[k], kV[k], col, a}; };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    verts.assign({vert(0), vert(1), vert(2), vert(0), vert(2), vert(3)});
    SpriteId pic = data.attachments[static_cast<size_t>(pose.slots[s].attachment)].picture;
    double frame = 0;
    // The override swaps only the picture; the corners still come from the attachment, so the new
    // picture is stretched to that region.
    if (st && s < st->slots.size() && st->slots[s].picture) {
      pic = st->slots[s].picture;
      frame = st->slots[s].picture_frame;
      // A replacement that has since been deleted leaves the slot undrawn instead of bringing back
      // the attachment's picture.
      if (!gfx::sprite_exists(pic)) continue;
    }
    gfx::draw_triangles(verts, pic, static_cast<int>(frame));
  }
}

void draw_pose(SpriteId s, const std::string& anim, double frame, double x, double y, double xscale, double yscale,
               double angle, Color c, double alpha) {
  delete_released_pictures();
  auto data = gfx::sprite_skeleton(s);
  if (!data) return;
  int a = data->find_animation(anim);
  // Unknown names fall back to the setup pose, whereas set_animation ignores them.
  if (a == -1) a = SkeletonData::kSetup;
  Pose pose = pose_at(*data, a, frame);
  draw_quads(*data, pose, nullptr, Affine::trs(x, y, angle, xscale, yscale), c, alpha);
}

}  // namespace eng::skel
