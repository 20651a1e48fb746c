// The batch: vertices of consecutive draws that share texture, shader,
// blending, write mask, alpha test and target go out in one GL draw call.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "internal.h"

namespace eng::gfx::detail {

// With blending off, the equation and factors are left as they were, since GL ignores them until
// it is enabled again; the enabled path sets them all.
void apply_blend(const BlendState& b) {
  if (!b.enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendEquationSeparate(b.eq, b.eq_a);
  glBlendFuncSeparate(b.src_rgb, b.dst_rgb, b.src_a, b.dst_a);
}

namespace {

// Indices are 16 bits wide, so a batch can't address more than 65536 vertices. 65532 divides by
// both 4 and 3, so whole quads or whole triangles fill it exactly, and the highest index is 65531.
constexpr size_t kMaxVerts = 65532;

// Compares exactly, with no tolerance: a view moved by any amount changes ox or oy and so ends the
// batch. The clip boxes count only when both targets are clipped, so a leftover box in an
// unclipped target splits nothing.
bool same_target(const Target& a, const Target& b) {
  return a.fbo == b.fbo && a.w == b.w && a.h == b.h && a.ox == b.ox && a.oy == b.oy && a.sx == b.sx &&
         a.sy == b.sy && a.clipped == b.clipped &&
         (!a.clipped || std::equal(std::begin(a.clip), std::end(a.clip), std::begin(b.clip)));
}


// Maps 0..1 to 0..255, rounding to nearest and clamping outside values: 0.5 gives 127.5, which
// becomes 128.
uint8_t to_byte(double v) {
  if (v <= 0) return 0;
  if (v >= 1) return 255;
  return uint8_t(std::lround(v * 255.0));
}

// The application surface's clip of this frame, if any.
void clip_to_app(Target& t) {
  // Leaves t unclipped when no clip is set; current_target calls this only for the application
  // surface.
  const State& s = st();
  if (!s.app_clip) return;
  t.clipped = true;
  std::copy(std::begin(s.app_clip_box), std::end(s.app_clip_box), std::begin(t.clip));
}

}  // namespace

// on_ remembers whether this scope enabled the test, so the destructor undoes just that. The box
// is already in target pixels and goes to GL unchanged.
ClipScope::ClipScope(const Target& t) : on_(t.clipped) {
  if (!on_) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(t.clip[0], t.clip[1], t.clip[2], t.clip[3]);
}

ClipScope::~ClipScope() {
  if (on_) glDisable(GL_SCISSOR_TEST);
}

// Picks the target in order of priority: the top live surface of the stack, then the window frame,
// then the application surface seen through the view. It is more than a lookup: it drops dead
// stack entries and may copy the window frame's content back into the application surface.
Target current_target() {
  State& s = st();
  Target t;
  while (!s.target_stack.empty()) {
    // A surface on the stack keeps offset 0 and scale 1, so its units are pixels. This holds for
    // the application surface too when it is set explicitly; the view applies only in the base
    // case below.
    if (Surface* sf = surface_ptr(s.target_stack.back())) {
      t.fbo = sf->fbo;
      if (s.target_stack.back() == s.app_surface) {
        if (s.app_direct) {
          t.fbo = s.win_fbo[s.win_draw]->fbo;  // where the room is being drawn
        } else if (s.app_in_window >= 0) {
          // The surface's content still sits in a window frame, so it is brought over before
          // anything is drawn on top. Passing false keeps this from counting as a read, which
          // would hold the fixed pass off.
          app_surface_sync(false);
        }
      }
      t.w = sf->w;
      t.h = sf->h;
      if (s.target_stack.back() == s.app_surface) clip_to_app(t);
      return t;
    }
    s.target_stack.pop_back();  // freed or lost while set: fall back
  }
  // Window drawing uses window pixels, with no view offset and no application clip.
  if (s.window_base) {
    Surface* w = s.win_fbo[s.win_draw].get();
    t.fbo = w ? w->fbo : 0;
    t.w = s.win_w;
    t.h = s.win_h;
    return t;
  }
  Surface* app = surface_ptr(s.app_surface);
  // Without an application surface the result is the default target: framebuffer 0 with zero size.
  if (!app) return t;
  if (s.app_direct) {
    t.fbo = s.win_fbo[s.win_draw]->fbo;  // the fixed pass: straight into the window frame
  } else {
    if (s.app_in_window >= 0) app_surface_sync(false);
    t.fbo = app->fbo;
  }
  t.w = app->w;
  t.h = app->h;
  t.ox = s.vx;
  t.oy = s.vy;
  // Scale from room units to pixels: a 640 pixel surface showing a 320 unit view gives sx = 2, so
  // with ox = 100 a point at x = 110 lands on pixel 20. An empty view falls back to 1 and avoids
  // dividing by zero.
  t.sx = s.vw > 0 ? app->w / s.vw : 1;
  t.sy = s.vh > 0 ? app->h / s.vh : 1;
  clip_to_app(t);
  return t;
}

// Binds directly without touching the batch's stored target, so vertices still waiting must be
// flushed before this is used for drawing.
Target apply_target() {
  const Target t = current_target();
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
  return t;
}

// Snapshots the drawing state into a value. Later changes to the blend, mask or alpha test
// therefore can't affect vertices already batched; they show up as a difference in the next
// use_state.
DrawState base_state(GLuint texture, int tw, int th) {
  State& s = st();
  DrawState d;
  d.texture = texture;
  d.tex_w = tw;
  d.tex_h = th;
  d.shader = s.user_shader ? s.user_shader : s.default_shader;
  d.blend = s.blend;
  d.mask = s.mask;
  d.alpha_ref = s.alpha_ref;
  return d;
}

// Call this before pushing vertices. The old vertices must go out before the new state and target
// are stored, because flush draws with whatever batch_state and target hold.
void use_state(const DrawState& d) {
  State& s = st();
  const Target t = current_target();
  if (!(d == s.batch_state) || !same_target(t, s.target)) {
    flush();
    s.batch_state = d;
    s.target = t;
  }
}

namespace {

// Sets all the GL state a draw needs from d and t instead of relying on what earlier calls left
// bound. Returns the shader whose attribute locations apply, falling back to the default one when
// d's shader no longer exists.
Shader* setup_draw(const DrawState& d, const Target& t) {
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
  apply_blend(d.blend);
  glColorMask(d.mask[0], d.mask[1], d.mask[2], d.mask[3]);
  bind_program_for(d, t);
  // Unit 0 is selected explicitly, so the picture is bound there whichever unit was active before.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.texture);
  Shader* sh = shader_ptr(d.shader);
  return sh ? sh : shader_ptr(st().default_shader);
}

// The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER, so bind it first. Pass
// false for frame_array when the frame rectangle is one constant for the whole draw.
void set_attribs(const Shader* sh, bool frame_array) {
  const GLsizei stride = sizeof(BatchVertex);
  auto attrib = [&](GLint loc, int n, GLenum type, GLboolean norm, size_t off) {
    // A location of -1 means the program has no such attribute, and it is skipped.
    if (loc < 0) return;
    glEnableVertexAttribArray(GLuint(loc));
    glVertexAttribPointer(GLuint(loc), n, type, norm, stride, reinterpret_cast<const void*>(off));
  };
  attrib(sh->a_pos, 2, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, x));
  attrib(sh->a_param, 2, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, pu));
  if (frame_array) attrib(sh->a_frame, 4, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, fu));
  attrib(sh->a_color, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(BatchVertex, r));
}

