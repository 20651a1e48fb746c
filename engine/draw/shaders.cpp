// Shader programs: the built-in ones, compiling new ones, uniforms and
// extra samplers.
//
// Every program sees the batch's vertex layout:
//   attribute vec2 a_pos;    position in the target's units (room units in
//                            the application surface)
//   attribute vec2 a_param;  position inside the frame, 0..1 each way
//   attribute vec4 a_frame;  the frame's texture rectangle (u, v, w, h)
//   attribute vec4 a_color;  colour and alpha
// and may use the uniforms u_proj (vec4: clip = a_pos * xy + zw), u_tex
// (sampler2D, unit 0), u_tex_size (vec2, texture size in pixels) and
// u_alpha_ref (float; discard alpha <= it; negative when the test is off).
// A sampler set with shader_sampler_set also fills "<sampler>_size" (vec2,
// pixels) when the program declares it.
#include <cstdio>

#include "internal.h"

namespace eng::gfx::detail {

GLuint compile_shader(GLenum type, const std::string& src, const std::string& name) {
  GLuint sh = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(sh, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader %s: %s\n", name.c_str(), log);
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

GLuint link_program(const std::string& name, const std::string& vs, const std::string& fs,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes) {
  GLuint v = compile_shader(GL_VERTEX_SHADER, vs, name);
  GLuint f = v ? compile_shader(GL_FRAGMENT_SHADER, fs, name) : 0;
  if (!f) {
    if (v) glDeleteShader(v);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, v);
  glAttachShader(prog, f);
  for (const auto& [location, attribute] : attributes) glBindAttribLocation(prog, location, attribute);
  glLinkProgram(prog);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader %s: %s\n", name.c_str(), log);
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

namespace {

const char* kVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_param;
attribute vec4 a_frame;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec2 v_param;
varying vec4 v_frame;
varying vec4 v_color;
varying vec2 v_room;
void main() {
  v_uv = a_frame.xy + a_param * a_frame.zw;
  v_param = a_param;
  v_frame = a_frame;
  v_color = a_color;
  v_room = a_pos;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

const char* kFragHead = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform vec2 u_tex_size;
uniform float u_alpha_ref;
varying vec2 v_uv;
varying vec2 v_param;
varying vec4 v_frame;
varying vec4 v_color;
varying vec2 v_room;
vec4 frame_tex(vec2 uv) {
  return texture2D(u_tex, clamp(uv, v_frame.xy, v_frame.xy + v_frame.zw));
}
void finish(vec4 c) {
#ifdef ALPHA_TEST
  if (c.a <= u_alpha_ref) discard;
#endif
  gl_FragColor = c;
}
)";

const char* kFragDefault = R"(
void main() { finish(texture2D(u_tex, v_uv) * v_color); }
)";

const char* kFragSilhouette = R"(
void main() { finish(vec4(v_color.rgb, texture2D(u_tex, v_uv).a * v_color.a)); }
)";

const char* kFragDesaturate = R"(
void main() {
  vec4 c = texture2D(u_tex, v_uv);
  float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  finish(vec4(vec3(g), c.a) * v_color);
}
)";

// Horizontal blurs. Reach: blur_lvl texels of pixel_size each; a pair is
// one filtered fetch on either side of the centre, `d` reaches out, weighing
// `w` each.
const char* kHrzBlurHead = R"(
uniform float blur_lvl;
uniform float pixel_size;
vec4 hrz_pair(float d, float w) {
  vec2 o = vec2(d * blur_lvl * pixel_size, 0.0);
  return (frame_tex(v_uv + o) + frame_tex(v_uv - o)) * w;
}
)";

// A Gaussian of 17 taps at eighths of the reach, taken as the centre and
// four pairs a side: each pair of neighbouring taps is one filtered fetch
// between them, at their weighted position with their summed weight.
const std::string kFragHrzBlur = std::string(kHrzBlurHead) + R"(
void main() {
  vec4 sum = frame_tex(v_uv) * 0.1031526;
  sum += hrz_pair(0.1845725, 0.1910108);
  sum += hrz_pair(0.4306912, 0.1404289);
  sum += hrz_pair(0.6768624, 0.0807155);
  sum += hrz_pair(0.9231140, 0.0362685);
  finish(sum * v_color);
}
)";

