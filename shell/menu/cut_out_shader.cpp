#include "shell/menu/cut_out_shader.h"

#include "engine/draw.h"

namespace game {

namespace {
constexpr const char* kName = "shd_rectCutOutSmooth";
constexpr const char* kFragment = R"(
uniform vec4 v_rect;
uniform float f_border;
float edge(float d) {
  if (f_border <= 0.0) return d >= 0.0 ? 1.0 : 0.0;
  return smoothstep(0.0, f_border, d);
}
void main() {
  vec4 c = texture2D(u_tex, v_uv) * v_color;
  float k = edge(v_room.x - v_rect.x) * edge(v_rect.z - v_room.x) * edge(v_room.y - v_rect.y) *
            edge(v_rect.w - v_room.y);
  finish(vec4(c.rgb, c.a * k));
}
)";
}  // namespace

eng::ShaderId cut_out_shader() {
  // Compiled at its first use, and again after the drawing context was made
  // anew (which forgets every shader).
  const eng::ShaderId s = eng::gfx::shader_get(kName);
  return s ? s : eng::gfx::shader_add(kName, kFragment);
}

}  // namespace game
