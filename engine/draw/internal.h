// Private state of the draw module, shared by its source files.
#pragma once

#include <GLES2/gl2.h>
#include <SDL.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/draw.h"
#include "engine/frame_loop.h"

namespace eng::gfx::detail {

// A GL texture owned by one or more sprites (frames side by side).
struct Texture {
  GLuint id = 0;
  int w = 0, h = 0;
  bool opaque = false;  // every pixel fully opaque: drawn plainly it needs no blending
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
};
using TexturePtr = std::shared_ptr<Texture>;
TexturePtr texture_from_rgba(const uint8_t* rgba, int w, int h);
TexturePtr texture_empty(int w, int h);

// Decoded RGBA pixels, top row first, shared by the picture cache and the
// sprites made from them.
struct Pixels {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
};
using PixelsPtr = std::shared_ptr<const Pixels>;

struct Sprite {
  TexturePtr tex;  // null for skeletal sprites
  PixelsPtr pixels;  // the texture's pixels when it was made from a file
  int frames = 1;
  int w = 0, h = 0;  // one frame
  double xorig = 0, yorig = 0;
  std::shared_ptr<SkeletonData> skeleton;
};

struct Surface {
  TexturePtr tex;
  GLuint fbo = 0;
  int w = 0, h = 0;
  ~Surface();
};

// One vertex of the batch. Positions are in the current target's units
// (room units for the application surface, pixels otherwise); `param` is
// the position inside the frame (0..1 each way), `frame` the frame's texture
// rectangle (u, v, width, height), so shaders can wrap or sample masks in
// frame-local terms.
struct BatchVertex {
  float x, y;
  float pu, pv;
  float fu, fv, fw, fh;
  uint8_t r, g, b, a;
};

// Uniform or sampler handles are indices into one table for all shaders.
struct UniformRef {
  uint32_t shader = 0;
  GLint location = -1;       // in the plain program
  GLint location_test = -1;  // in the alpha-test program
  std::string name;
  bool sampler = false;
  int unit = 0;
};

struct SamplerBinding {
  int unit = 0;
  GLint size_location = -1;  // "<sampler>_size": texture size in pixels
  GLint size_location_test = -1;
  TexturePtr tex;
  SurfaceId surface;
};

// One linked program with its engine locations.
struct Program {
  GLuint program = 0;
  GLint a_pos = -1, a_param = -1, a_frame = -1, a_color = -1;
  GLint u_proj = -1, u_tex = -1, u_tex_size = -1, u_alpha_ref = -1;
};

// Built-in shaders come in two programs: without and with the alpha test
// (a discard costs fill rate on software rasterisers even when never taken).
// A compiled shader uses its one program for both.
struct Shader {
  std::string name;
  Program plain, test;
  GLuint program = 0;  // = plain.program
  GLint a_pos = -1, a_param = -1, a_frame = -1, a_color = -1;  // same in both (bound)
  std::unordered_map<std::string, int> uniform_handles;  // name -> handle
  std::vector<SamplerBinding> samplers;
  int next_unit = 1;
  ~Shader();
  const Program& pick(bool alpha_test) const { return alpha_test ? test : plain; }
};

struct BlendState {
  bool enabled = true;
  GLenum eq = GL_FUNC_ADD, eq_a = GL_FUNC_ADD;
  GLenum src_rgb = GL_SRC_ALPHA, dst_rgb = GL_ONE_MINUS_SRC_ALPHA;
  GLenum src_a = GL_ONE, dst_a = GL_ONE_MINUS_SRC_ALPHA;
  bool operator==(const BlendState&) const = default;
};

// What a run of batched vertices shares; a change flushes the batch.
struct DrawState {
  GLuint texture = 0;
  int tex_w = 1, tex_h = 1;
  uint32_t shader = 0;
  BlendState blend;
  std::array<bool, 4> mask{true, true, true, true};
  float alpha_ref = -1;  // < 0: alpha test off
  GLenum prim = GL_TRIANGLES;
  bool operator==(const DrawState&) const = default;
};

struct Font {
  std::string name;
  int size = 16;
};

struct TextKey {
  std::string text;
  int size;
  int align;  // the lines' alignment (text::LineAlign)
  bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
  size_t operator()(const TextKey& k) const {
    return std::hash<std::string>{}(k.text) ^ (size_t(k.size) * 1315423911u) ^ (size_t(k.align) << 29);
  }
};

struct VBuffer {
  GLuint vbo = 0;
  std::vector<BatchVertex> verts;  // frame rectangle filled at draw time
  int count = 0;
  VertexFormat format;
  ~VBuffer();
};

// Where drawing goes right now.
struct Target {
  GLuint fbo = 0;
  int w = 0, h = 0;
  // target units -> pixels: px = (x - ox) * sx
  double ox = 0, oy = 0, sx = 1, sy = 1;
  // Drawing limited to this box of target pixels (the application
  // surface's clip), or none.
  bool clipped = false;
  int clip[4] = {0, 0, 0, 0};  // x, y, w, h
};

// The point-sprite program (points.cpp): one vertex per point, the picture
// spread over gl_PointCoord.
struct PointProgram {
  GLuint program = 0;
  GLint u_proj = -1, u_tex = -1, u_size = -1, u_frame = -1, u_tint = -1, u_alpha_ref = -1;
};

struct State {
  bool ready = false;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  int win_w = 0, win_h = 0;
  bool has_minmax = false;
  bool headless = false;  // nobody sees the real window: presenting skips the copy