// Disabling the arrays matters for the frame attribute: if its array stayed enabled, a later
// vbuffer_draw would read from it and ignore the constant it sets.
void unset_attribs(const Shader* sh) {
  for (GLint loc : {sh->a_pos, sh->a_param, sh->a_frame, sh->a_color})
    if (loc >= 0) glDisableVertexAttribArray(GLuint(loc));
}

}  // namespace

void flush() {
  State& s = st();
  // Before the module is ready, waiting vertices are thrown away, so they can't pile up or be
  // drawn later.
  if (s.indices.empty() || !s.ready) {
    s.verts.clear();
    s.indices.clear();
    return;
  }
  Shader* sh = setup_draw(s.batch_state, s.target);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.verts.size() * sizeof(BatchVertex)), s.verts.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indices.size() * 2), s.indices.data(), GL_STREAM_DRAW);
  set_attribs(sh, true);
  const ClipScope clip(s.target);
  glDrawElements(GL_TRIANGLES, GLsizei(s.indices.size()), GL_UNSIGNED_SHORT, nullptr);
  ++s.draw_calls;
  unset_attribs(sh);
  // Only the geometry is emptied. batch_state and target stay, so a push that flushed because the
  // batch was full can go on under the same state.
  s.verts.clear();
  s.indices.clear();
}