// The same Gaussian for a slight blur, its taps in fours (five fetches):
// while the four of a group lie within a texel of each other (a reach of up
// to about four texels) the filtering gives nearly what the nine do.
const std::string kFragHrzBlurSlight = std::string(kHrzBlurHead) + R"(
void main() {
  vec4 sum = frame_tex(v_uv) * 0.1031526;
  sum += hrz_pair(0.2888514, 0.3314397);
  sum += hrz_pair(0.7532077, 0.1169840);
  finish(sum * v_color);
}
)";

const char* kFragBlur = R"(
uniform float blur_lvl;
uniform float pixel_size;
void main() {
  vec4 sum = vec4(0.0);
  float wsum = 0.0;
  for (int i = -4; i <= 4; i++) {
    for (int j = -4; j <= 4; j++) {
      vec2 t = vec2(float(i), float(j)) / 4.0;
      float w = exp(-2.0 * dot(t, t));
      vec2 step = vec2(pixel_size, pixel_size * u_tex_size.x / max(u_tex_size.y, 1.0));
      sum += frame_tex(v_uv + t * blur_lvl * step) * w;
      wsum += w;
    }
  }
  finish(sum / wsum * v_color);
}
)";

// The picture's alpha times the mask's alpha at the same frame-local pixel.
const char* kFragInvAlpha = R"(
uniform sampler2D s_tex;
uniform vec2 s_tex_size;
void main() {
  vec4 c = texture2D(u_tex, v_uv) * v_color;
  vec2 local = v_param * v_frame.zw * u_tex_size;
  vec2 muv = local / max(s_tex_size, vec2(1.0));
  float m = 0.0;
  if (muv.x >= 0.0 && muv.y >= 0.0 && muv.x <= 1.0 && muv.y <= 1.0) m = texture2D(s_tex, muv).a;
  finish(vec4(c.rgb, c.a * m));
}
)";

// What both curve strips share: their inputs, and the point at `t` along the
// cubic Bezier curve p1..p4, moved across its normal by (side - 0.5) * f_width.
const std::string kCurveStripHead = R"(
attribute vec2 a_pos;
attribute vec2 a_param;
attribute vec4 a_frame;
attribute vec4 a_color;
uniform vec4 u_proj;
uniform vec2 v_p1;
uniform vec2 v_p2;
uniform vec2 v_p3;
uniform vec2 v_p4;
uniform float f_width;
uniform float f_shift;
varying vec2 v_uv;
varying vec2 v_param;
varying vec4 v_frame;
varying vec4 v_color;
varying vec2 v_room;
vec2 curve_point(float t, float side) {
  t = clamp(t, 0.0, 1.0);
  float it = 1.0 - t;
  vec2 p = it * it * it * v_p1 + 3.0 * it * it * t * v_p2 + 3.0 * it * t * t * v_p3 + t * t * t * v_p4;
  vec2 d = 3.0 * it * it * (v_p2 - v_p1) + 6.0 * it * t * (v_p3 - v_p2) + 3.0 * t * t * (v_p4 - v_p3);
  if (length(d) < 1e-4) d = v_p4 - v_p1;
  if (length(d) < 1e-4) d = vec2(1.0, 0.0);
  vec2 n = normalize(vec2(-d.y, d.x));
  return p + n * (side - 0.5) * f_width;
}
)";

