// Point sprites: many copies of one sprite frame drawn as GL points, one
// vertex (position + colour, 12 bytes) per copy and one draw call for all,
// streamed through a buffer orphaned on every draw. On a software rasteriser
// they are composed on the CPU instead (splat.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal.h"

namespace eng::gfx::detail {

// splat.cpp
bool software_rasteriser();
bool splat_point_sprites(const Sprite& sp, int frame, const float* xy, const uint8_t* rgba, int count, double size,
                         Color tint, double alpha);
void splat_shutdown();

namespace {

PointSpritePath g_path = PointSpritePath::automatic;

constexpr GLuint kPos = 0, kColor = 3;

// The target's top row is GL row 0, so gl_PointCoord's t (0 at the point's
// top in GL window terms) runs against the picture's rows.
const char* kPointVertex = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
uniform vec4 u_proj;
uniform float u_size;
uniform vec4 u_tint;
varying vec4 v_color;
void main() {
  v_color = a_color * u_tint;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
  gl_PointSize = u_size;
}
)";

const char* kPointFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform vec4 u_frame;
uniform float u_alpha_ref;
varying vec4 v_color;
void main() {
  vec4 c = texture2D(u_tex, u_frame.xy + vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y) * u_frame.zw) * v_color;
#ifdef ALPHA_TEST
  if (c.a <= u_alpha_ref) discard;
#endif
  gl_FragColor = c;
}
)";

bool make_program(bool alpha_test, PointProgram& out) {
  const std::string fs = std::string(alpha_test ? "#define ALPHA_TEST 1\n" : "") + kPointFragment;
  GLuint prog = link_program("point sprite", kPointVertex, fs, {{kPos, "a_pos"}, {kColor, "a_color"}});
  if (!prog) return false;
  out.program = prog;
  out.u_proj = glGetUniformLocation(prog, "u_proj");
  out.u_tex = glGetUniformLocation(prog, "u_tex");
  out.u_size = glGetUniformLocation(prog, "u_size");
  out.u_frame = glGetUniformLocation(prog, "u_frame");
  out.u_tint = glGetUniformLocation(prog, "u_tint");
  out.u_alpha_ref = glGetUniformLocation(prog, "u_alpha_ref");
  glUseProgram(prog);
  glUniform1i(out.u_tex, 0);
  st().bound_program = prog;
  return true;
}

// Makes the programs and the buffer on first use; false if they cannot be.
bool points_ready() {
  State& s = st();
  if (s.point_vbo) return s.point_prog[0].program && s.point_prog[1].program;
  glGenBuffers(1, &s.point_vbo);
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  s.point_max = range[1];
  return make_program(false, s.point_prog[0]) && make_program(true, s.point_prog[1]);
}

// The same picture through the sprite batch, two triangles a point.
void draw_as_quads(const Sprite& sp, int frame, const float* xy, const uint8_t* rgba, int count, double size,
                   Color tint, double alpha) {
  State& s = st();
  float fr[4];
  frame_rect(sp, frame, fr);
  use_state(base_state(sp.tex->id, sp.tex->w, sp.tex->h));
  const double h = size / 2, a0 = alpha * s.alpha;
  Color c = tint;
  double a = a0;
  for (int i = 0; i < count; ++i) {
    if (rgba) {
      const uint8_t* p = rgba + size_t(i) * 4;
      c = Color(uint8_t((tint.r * p[0] + 127) / 255), uint8_t((tint.g * p[1] + 127) / 255),
                uint8_t((tint.b * p[2] + 127) / 255));
      a = a0 * p[3] / 255.0;
    }
    const double x = xy[2 * i], y = xy[2 * i + 1];
    const BatchVertex v[4] = {make_vertex(x - h, y - h, 0, 0, fr, c, a), make_vertex(x + h, y - h, 1, 0, fr, c, a),
                              make_vertex(x - h, y + h, 0, 1, fr, c, a), make_vertex(x + h, y + h, 1, 1, fr, c, a)};
    push_quad(v);
  }
}

}  // namespace