BatchVertex make_vertex(double x, double y, double pu, double pv, const float frame[4], Color c, double a) {
  BatchVertex v;
  v.x = float(x);
  v.y = float(y);
  v.pu = float(pu);
  v.pv = float(pv);
  // Fills fu, fv, fw and fh in one copy, which relies on these four floats lying next to each
  // other in BatchVertex.
  std::memcpy(&v.fu, frame, sizeof(float) * 4);
  v.r = c.r;
  v.g = c.g;
  v.b = c.b;
  v.a = to_byte(a);
  return v;
}

// Corners come as top left, top right, bottom left, bottom right; the two triangles 0 1 2 and 2 1
// 3 share the diagonal between corners 1 and 2.
void push_quad(const BatchVertex v[4]) {
  State& s = st();
  if (s.verts.size() + 4 > kMaxVerts) flush();
  // Taken after the possible flush, so it is 0 again in a fresh batch. Computed earlier, the
  // indices would point past the new vertices.
  const auto base = uint16_t(s.verts.size());
  s.verts.insert(s.verts.end(), v, v + 4);
  for (uint16_t i : {0, 1, 2, 2, 1, 3}) s.indices.push_back(uint16_t(base + i));
}

void push_triangles(const BatchVertex* v, size_t n) {
  State& s = st();
  // Drops one or two leftover vertices that make no whole triangle: 8 vertices draw as 6.
  n -= n % 3;
  for (size_t i = 0; i < n; i += 3) {
    if (s.verts.size() + 3 > kMaxVerts) flush();
    const auto base = uint16_t(s.verts.size());
    s.verts.insert(s.verts.end(), v + i, v + i + 3);
    for (uint16_t k = 0; k < 3; ++k) s.indices.push_back(uint16_t(base + k));
  }
}

// Corners of a w x h box with origin (xo, yo), scaled, rotated by `angle`
// degrees counter-clockwise on screen (y grows downward) and moved to (x, y).
void draw_quad(const QuadSource& q, double w, double h, double xo, double yo, double x, double y, double xs,
               double ys, double angle, Color c, double alpha, uint32_t shader_override) {
  State& s = st();
  if (!s.ready) return;
  DrawState d = base_state(q.texture, q.tw, q.th);
  // The override is settled before the opaque check below, so a picture drawn with another shader
  // keeps its blending. The alpha is used as the caller gave it; the state's alpha is not
  // multiplied in here.
  if (shader_override) d.shader = shader_override;
  // An opaque picture drawn plainly covers what is below whatever the
  // blending: without it the pixels are the same, and cheaper.
  if (q.opaque && d.shader == s.default_shader && d.blend == BlendState{} && d.alpha_ref < 0 &&
      to_byte(alpha) == 255)
    d.blend.enabled = false;
  use_state(d);
  const double rad = angle * M_PI / 180.0;
  const double cs = std::cos(rad), sn = std::sin(rad);
  // Corners are measured from the origin, so scaling and rotation happen around it and it ends up
  // at (x, y). A negative scale mirrors the picture about that point.
  const double lx[4] = {-xo, w - xo, -xo, w - xo};
  const double ly[4] = {-yo, -yo, h - yo, h - yo};
  const double pu[4] = {q.pu0, q.pu1, q.pu0, q.pu1};
  const double pv[4] = {q.pv0, q.pv0, q.pv1, q.pv1};
  BatchVertex v[4];
  for (int i = 0; i < 4; ++i) {
    const double px = lx[i] * xs, py = ly[i] * ys;
    // counter-clockwise on a y-down screen
    const double rx = px * cs + py * sn;
    // At 90 degrees cs is 0 and sn is 1, so the local point (1, 0) goes to (0, -1): from the right
    // to straight up.
    const double ry = -px * sn + py * cs;
    v[i] = make_vertex(x + rx, y + ry, pu[i], pv[i], q.frame, c, alpha);
  }
  push_quad(v);
}

}  // namespace eng::gfx::detail