// A strip along the cubic Bezier curve p1..p4: a_param.x runs along the
// curve (0 at p1, 1 at p4), a_param.y across it (0..1 over f_width).
const std::string kVertexHose = kCurveStripHead + R"(
void main() {
  vec2 pos = curve_point(a_param.x, a_param.y);
  v_param = vec2(a_param.x + f_shift, a_param.y);
  v_frame = a_frame;
  v_uv = a_frame.xy + a_param * a_frame.zw;
  v_color = a_color;
  v_room = pos;
  gl_Position = vec4(pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

const char* kFragHose = R"(
uniform float f_alpha;
void main() {
  vec2 p = vec2(fract(v_param.x), clamp(v_param.y, 0.0, 1.0));
  vec4 c = frame_tex(v_frame.xy + p * v_frame.zw) * v_color;
  finish(vec4(c.rgb, c.a * f_alpha));
}
)";

// The hoses' strip (a buffer of the Part layout): a_pos.x is the place along
// the cubic Bezier curve p1..p4 (near 0 at p1, 1 at p4), a_pos.y the side
// (0 or 1, laid across the curve's normal over f_width); a_param holds the
// texture coordinates (on the page, for a page buffer), moved along the
// strip by f_shift. f_alpha multiplies the picture's alpha.
const std::string kVertexCurve = kCurveStripHead + R"(
void main() {
  vec2 pos = curve_point(a_pos.x, a_pos.y);
  v_param = a_param;
  v_frame = a_frame;
  v_uv = a_frame.xy + a_param * a_frame.zw + vec2(f_shift, 0.0);
  v_color = a_color;
  v_room = pos;
  gl_Position = vec4(pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

const char* kFragCurve = R"(
uniform float f_alpha;
void main() {
  vec4 c = texture2D(u_tex, v_uv) * v_color;
  finish(vec4(c.rgb, c.a * f_alpha));
}
)";

bool link(const std::string& name, const std::string& vs, const std::string& fs, Program& out) {
  GLuint prog = link_program(name, vs, fs, {{0, "a_pos"}, {1, "a_param"}, {2, "a_frame"}, {3, "a_color"}});
  if (!prog) return false;
  out.program = prog;
  out.a_pos = glGetAttribLocation(prog, "a_pos");
  out.a_param = glGetAttribLocation(prog, "a_param");
  out.a_frame = glGetAttribLocation(prog, "a_frame");
  out.a_color = glGetAttribLocation(prog, "a_color");
  out.u_proj = glGetUniformLocation(prog, "u_proj");
  out.u_tex = glGetUniformLocation(prog, "u_tex");
  out.u_tex_size = glGetUniformLocation(prog, "u_tex_size");
  out.u_alpha_ref = glGetUniformLocation(prog, "u_alpha_ref");
  return true;
}

// fs_test: the fragment source with the alpha test, or empty to use one
// program for both.
uint32_t build(const std::string& name, const std::string& vs, const std::string& fs,
               const std::string& fs_test = {}) {
  State& s = st();
  auto sh = std::make_unique<Shader>();
  if (!link(name, vs, fs, sh->plain)) return 0;
  if (fs_test.empty()) {
    sh->test = sh->plain;
  } else if (!link(name, vs, fs_test, sh->test)) {
    glDeleteProgram(sh->plain.program);
    return 0;
  }
  sh->name = name;
  sh->program = sh->plain.program;
  sh->a_pos = sh->plain.a_pos;
  sh->a_param = sh->plain.a_param;
  sh->a_frame = sh->plain.a_frame;
  sh->a_color = sh->plain.a_color;
  const uint32_t id = next_id();
  s.shaders[id] = std::move(sh);
  s.shader_names[name] = id;
  return id;
}

uint32_t builtin(const std::string& name, const char* body, const char* vs = kVertex) {
  return build(name, vs, std::string(kFragHead) + body, std::string("#define ALPHA_TEST 1\n") + kFragHead + body);
}

}  // namespace

Shader::~Shader() {
  if (!st().ready) return;
  if (plain.program) glDeleteProgram(plain.program);
  if (test.program && test.program != plain.program) glDeleteProgram(test.program);
}

Shader* shader_ptr(uint32_t id) {
  auto it = st().shaders.find(id);
  return it == st().shaders.end() ? nullptr : it->second.get();
}

void shaders_init() {
  State& s = st();
  s.default_shader = builtin("shd_default", kFragDefault);
  s.silhouette_shader = builtin("shd_silhouette", kFragSilhouette);
  s.grey_shader = builtin("shd_desaturate", kFragDesaturate);
  builtin("shd_hrz_blur", kFragHrzBlur.c_str());
  builtin("shd_hrz_blur_slight", kFragHrzBlurSlight.c_str());
  builtin("shd_blur", kFragBlur);
  builtin("shd_inv_alpha", kFragInvAlpha);
  builtin("shd_hose", kFragHose, kVertexHose.c_str());
  // The two hose strips the game names share one curve's math.
  builtin("shd_textured_curve4p", kFragCurve, kVertexCurve.c_str());
  builtin("shd_textured_curve4pw", kFragCurve, kVertexCurve.c_str());
}

void shaders_shutdown() {
  State& s = st();
  s.shaders.clear();
  s.shader_names.clear();
  s.uniforms.clear();
  s.default_shader = s.silhouette_shader = s.grey_shader = 0;
}

void bind_program_for(const DrawState& d, const Target& t) {
  State& s = st();
  Shader* shader = shader_ptr(d.shader);
  if (!shader) shader = shader_ptr(s.default_shader);
  const Program* sh = &shader->pick(d.alpha_ref >= 0);
  if (s.bound_program != sh->program) {
    glUseProgram(sh->program);
    s.bound_program = sh->program;
  }
  if (sh->u_proj >= 0) {
    const double kx = 2.0 * t.sx / std::max(1, t.w), ky = 2.0 * t.sy / std::max(1, t.h);
    glUniform4f(sh->u_proj, float(kx), float(ky), float(-1 - kx * t.ox), float(-1 - ky * t.oy));
  }
  if (sh->u_tex >= 0) glUniform1i(sh->u_tex, 0);
  if (sh->u_tex_size >= 0) glUniform2f(sh->u_tex_size, float(d.tex_w), float(d.tex_h));
  if (sh->u_alpha_ref >= 0) glUniform1f(sh->u_alpha_ref, d.alpha_ref);
  for (const SamplerBinding& b : shader->samplers) {
    GLuint tex = s.white->id;
    int w = 1, h = 1;
    if (b.tex) {
      tex = b.tex->id;
      w = b.tex->w;
      h = b.tex->h;
    } else if (Surface* sf = surface_ptr(b.surface)) {
      tex = sf->tex->id;
      w = sf->w;
      h = sf->h;
    }
    glActiveTexture(GLenum(GL_TEXTURE0 + b.unit));
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLint size_loc = sh == &shader->plain ? b.size_location : b.size_location_test;
    if (size_loc >= 0) glUniform2f(size_loc, float(w), float(h));
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng::gfx::detail

namespace eng::gfx {
using namespace detail;

ShaderId shader_get(const std::string& name) {
  auto it = st().shader_names.find(name);
  return it == st().shader_names.end() ? ShaderId{} : ShaderId{it->second};
}

ShaderId shader_compile(const std::string& name, const std::string& vs, const std::string& fs) {
  if (!st().ready) return {};
  return ShaderId{build(name, vs, fs)};
}

ShaderId shader_add(const std::string& name, const std::string& fragment_body, const std::string& vertex) {
  if (!st().ready) return {};
  return ShaderId{builtin(name, fragment_body.c_str(), vertex.empty() ? kVertex : vertex.c_str())};
}

void shader_set(ShaderId s) {
  if (shader_ptr(s.id)) st().user_shader = s.id;
}

void shader_reset() { st().user_shader = 0; }

namespace {

int lookup(ShaderId s, const std::string& name, bool sampler) {
  State& st_ = st();
  Shader* sh = shader_ptr(s.id);
  if (!sh) return -1;
  auto it = sh->uniform_handles.find(name);
  if (it != sh->uniform_handles.end()) return st_.uniforms[size_t(it->second)].sampler == sampler ? it->second : -1;
  const GLint loc = glGetUniformLocation(sh->plain.program, name.c_str());
  if (loc < 0) return -1;
  UniformRef u;
  u.shader = s.id;
  u.location = loc;
  u.location_test = glGetUniformLocation(sh->test.program, name.c_str());
  u.name = name;
  u.sampler = sampler;
  if (sampler) {
    SamplerBinding b;
    b.unit = sh->next_unit++;
    b.size_location = glGetUniformLocation(sh->plain.program, (name + "_size").c_str());
    b.size_location_test = glGetUniformLocation(sh->test.program, (name + "_size").c_str());
    u.unit = b.unit;
    sh->samplers.push_back(b);
    flush();
    glUseProgram(sh->plain.program);
    glUniform1i(loc, b.unit);
    glUseProgram(sh->test.program);
    glUniform1i(u.location_test, b.unit);
    st_.bound_program = sh->test.program;
  }
  const int handle = int(st_.uniforms.size());
  st_.uniforms.push_back(u);
  sh->uniform_handles[name] = handle;
  return handle;
}

// Sets a value in both programs of the handle's shader (after drawing what
// used the old values).
template <class F>
void set_uniform(int u, F&& f) {
  State& s = st();
  if (u < 0 || size_t(u) >= s.uniforms.size()) return;
  const UniformRef& r = s.uniforms[size_t(u)];
  Shader* sh = shader_ptr(r.shader);
  if (!sh) return;
  flush();
  glUseProgram(sh->plain.program);
  f(r.location);
  s.bound_program = sh->plain.program;
  if (sh->test.program != sh->plain.program && r.location_test >= 0) {
    glUseProgram(sh->test.program);
    f(r.location_test);
    s.bound_program = sh->test.program;
  }
}

}  // namespace

int shader_uniform(ShaderId s, const std::string& name) { return lookup(s, name, false); }
int shader_sampler(ShaderId s, const std::string& name) { return lookup(s, name, true); }

void shader_uniform_f(int u, double a) {
  set_uniform(u, [&](GLint loc) { glUniform1f(loc, float(a)); });
}
void shader_uniform_f(int u, double a, double b) {
  set_uniform(u, [&](GLint loc) { glUniform2f(loc, float(a), float(b)); });
}
void shader_uniform_f(int u, double a, double b, double c, double d) {
  set_uniform(u, [&](GLint loc) { glUniform4f(loc, float(a), float(b), float(c), float(d)); });
}

namespace {
SamplerBinding* binding(int sampler) {
  State& s = st();
  if (sampler < 0 || size_t(sampler) >= s.uniforms.size()) return nullptr;
  const UniformRef& r = s.uniforms[size_t(sampler)];
  Shader* sh = shader_ptr(r.shader);
  if (!r.sampler || !sh) return nullptr;
  for (SamplerBinding& b : sh->samplers)
    if (b.unit == r.unit) return &b;
  return nullptr;
}
}  // namespace

void shader_sampler_set(int sampler, SpriteId tex, int /*frame*/) {
  SamplerBinding* b = binding(sampler);
  if (!b) return;
  flush();
  Sprite* sp = sprite_ptr(tex);
  b->tex = sp ? sp->tex : nullptr;
  b->surface = {};
}

void shader_sampler_set(int sampler, SurfaceId tex) {
  SamplerBinding* b = binding(sampler);
  if (!b) return;
  flush();
  if (tex == st().app_surface) app_surface_sync(true);
  b->tex = nullptr;
  b->surface = tex;
}

}  // namespace eng::gfx
