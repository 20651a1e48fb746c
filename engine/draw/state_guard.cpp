/*
 * Copies the user shader, colour, alpha and blend settings out of the shared state on construction
 * and writes them back on destruction. Font, alignment and the target stack are left alone.
 */
#include "engine/draw.h"
#include "internal.h"

namespace eng::gfx {

DrawStateGuard::DrawStateGuard() {
  const detail::State& s = detail::st();
  shader_ = s.user_shader;
  color_ = s.color;
  alpha_ = s.alpha;
  blend_on_ = s.blend.enabled;
  const detail::BlendState& b = s.blend;
  // The destructor reads these slots by position, so both orders must match.
  const uint32_t saved[6] = {b.eq, b.eq_a, b.src_rgb, b.dst_rgb, b.src_a, b.dst_a};
  for (int i = 0; i < 6; ++i) blend_[i] = saved[i];
}

DrawStateGuard::~DrawStateGuard() {
  detail::State& s = detail::st();
  s.user_shader = shader_;
  s.color = color_;
  s.alpha = alpha_;
  detail::BlendState& b = s.blend;
  b.enabled = blend_on_;
  b.eq = blend_[0], b.eq_a = blend_[1];
  b.src_rgb = blend_[2], b.dst_rgb = blend_[3];
  b.src_a = blend_[4], b.dst_a = blend_[5];
}

}  // namespace eng::gfx