namespace eng::gfx {
using namespace detail;

// ---- primitives and state -----------------------------------------------

void set_color(Color c) { st().color = c; }
Color get_color() { return st().color; }
// Clamps to 0..1. Shapes and vertex lists multiply or use this value when their vertices are
// built, so a change affects later draws only.
void set_alpha(double a) { st().alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
double get_alpha() { return st().alpha; }

void clear(Color c, double alpha) {
  State& s = st();
  if (!s.ready) return;
  // Earlier draws must reach the target before it is cleared, or they would appear on top of the
  // clear.
  flush();
  const Target t = apply_target();
  // GL clears obey the write mask and the scissor box, so both are set here; blending plays no
  // part in a clear.
  glColorMask(s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
  glClearColor(c.r / 255.f, c.g / 255.f, c.b / 255.f, float(alpha));
  const ClipScope clip(t);
  glClear(GL_COLOR_BUFFER_BIT);
}

namespace {

const float kWholeFrame[4] = {0, 0, 1, 1};

// Draws vertices made by flat with the 1x1 white texture, so the sampled colour leaves the vertex
// colour as it is under the default drawing.
void flat_triangles(const std::vector<BatchVertex>& v) {
  State& s = st();
  if (!s.ready || v.empty()) return;
  use_state(base_state(s.white->id, 1, 1));
  push_triangles(v.data(), v.size());
}

BatchVertex flat(double x, double y) {
  State& s = st();
  // Samples the middle of the single white texel.
  return make_vertex(x, y, 0.5, 0.5, kWholeFrame, s.color, s.alpha);
}

// Corners 1 and 2 form one edge and 3 and 4 the opposite one, in the same direction. Passing them
// around the perimeter instead would give a bow tie.
void quad_tris(std::vector<BatchVertex>& out, double x1, double y1, double x2, double y2, double x3, double y3,
               double x4, double y4) {
  out.push_back(flat(x1, y1));
  out.push_back(flat(x2, y2));
  out.push_back(flat(x3, y3));
  out.push_back(flat(x3, y3));
  out.push_back(flat(x2, y2));
  out.push_back(flat(x4, y4));
}

}  // namespace

void draw_rectangle(double x1, double y1, double x2, double y2, bool outline) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  std::vector<BatchVertex> v;
  if (!outline) {
    // Inclusive corners: a rectangle from 0 to 9 covers ten pixels.
    quad_tris(v, x1, y1, x2 + 1, y1, x1, y2 + 1, x2 + 1, y2 + 1);
  } else {
    const double X2 = x2 + 1, Y2 = y2 + 1;
    // Four strips one pixel thick: top and bottom take the full width, and the sides start below
    // the top and end above the bottom. For 0 to 9 the sides cover y 1 to 9, so a translucent
    // colour isn't blended twice at the corners.
    quad_tris(v, x1, y1, X2, y1, x1, y1 + 1, X2, y1 + 1);
    quad_tris(v, x1, Y2 - 1, X2, Y2 - 1, x1, Y2, X2, Y2);
    quad_tris(v, x1, y1 + 1, x1 + 1, y1 + 1, x1, Y2 - 1, x1 + 1, Y2 - 1);
    quad_tris(v, X2 - 1, y1 + 1, X2, y1 + 1, X2 - 1, Y2 - 1, X2, Y2 - 1);
  }
  flat_triangles(v);
}

void draw_line(double x1, double y1, double x2, double y2, double width) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::hypot(dx, dy);
  // A line of no length has no direction to take a normal from, so nothing is drawn; dividing by
  // len would fail.
  if (len <= 0) return;
  // Half the width along the line's normal. From (0, 0) to (10, 0) with width 4 this is (0, 2), so
  // the quad spans y -2 to 2. The ends are cut flat at the two points.
  const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  std::vector<BatchVertex> v;
  quad_tris(v, x1 + nx, y1 + ny, x2 + nx, y2 + ny, x1 - nx, y1 - ny, x2 - nx, y2 - ny);
  flat_triangles(v);
}

void draw_circle(double x, double y, double r, bool outline) {
  if (r <= 0) return;
  // More segments for larger circles, within 16 to 128: radius 10 gives 16, radius 100 gives 75
  // and radius 200 gives 128.
  const int seg = std::max(16, std::min(128, int(r * 0.75)));
  std::vector<BatchVertex> v;
  for (int i = 0; i < seg; ++i) {
    const double a0 = 2 * M_PI * i / seg, a1 = 2 * M_PI * (i + 1) / seg;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    if (outline) {
      // The ring lies inside the radius and is one unit thick; below radius 1 the inner edge stops
      // at the centre.
      const double ri = std::max(0.0, r - 1);
      quad_tris(v, x + c0 * ri, y + s0 * ri, x + c1 * ri, y + s1 * ri, x + c0 * r, y + s0 * r, x + c1 * r,
                y + s1 * r);
    } else {
      v.push_back(flat(x, y));
      v.push_back(flat(x + c0 * r, y + s0 * r));
      v.push_back(flat(x + c1 * r, y + s1 * r));
    }
  }
  flat_triangles(v);
}

namespace {

struct TexRef {
  GLuint id;
  int w, h;
  float frame[4];
};

// Falls back to the white texture for no sprite, an unknown one or one without a texture such as a
// skeletal sprite, so the triangles still draw in their vertex colours.
TexRef tex_for(SpriteId tex, int frame) {
  State& s = st();
  TexRef r{s.white->id, 1, 1, {0, 0, 1, 1}};
  if (!tex) return r;
  Sprite* sp = sprite_ptr(tex);
  if (!sp || !sp->tex) return r;
  r.id = sp->tex->id;
  r.w = sp->tex->w;
  r.h = sp->tex->h;
  frame_rect(*sp, frame, r.frame);
  return r;
}

// Multiplies the current draw alpha into each vertex, since the batch has no alpha of its own to
// apply later.
std::vector<BatchVertex> to_batch(const std::vector<Vertex>& verts, const TexRef& t) {
  std::vector<BatchVertex> out;
  out.reserve(verts.size());
  for (const Vertex& v : verts) out.push_back(make_vertex(v.x, v.y, v.u, v.v, t.frame, v.color, v.alpha * st().alpha));
  return out;
}

}  // namespace

void draw_triangles(const std::vector<Vertex>& verts, SpriteId tex, int frame) {
  State& s = st();
  if (!s.ready || verts.size() < 3) return;
  const TexRef t = tex_for(tex, frame);
  use_state(base_state(t.id, t.w, t.h));
  const auto b = to_batch(verts, t);
  push_triangles(b.data(), b.size());
}

void draw_triangle_strip(const std::vector<Vertex>& verts, SpriteId tex, int frame) {
  if (verts.size() < 3) return;
  std::vector<Vertex> tris;
  tris.reserve((verts.size() - 2) * 3);
  // Every vertex from the third on closes a triangle with the two before it: 4 vertices give 0 1 2
  // and 1 2 3. As separate triangles, strips can share a batch without joining up.
  for (size_t i = 2; i < verts.size(); ++i) {
    tris.push_back(verts[i - 2]);
    tris.push_back(verts[i - 1]);
    tris.push_back(verts[i]);
  }
  draw_triangles(tris, tex, frame);
}

// ---- static vertex buffers ---------------------------------------------

VBuffer::~VBuffer() {
  // Once the module is no longer ready, no GL call is made and only the CPU copy is released.
  if (vbo && st().ready) glDeleteBuffers(1, &vbo);
}

VertexBufferId vbuffer_create(const std::vector<Vertex>& vertices, VertexFormat format) {
  State& s = st();
  if (!s.ready) return {};
  auto vb = std::make_unique<VBuffer>();
  const TexRef none{0, 1, 1, {0, 0, 1, 1}};
  // The frame rectangle written here is a placeholder; vbuffer_draw supplies the real one.
  vb->verts = to_batch(vertices, none);
  // Vertex colours and alphas are the buffer's own (the draw alpha at
  // creation time is not baked in).
  for (size_t i = 0; i < vertices.size(); ++i) vb->verts[i].a = to_byte(vertices[i].alpha);
  const size_t n = vb->verts.size();
  // count is what gets drawn, while verts keeps everything passed in: 8 vertices as triangles draw
  // 6, yet vbuffer_vertex_count still reports 8. Fewer than 3 give a count of 0, which
  // vbuffer_draw skips.
  if (format.primitive == Primitive::triangles) vb->count = int(n - n % 3);
  else vb->count = n >= 3 ? int(n) : 0;
  vb->format = format;
  glGenBuffers(1, &vb->vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vb->vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(BatchVertex)), vb->verts.data(), GL_STATIC_DRAW);
  const uint32_t id = next_id();
  s.vbuffers[id] = std::move(vb);
  return VertexBufferId{id};
}