  std::unordered_map<uint32_t, Sprite> sprites;
  std::unordered_map<uint32_t, std::unique_ptr<Surface>> surfaces;
  std::unordered_map<uint32_t, std::unique_ptr<Shader>> shaders;
  std::unordered_map<std::string, uint32_t> shader_names;
  std::vector<UniformRef> uniforms;  // handle = index
  std::unordered_map<uint32_t, std::unique_ptr<VBuffer>> vbuffers;
  std::unordered_map<uint32_t, Font> fonts;
  std::unordered_map<TextKey, SpriteId, TextKeyHash> text_cache;

  TexturePtr white;  // 1x1 for flat colour
  uint32_t default_shader = 0, silhouette_shader = 0, grey_shader = 0;

  // view and application surface
  double vx = 0, vy = 0, vw = 0, vh = 0;
  SurfaceId app_surface;
  bool app_draw = true;
  // window frames: drawn into one, the other holds the last presented frame
  std::unique_ptr<Surface> win_fbo[2];
  int win_draw = 0;
  bool window_base = false;  // base target: window (after frame_draw_window)
  bool presented = false;
  // The fixed pass: while the application surface has the window's size and
  // nothing has read it for a while, the room is drawn straight into the
  // window frame (app_direct, for the frame being drawn). app_in_window is
  // the window frame that holds what the application surface should (-1:
  // the surface holds it itself); a read or a draw into the surface copies
  // it over first.
  bool app_direct = false;
  int app_in_window = -1;
  uint64_t presents = 0;     // frames presented
  uint64_t app_read_at = 0;  // `presents` at the last read of the surface
  bool app_read_ever = false;
  // app_surface_clip: the box of the application surface drawn this frame.
  bool app_clip = false;
  int app_clip_box[4] = {0, 0, 0, 0};  // x, y, w, h
  bool win_clear_skip = false;  // window_clear_skip, for this frame

  std::vector<SurfaceId> target_stack;

  // drawing state
  Color color = kWhite;
  double alpha = 1;
  uint32_t user_shader = 0;
  BlendState blend;
  std::array<bool, 4> mask{true, true, true, true};
  float alpha_ref = -1;
  FontId font;
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;

  // batch
  DrawState batch_state;
  std::vector<BatchVertex> verts;
  std::vector<uint16_t> indices;
  GLuint vbo = 0, ibo = 0;
  Target target;  // target the batch draws into
  GLuint bound_program = 0;
  int draw_calls = 0;

  // point sprites (made on first use)
  PointProgram point_prog[2];  // without, with the alpha test
  GLuint point_vbo = 0;
  float point_max = 0;  // largest point size in pixels
};

State& st();
uint32_t next_id();

// Batch control
void flush();
Target apply_target();  // makes the current target current in GL (and returns it)
Target current_target();
// Starts or continues a batch with this state; flushes on change.
void use_state(const DrawState& s);
// Holds the target's clip (a GL scissor box) on for the draw calls of its
// scope; the scissor test is off everywhere else.
class ClipScope {
 public:
  explicit ClipScope(const Target& t);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  bool on_ = false;
};
DrawState base_state(GLuint texture, int tw, int th);
void push_quad(const BatchVertex v[4]);
void push_triangles(const BatchVertex* v, size_t n);
BatchVertex make_vertex(double x, double y, double pu, double pv, const float frame[4], Color c, double a);

// Textured quad of a texture region, placed by a 2D transform.
struct QuadSource {
  GLuint texture = 0;
  int tw = 1, th = 1;
  float frame[4] = {0, 0, 1, 1};   // frame rectangle in uv
  double pu0 = 0, pv0 = 0, pu1 = 1, pv1 = 1;  // part of the frame
  bool opaque = false;  // the texture has no pixel that is not fully opaque
};
void draw_quad(const QuadSource& q, double w, double h, double xo, double yo, double x, double y, double xs,
               double ys, double angle, Color c, double alpha, uint32_t shader_override = 0);

// Shaders
void shaders_init();
void shaders_shutdown();
Shader* shader_ptr(uint32_t id);
void bind_program_for(const DrawState& s, const Target& t);

// Surfaces
Surface* surface_ptr(SurfaceId s);
// The application surface with its content in place (see app_in_window):
// call before reading it or drawing from it.
Surface* app_surface_for_read();
// Puts the window frame's content into the application surface, if it is
// there; `read` counts it as a read (which keeps the fixed pass off a while).
void app_surface_sync(bool read);
std::unique_ptr<Surface> make_surface(int w, int h);
std::vector<uint8_t> read_fbo(GLuint fbo, int x, int y, int w, int h);
std::vector<uint8_t> read_texture(GLuint tex, int x, int y, int w, int h);

// Point sprites
void points_shutdown();

// Sprites
void sprites_init();
void sprites_shutdown();
Sprite* sprite_ptr(SpriteId s);
SpriteId add_sprite(Sprite s);
void frame_rect(const Sprite& sp, int frame, float out[4]);

// Shared GL helpers: a compiled shader stage (0 on failure, with the log on
// stderr under `name`), and a blend state applied to GL.
GLuint compile_shader(GLenum type, const std::string& src, const std::string& name);
// Compiles and links a program with the given attribute locations; 0 (and
// the log on stderr) when either stage or the link fails.
GLuint link_program(const std::string& name, const std::string& vs, const std::string& fs,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes);
void apply_blend(const BlendState& b);

}  // namespace eng::gfx::detail