void points_shutdown() {
  splat_shutdown();
  State& s = st();
  for (PointProgram& p : s.point_prog) {
    if (p.program && s.ready) glDeleteProgram(p.program);
    p = PointProgram{};
  }
  if (s.point_vbo && s.ready) glDeleteBuffers(1, &s.point_vbo);
  s.point_vbo = 0;
  s.point_max = 0;
}

}  // namespace eng::gfx::detail

namespace eng::gfx {
using namespace detail;

void set_point_sprite_path(PointSpritePath p) { g_path = p; }
PointSpritePath point_sprite_path() { return g_path; }

void draw_point_sprites(SpriteId sprite, int frame, const float* xy, const uint8_t* rgba, int count, double size,
                        Color tint, double alpha) {
  State& s = st();
  if (!s.ready || count <= 0 || !xy || !(size > 0)) return;
  Sprite* sp = sprite_ptr(sprite);
  if (!sp || !sp->tex) return;
  // The CPU composition stands in for plain normal blending over the whole
  // pixel; anything else goes through GL.
  const bool plain = !s.user_shader && s.blend == BlendState{} && s.mask == std::array<bool, 4>{true, true, true, true};
  const bool soft = g_path == PointSpritePath::software ||
                    (g_path == PointSpritePath::automatic && software_rasteriser());
  if (soft && plain && splat_point_sprites(*sp, frame, xy, rgba, count, size, tint, alpha)) return;

  const Target t = current_target();
  const double px = size * t.sx;
  const bool even = std::abs(t.sx - t.sy) <= 1e-9 * std::max(1.0, std::abs(t.sx));
  if (s.user_shader || !even || !points_ready() || px > s.point_max) {
    draw_as_quads(*sp, frame, xy, rgba, count, size, tint, alpha);
    return;
  }

  // Whatever the batch holds goes first, in its own state.
  flush();
  const PointProgram& p = s.point_prog[s.alpha_ref >= 0 ? 1 : 0];
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
  apply_blend(s.blend);
  glColorMask(s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
  if (s.bound_program != p.program) {
    glUseProgram(p.program);
    s.bound_program = p.program;
  }
  const double kx = 2.0 * t.sx / std::max(1, t.w), ky = 2.0 * t.sy / std::max(1, t.h);
  glUniform4f(p.u_proj, float(kx), float(ky), float(-1 - kx * t.ox), float(-1 - ky * t.oy));
  glUniform1f(p.u_size, float(px));
  float fr[4];
  frame_rect(*sp, frame, fr);
  glUniform4f(p.u_frame, fr[0], fr[1], fr[2], fr[3]);
  const float a = float(std::clamp(alpha * s.alpha, 0.0, 1.0));
  glUniform4f(p.u_tint, tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, a);
  if (p.u_alpha_ref >= 0) glUniform1f(p.u_alpha_ref, s.alpha_ref);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sp->tex->id);

  // Positions, then colours, in one orphaned buffer.
  const GLsizeiptr xy_bytes = GLsizeiptr(count) * 8, rgba_bytes = rgba ? GLsizeiptr(count) * 4 : 0;
  glBindBuffer(GL_ARRAY_BUFFER, s.point_vbo);
  glBufferData(GL_ARRAY_BUFFER, xy_bytes + rgba_bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, xy_bytes, xy);
  glEnableVertexAttribArray(kPos);
  glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  if (rgba) {
    glBufferSubData(GL_ARRAY_BUFFER, xy_bytes, rgba_bytes, rgba);
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, reinterpret_cast<const void*>(xy_bytes));
  } else {
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
  }
  const ClipScope clip(t);
  glDrawArrays(GL_POINTS, 0, count);
  ++s.draw_calls;
  glDisableVertexAttribArray(kPos);
  if (rgba) glDisableVertexAttribArray(kColor);
}

}  // namespace eng::gfx