void vbuffer_draw(VertexBufferId id, SpriteId tex, int frame) {
  State& s = st();
  auto it = s.vbuffers.find(id.id);
  if (!s.ready || it == s.vbuffers.end() || it->second->count == 0) return;
  const VBuffer& vb = *it->second;
  TexRef t = tex_for(tex, frame);
  // Page coordinates are used as they stand: the whole page is the frame.
  if (vb.format.tex_coords == TexCoords::page) {
    t.frame[0] = t.frame[1] = 0;
    t.frame[2] = t.frame[3] = 1;
  }
  use_state(base_state(t.id, t.w, t.h));
  // use_state flushes only on a change, so vertices waiting under this same state would otherwise
  // be drawn after the buffer. Either way batch_state and target now describe this draw.
  flush();
  Shader* sh = setup_draw(s.batch_state, s.target);
  glBindBuffer(GL_ARRAY_BUFFER, vb.vbo);
  set_attribs(sh, false);
  // The frame rectangle is the same for every vertex of the buffer.
  if (sh->a_frame >= 0) glVertexAttrib4f(GLuint(sh->a_frame), t.frame[0], t.frame[1], t.frame[2], t.frame[3]);
  const ClipScope clip(s.target);
  glDrawArrays(vb.format.primitive == Primitive::triangle_strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 0, vb.count);
  ++s.draw_calls;
  unset_attribs(sh);
}

