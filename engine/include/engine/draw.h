// Drawing: window and GL context, textures, sprites, primitives, text,
// surfaces, blending, shaders, vertex buffers, the view and the application
// surface. OpenGL ES 2.0 with GLSL ES 1.00 shaders.
//
// Coordinates: everything drawn into the application surface is in room
// units, mapped through the view (`view_set`). Drawing into a surface set
// with `surface_set_target` uses the surface's own pixels (0,0 top-left).
// Post-draw and GUI drawing use window pixels.
//
// State (colour, alpha, blend mode, shader, font, alignment) stays as set
// until changed again; it is not reset between instances.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {
struct SkeletonData;  // skeleton.h
}

namespace eng::gfx {

// ---- context ------------------------------------------------------------

struct WindowConfig {
  int width = 1280, height = 720;
  bool headless = false;  // offscreen video driver, hidden window
  std::string title = "Dino";
};
bool init(const WindowConfig& cfg);  // creates window + GL context
void shutdown();
int window_width();
int window_height();
void window_resize(int w, int h);  // tests; also follows SDL resize events
void swap_window();                // present the window back buffer

// ---- view and application surface ---------------------------------------

// The part of the room shown: (x, y, w, h) in room units.
void view_set(double x, double y, double w, double h);
Rect view_rect();
// The application surface: the game's render target. Resizable.
SurfaceId application_surface();
// Where the application surface is drawn in the window (letterboxed and
// centred, keeping its proportions), in window pixels: left/top = dx, dy;
// width()/height() = the drawn size.
Rect app_surface_window_rect();
// When off, the engine does not draw the application surface into the window
// at the end of drawing; an instance presents it itself in post-draw.
void app_surface_draw_enable(bool on);  // on after init
bool app_surface_draw_enabled();
// Limits this frame's drawing into the application surface (the room's
// pass, clears included) to the box r in surface pixels (x right, y down),
// for a presenter that shows only part of the room; the pixels outside keep
// what they held. Ends when the frame is presented; an empty box draws
// nothing.
void app_surface_clip(const Rect& r);
// Before post-draw the engine clears the window where the application
// surface does not cover it (all of it while the surface's drawing is off).
// This leaves this frame's window uncleared, for a presenter that draws
// every window pixel itself in post-draw. Ends when the frame is presented.
void window_clear_skip();
// Window pixel -> room coordinates through the letterbox and the view.
Vec2 window_to_room(double wx, double wy);

// ---- sprites ----------------------------------------------------------------

// Loads a PNG (one frame, or `frames` frames side by side). Returns an
// invalid id on failure.
SpriteId sprite_load(const std::string& asset_path, int frames = 1, double xorig = 0, double yorig = 0);
// Pictures are PNG files of at most kMaxPictureSide pixels a side and
// kMaxPictureBytes bytes; sprite_load reads the size from the header and
// refuses anything larger (or any other format) before decoding, with a log line.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr uint64_t kMaxPictureBytes = 64ull << 20;
// Decoded pictures are kept (up to a limit, least recently used first out)
// after their sprites go, so loading the same file again makes a new sprite
// without decoding it again. Pictures decoded so far, the bytes kept, and
// forgetting them all.
uint64_t picture_decodes();
size_t picture_cache_bytes();
void picture_cache_clear();
// Pictures ahead of time: the files are read and decoded on the engine's
// worker thread (no GL there), and the main thread moves the finished decodes
// into the kept pictures between frames, never inside one; a later
// sprite_load of such a file then only uploads it. Files already kept or
// queued are not queued again. A load that finds its file still queued takes
// it back and decodes it itself; one that finds it being decoded waits for
// that decode; so no file is decoded twice. What comes back is a fresh
// sprite either way, exactly as a load without the worker gives it. A file
// the worker cannot read or decode is left to its load, which reports it.
// Shutdown drops what was not begun and waits for the decode under way.
void prefetch_pictures(std::vector<std::string> asset_paths);
// Decodes the worker has done since the start, and files it has queued or
// under way now (sprite_load's own decodes are picture_decodes()).
uint64_t picture_prefetch_decodes();
size_t picture_prefetch_pending();
// Which pictures a scene loads: from this call on, every file sprite_load
// loads (skeletons' pictures among them) is noted under `name`, each once,
// in first-noted order, until the next call ("" notes nothing).
// picture_record_add notes any text by hand (the game's own notes, such as
// which scene came next). The notes last for the life of the process, and
// with picture_records_keep across runs: the notes become those of the file
// (in the save folder; a missing, damaged or foreign file gives none, and
// only what is sound in it is taken), and what is noted afterwards is
// written to it, atomically and on the worker thread, at the next
// picture_record_to and at shutdown. Bounded: at most 512 names of 512
// entries each.
void picture_record_to(const std::string& name);
void picture_record_add(const std::string& name, const std::string& entry);
std::vector<std::string> recorded_pictures(const std::string& name);
void picture_records_keep(const std::string& file_name);
// Sprites alive (the placeholder among them) and GL textures alive.
size_t sprite_count();
size_t texture_count();
// The width and height a PNG file's header claims; false when it is no PNG.
bool picture_size(const std::string& bytes, uint32_t* w, uint32_t* h);
// The fixed placeholder picture: a 64x64 magenta/black checker of 8-pixel
// squares, the same id in every run (never deleted; `sprite_delete` ignores
// it). Drawing a gone sprite draws nothing.
SpriteId sprite_placeholder();
bool sprite_exists(SpriteId s);
void sprite_delete(SpriteId s);  // no-op for gone sprites and the placeholder
int sprite_width(SpriteId s);
int sprite_height(SpriteId s);
int sprite_frames(SpriteId s);
double sprite_xorigin(SpriteId s);
double sprite_yorigin(SpriteId s);
void sprite_set_origin(SpriteId s, double xo, double yo);
bool sprite_is_skeletal(SpriteId s);
// Skeletal sprites: the sprite holds the skeleton's data (skeleton.h); its
// width, height and origin are those of the setup pose's box.
SpriteId sprite_from_skeleton(std::shared_ptr<SkeletonData> data, int w, int h, double xorig, double yorig);
std::shared_ptr<SkeletonData> sprite_skeleton(SpriteId s);  // null for bitmaps
// A sprite made from pixels (RGBA, row-major, width*height*4 bytes).
SpriteId sprite_from_pixels(const std::vector<uint8_t>& rgba, int w, int h, double xorig = 0, double yorig = 0);
// A sprite from a region of a surface, with the given origin.
SpriteId sprite_from_surface(SurfaceId s, int x, int y, int w, int h, double xorig, double yorig);
// The last presented window frame as a sprite (invalid before the first
// `frame_present`).
SpriteId sprite_from_screen();
// The same for a region of it in window pixels (clipped to the window).
SpriteId sprite_from_screen(const Rect& region);
// RGBA pixels of one frame (for masks and tests).
std::vector<uint8_t> sprite_pixels(SpriteId s, int frame = 0);

struct SpriteDraw {
  double frame = 0;
  double x = 0, y = 0;
  double xscale = 1, yscale = 1;
  double angle = 0;  // degrees counter-clockwise on screen (y down), about the origin
  Color color = kWhite;
  double alpha = 1;
};
void draw_sprite(SpriteId s, const SpriteDraw& d);
void draw_sprite(SpriteId s, double frame, double x, double y);
// Draws the part (left, top, w, h) of a frame at (x, y) (part's top-left).
void draw_sprite_part(SpriteId s, double frame, double left, double top, double w, double h, double x, double y,
                      double xscale = 1, double yscale = 1, Color c = kWhite, double alpha = 1);
void draw_sprite_stretched(SpriteId s, double frame, double x, double y, double w, double h, Color c = kWhite,
                           double alpha = 1);
// Flat-colour silhouette: every pixel takes colour c, keeping its alpha.
void draw_sprite_silhouette(SpriteId s, const SpriteDraw& d);
// Greyscale copy of the sprite.
void draw_sprite_grey(SpriteId s, const SpriteDraw& d);

// ---- primitives and state -----------------------------------------------

void set_color(Color c);
Color get_color();
void set_alpha(double a);
double get_alpha();
void clear(Color c, double alpha = 1);  // clears the current target
void draw_rectangle(double x1, double y1, double x2, double y2, bool outline);
void draw_line(double x1, double y1, double x2, double y2, double width = 1);
void draw_circle(double x, double y, double r, bool outline);

struct Vertex {
  double x = 0, y = 0, u = 0, v = 0;
  Color color = kWhite;
  double alpha = 1;
};
// Textured triangle strip (texture: a sprite frame, or none for flat colour).
// u, v are 0..1 across the frame. Vertex alpha is multiplied by the current
// alpha; colours are used as given (not multiplied by `set_color`).
void draw_triangle_strip(const std::vector<Vertex>& verts, SpriteId tex = {}, int frame = 0);
void draw_triangles(const std::vector<Vertex>& verts, SpriteId tex = {}, int frame = 0);

// Point sprites: `count` copies of a sprite frame, each a square `size` room
// units across centred on its point (the frame stretched over the square;
// the sprite's origin is not used), in one draw call. `xy` holds x, y pairs
// in the current target's units; `rgba` 4 bytes a point (red, green, blue,
// alpha), or null for white. Each point's colour is multiplied by `tint`, its
// alpha by `alpha` and the current alpha. Current blending, write mask and
// alpha test apply. With a shader set, a view stretched unevenly or a size
// beyond the hardware's largest point, the points go as quads instead (the
// same picture).
void draw_point_sprites(SpriteId sprite, int frame, const float* xy, const uint8_t* rgba, int count, double size,
                        Color tint = kWhite, double alpha = 1);

// How point sprites reach the target. automatic: GL points on a GPU; on a
// software rasteriser (llvmpipe, softpipe, SwiftShader) the points are
// composed on the CPU by a pool of threads and drawn as one picture, which
// looks the same and costs far less there. gl and software force one way
// (for comparing them); software still leaves blending other than normal
// (or off), a write mask or a shader to GL. The choice outlives shutdown and
// init.
enum class PointSpritePath { automatic, gl, software };
void set_point_sprite_path(PointSpritePath p);
PointSpritePath point_sprite_path();

// Static vertex buffers, drawn with a sprite frame's texture. Colours and
// alphas are the vertices' own, as at creation.
//
// The vertex format of a buffer: how its vertices join up and where their
// texture coordinates (u, v) lie.
//   triangles: every three vertices make a triangle; triangle_strip: each
//     vertex after the second makes a triangle with the two before it
//     (n vertices, n - 2 triangles).
//   frame: u, v run 0..1 across the frame drawn with; page: u, v are
//     coordinates on the texture page itself (take them from
//     `sprite_uv_rect`), so a buffer can hold just one frame's part of a
//     page it shares with other frames.
// The vertex position is handed to the shader as it is (a_pos); with the
// default shader it is a place in the target's units, while a shader of
// its own may read it otherwise (the hose shaders take it as the place
// along and across their curve).
enum class Primitive { triangles, triangle_strip };
enum class TexCoords { frame, page };
struct VertexFormat {
  Primitive primitive = Primitive::triangles;
  TexCoords tex_coords = TexCoords::frame;
};
VertexBufferId vbuffer_create(const std::vector<Vertex>& vertices, VertexFormat format = {});
void vbuffer_draw(VertexBufferId vb, SpriteId tex = {}, int frame = 0);
void vbuffer_delete(VertexBufferId vb);
bool vbuffer_exists(VertexBufferId vb);
int vbuffer_vertex_count(VertexBufferId vb);  // 0 for a gone buffer
// Vertex buffers alive now (to show that nothing leaks).
int vbuffer_live_count();

// A frame's rectangle on its texture page, in texture coordinates (0..1 of
// the page each way): left/top is the frame's top-left corner, right/bottom
// its bottom-right. A sprite's frames lie side by side on one page, so frame
// 1 of a two-frame picture gives left 0.5, right 1. (0, 0, 1, 1) for a
// missing or skeletal sprite.
Rect sprite_uv_rect(SpriteId s, int frame = 0);

// ---- blending ----------------------------------------------------------

// normal: straight alpha, colour = src*a + dst*(1-a); the destination's
//   alpha composites as "over" (a + dst_a*(1-a)), so a picture drawn onto a
//   clear surface leaves its own alpha there.
// add: src*a + dst on every channel. subtract: dst - src*a on colour, the
//   destination keeps its alpha. max: per-channel maximum.
// erase: dst - src*a on colour and dst_a - src_a on alpha, so what is drawn
//   cuts its opacity out of the target (a mask stamped this way over an
//   opaque surface leaves alpha 0 under it and nothing changed elsewhere).
enum class Blend { normal, add, subtract, max, erase };
enum class BlendFactor {
  zero, one, src_color, inv_src_color, src_alpha, inv_src_alpha,
  dest_alpha, inv_dest_alpha, dest_color, inv_dest_color, src_alpha_sat
};
// How the two weighted terms combine: add (src*fs + dst*fd), subtract
// (src*fs - dst*fd) or reverse_subtract (dst*fd - src*fs); results clamp to
// 0..1.
enum class BlendEquation { add, subtract, reverse_subtract };
void blend_mode(Blend b);
// Explicit factors, the same for colour and alpha; (one, one,
// reverse_subtract) lowers every channel, alpha included, by the source.
void blend_mode_ext(BlendFactor src, BlendFactor dst, BlendEquation eq = BlendEquation::add);
void blend_enable(bool on);  // off: an opaque copy
void color_write(bool r, bool g, bool b, bool a);
// Pixels with alpha <= ref (0..1, so 160 of 255 is 160/255.0) are dropped.
void alpha_test(bool on, double ref = 0);

// ---- surfaces ----------------------------------------------------------------

SurfaceId surface_create(int w, int h);
bool surface_exists(SurfaceId s);  // false after free or context loss
void surface_free(SurfaceId s);
int surface_width(SurfaceId s);
int surface_height(SurfaceId s);
void surface_resize(SurfaceId s, int w, int h);
// Targets nest: reset returns to the previous target.
void surface_set_target(SurfaceId s);
void surface_reset_target();
void draw_surface(SurfaceId s, double x, double y, double xscale = 1, double yscale = 1, Color c = kWhite,
                  double alpha = 1);
void draw_surface_stretched(SurfaceId s, double x, double y, double w, double h, Color c = kWhite, double alpha = 1);
void draw_surface_part(SurfaceId s, double left, double top, double w, double h, double x, double y);
// RGBA pixels of the whole surface, row 0 at the top.
std::vector<uint8_t> surface_pixels(SurfaceId s);
uint32_t surface_pixel(SurfaceId s, int x, int y);  // 0xAARRGGBB
// Box of the pixels whose alpha is above `alpha_limit` (0..1); right and
// bottom are one past the last such pixel. Empty (all zero, returns false)
// when none is.
bool surface_opaque_box(SurfaceId s, double alpha_limit, Rect* out);
// Simulated context loss: every surface stops existing, except the
// application surface, which the engine makes again (cleared).
void lose_surfaces();

// ---- shaders --------------------------------------------------------------

// Shaders by name: the engine's own ("shd_hrz_blur" and its five-fetch
// form for a reach of a few texels "shd_hrz_blur_slight", "shd_blur",
// "shd_inv_alpha", "shd_hose", "shd_desaturate", and the hose strips
// "shd_textured_curve4p" and "shd_textured_curve4pw" with the uniforms
// "v_p1".."v_p4", "f_width", "f_alpha", "f_shift", which draw a buffer whose
// vertex position is (place along the curve, side) and whose texture
// coordinates are its own, see the vertex buffers above) and those the game
// added with shader_add.
ShaderId shader_get(const std::string& name);
// Compiles a shader from GLSL ES 1.00 sources (vertex + fragment). The
// attributes and engine uniforms a program can use are listed at the top of
// engine/draw/shaders.cpp (a_pos, a_param, a_frame, a_color; u_proj, u_tex,
// u_tex_size, u_alpha_ref). Invalid on a compile or link error.
ShaderId shader_compile(const std::string& name, const std::string& vs, const std::string& fs);
// A shader owned by the game: a fragment body on the engine's own prelude
// (v_uv, v_color, v_room, v_param, v_frame, u_tex and finish(colour), which
// applies the alpha test) with the standard vertex stage, or `vertex` as a
// whole vertex shader. Registered under `name` for shader_get until the
// drawing context goes; invalid on a compile or link error.
ShaderId shader_add(const std::string& name, const std::string& fragment_body, const std::string& vertex = "");
void shader_set(ShaderId s);  // stays on for every draw until shader_reset
void shader_reset();
// Handles are looked up once and stay valid for the shader; setting a value
// applies to that shader (whether or not it is set) and persists.
int shader_uniform(ShaderId s, const std::string& name);  // -1 if absent
void shader_uniform_f(int u, double a);
void shader_uniform_f(int u, double a, double b);
void shader_uniform_f(int u, double a, double b, double c, double d);
// Extra texture of a shader; "<name>_size" (vec2) receives its size in
// pixels when the program declares it.
int shader_sampler(ShaderId s, const std::string& name);
void shader_sampler_set(int sampler, SpriteId tex, int frame = 0);
void shader_sampler_set(int sampler, SurfaceId tex);

// ---- text --------------------------------------------------------------

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };
// Fonts are a size: the text module picks faces per character. The same
// name and size give the same font again (until shutdown).
FontId font_load(const std::string& path_or_name, int size);
void font_set(FontId f);
void text_align(HAlign h, VAlign v);
// Draws a text in the current font, colour and alpha. Lines break at '\n';
// the horizontal alignment also places the lines against each other (left:
// every line starts at x; centre: centred on x; right: ending at x).
void draw_text(double x, double y, const std::string& utf8, double xscale = 1, double yscale = 1, double angle = 0);
// Size in room units that draw_text gives the text at scale 1 in the current
// font (0 x 0 for a text without ink).
Vec2 text_size(const std::string& utf8);
// Renders shaped text (HarfBuzz: right-to-left, joining, clusters, fallback
// fonts per character) into a new sprite: white glyphs on transparent ground.
// Wrapped at `wrap_width` pixels (0: no wrap); line breaks follow the script
// (between characters for Chinese, dictionary-free Thai breaks at cluster
// boundaries when no space is found).
SpriteId text_to_sprite(const std::string& utf8, int size, int wrap_width = 0);
// Like text_to_sprite, shrunk until it fits the box (w, h).
SpriteId text_to_sprite_fit(const std::string& utf8, int size, int w, int h);

// ---- read-back -------------------------------------------------------------

// RGBA pixels of the last presented window frame, row 0 at the top.
std::vector<uint8_t> window_pixels();
bool save_png(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);

// The frame loop's drawing steps are the runner's: engine/frame_loop.h.

// ---- scoped drawing state -------------------------------------------------

// Saves the drawing state an object may change while it draws (shader,
// colour, alpha, blending) and puts it back when the scope ends, so no object
// leaves state behind for the next one.
class DrawStateGuard {
 public:
  DrawStateGuard();
  ~DrawStateGuard();
  DrawStateGuard(const DrawStateGuard&) = delete;
  DrawStateGuard& operator=(const DrawStateGuard&) = delete;

 private:
  uint32_t shader_ = 0;
  Color color_;
  double alpha_ = 1;
  bool blend_on_ = true;
  uint32_t blend_[6] = {};
};

}  // namespace eng::gfx