// Erasing the entry destroys the VBuffer, whose destructor frees the GL buffer; an unknown id does
// nothing. The batch never refers to these buffers, so no flush is needed.
void vbuffer_delete(VertexBufferId vb) { st().vbuffers.erase(vb.id); }

bool vbuffer_exists(VertexBufferId vb) { return st().vbuffers.count(vb.id) != 0; }

int vbuffer_vertex_count(VertexBufferId vb) {
  auto it = st().vbuffers.find(vb.id);
  return it == st().vbuffers.end() ? 0 : int(it->second->verts.size());
}

int vbuffer_live_count() { return int(st().vbuffers.size()); }

// ---- blending ----------------------------------------------------------

namespace {

GLenum factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::zero: return GL_ZERO;
    case BlendFactor::one: return GL_ONE;
    case BlendFactor::src_color: return GL_SRC_COLOR;
    case BlendFactor::inv_src_color: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::src_alpha: return GL_SRC_ALPHA;
    case BlendFactor::inv_src_alpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::dest_alpha: return GL_DST_ALPHA;
    case BlendFactor::inv_dest_alpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::dest_color: return GL_DST_COLOR;
    case BlendFactor::inv_dest_color: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::src_alpha_sat: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

}  // namespace

void blend_mode(Blend b) {
  BlendState& bs = st().blend;
  // Whether blending is on is a separate switch (blend_enable), so it is carried across the reset.
  // Each case below then sets only what differs from normal blending.
  const bool on = bs.enabled;
  bs = BlendState{};
  bs.enabled = on;
  switch (b) {
    case Blend::normal:
      // Straight alpha; the destination's alpha composites as "over", so a
      // sprite drawn onto a clear surface leaves its own alpha there.
      break;
    case Blend::add:
      bs.src_rgb = bs.src_a = GL_SRC_ALPHA;
      bs.dst_rgb = bs.dst_a = GL_ONE;
      break;
    case Blend::subtract:
      // Darkens the colour; the destination keeps its alpha.
      bs.eq = bs.eq_a = GL_FUNC_REVERSE_SUBTRACT;
      // Reverse subtract computes destination minus source: 0.8 with a source of 0.5 at alpha 0.5
      // gives 0.8 - 0.25 = 0.55.
      bs.src_rgb = GL_SRC_ALPHA;
      bs.dst_rgb = GL_ONE;
      bs.src_a = GL_ZERO;
      bs.dst_a = GL_ONE;
      break;
    case Blend::erase:
      // Darkens the colour and takes the source's opacity out of the
      // destination's.
      bs.eq = bs.eq_a = GL_FUNC_REVERSE_SUBTRACT;
      bs.src_rgb = GL_SRC_ALPHA;
      bs.dst_rgb = GL_ONE;
      bs.src_a = GL_ONE;
      bs.dst_a = GL_ONE;
      break;
    case Blend::max:
      // The max equation ignores the factors, so the source's alpha does not weaken its colour.
      // Without the extension, adding stands in, which also never darkens.
      if (st().has_minmax) {
        bs.eq = bs.eq_a = 0x8008;  // GL_MAX_EXT
        bs.src_rgb = bs.src_a = bs.dst_rgb = bs.dst_a = GL_ONE;
      } else {
        bs.src_rgb = bs.src_a = GL_SRC_ALPHA;
        bs.dst_rgb = bs.dst_a = GL_ONE;
      }
      break;
  }
}

// Colour and alpha get the same factors and equation, unlike normal blending. Whether blending is
// enabled stays unchanged.
void blend_mode_ext(BlendFactor src, BlendFactor dst, BlendEquation eq) {
  BlendState& bs = st().blend;
  bs.eq = bs.eq_a = eq == BlendEquation::subtract           ? GL_FUNC_SUBTRACT
                    : eq == BlendEquation::reverse_subtract ? GL_FUNC_REVERSE_SUBTRACT
                                                            : GL_FUNC_ADD;
  bs.src_rgb = bs.src_a = factor(src);
  bs.dst_rgb = bs.dst_a = factor(dst);
}

void blend_enable(bool on) { st().blend.enabled = on; }

// The mask is part of the batch state and also limits clear.
void color_write(bool r, bool g, bool b, bool a) { st().mask = {r, g, b, a}; }

// A negative reference means the test is off, so clamping to 0..1 keeps a negative ref from
// switching it off by accident; a ref of 0 still counts as on.
void alpha_test(bool on, double ref) { st().alpha_ref = on ? float(std::clamp(ref, 0.0, 1.0)) : -1.f; }

}  // namespace eng::gfx
