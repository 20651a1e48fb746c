/*
 * Draws a hose as a flat textured strip that a shader bends along four control points. The strip
 * is built once, in on_create(), and does not change afterwards; each end step hose_base works out
 * new points from the place of its target, and drawing passes them to the shader as uniforms. The
 * two hoses differ in their points and their shader, and the fuel hose draws in its own draw event
 * while the wash hose waits for a call to draw_strip(). cr_init guards both, so a hose without a
 * strip draws nothing.
 */
#include "vehicle_service/hose.h"

#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"

namespace game {

namespace gfx = eng::gfx;

// ---- the strip -----------------------------------------------------------------

std::vector<gfx::Vertex> strip_vertices(int columns, const eng::Rect& uv) {
  std::vector<gfx::Vertex> out;
  // Each column is a pair of vertices and needs a neighbour to form triangles; a single column
  // would also divide by zero below.
  if (columns < 2) return out;
  out.reserve(size_t(columns) * 2);
  const double step = (uv.right - uv.left) / (columns - 1);
  for (int i = 0; i < columns; ++i) {
    // With 5 columns and u from 0.2 to 0.6 the step is 0.1, so column 2 gets t = 0.5 and u = 0.4.
    // Only the first t is special: kStripFirstT instead of 0.
    const double t = i == 0 ? kStripFirstT : double(i) / (columns - 1);
    const double u = uv.left + step * i;
    gfx::Vertex first, second;
    first.x = t;
    first.y = 0;
    first.u = u;
    first.v = uv.bottom;
    second.x = t;
    second.y = 1;
    second.u = u;
    second.v = uv.top;
    out.push_back(first);
    out.push_back(second);
  }
  return out;
}

void TexturedCurve::init(const char* shader_name, int columns, eng::SpriteId sprite) {
  textured_curve_delete4p();
  tc4p_texture_index = sprite;
  shader = gfx::shader_get(shader_name);
  tc4p_ip1 = gfx::shader_uniform(shader, "v_p1");
  tc4p_ip2 = gfx::shader_uniform(shader, "v_p2");
  tc4p_ip3 = gfx::shader_uniform(shader, "v_p3");
  tc4p_ip4 = gfx::shader_uniform(shader, "v_p4");
  tc4p_w = gfx::shader_uniform(shader, "f_width");
  tc4p_a = gfx::shader_uniform(shader, "f_alpha");
  tc4p_s = gfx::shader_uniform(shader, "f_shift");
  // A 2D position (place along the hose, side) and one texture-coordinate
  // pair on the picture's page; one strip, frozen once built.
  tc4p_v_format = {gfx::Primitive::triangle_strip, gfx::TexCoords::page};
  tc4p_v_buf = gfx::vbuffer_create(strip_vertices(columns, gfx::sprite_uv_rect(sprite, 0)), tc4p_v_format);
}

void TexturedCurve::textured_curve_init4p(int columns, eng::SpriteId sprite) {
  init("shd_textured_curve4p", columns, sprite);
}

void TexturedCurve::textured_curve_init4pw(int columns, eng::SpriteId sprite) {
  init("shd_textured_curve4pw", columns, sprite);
  tc4p_segCount = columns;
}

void TexturedCurve::draw(double alpha, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double width, double shift) const {
  if (!built()) return;
  // The uniforms go to the shader in use, so it is set first; the reset at the end keeps it off
  // later draws.
  gfx::shader_set(shader);
  gfx::shader_uniform_f(tc4p_a, alpha);
  gfx::shader_uniform_f(tc4p_ip1, x1, y1);
  gfx::shader_uniform_f(tc4p_ip2, x2, y2);
  gfx::shader_uniform_f(tc4p_ip3, x3, y3);
  gfx::shader_uniform_f(tc4p_ip4, x4, y4);
  gfx::shader_uniform_f(tc4p_w, width);
  gfx::shader_uniform_f(tc4p_s, shift);
  gfx::vbuffer_draw(tc4p_v_buf, tc4p_texture_index, 0);
  gfx::shader_reset();
}

void TexturedCurve::draw_textured_curve4p(double alpha, double x1, double y1, double x2, double y2, double x3,
                                          double y3, double x4, double y4, double width, double shift) const {
  // The same call as in the 4pw form: the shader was fixed by the init method used, not by the
  // draw method.
  draw(alpha, x1, y1, x2, y2, x3, y3, x4, y4, width, shift);
}

void TexturedCurve::draw_textured_curve4pw(double alpha, double x1, double y1, double x2, double y2, double x3,
                                           double y3, double x4, double y4, double width, double shift) const {
  draw(alpha, x1, y1, x2, y2, x3, y3, x4, y4, width, shift);
}

void TexturedCurve::textured_curve_delete4p() {
  if (tc4p_v_buf) gfx::vbuffer_delete(tc4p_v_buf);
  // The emptied handle makes a second call do nothing. init() also comes through here, so building
  // again does not leak the earlier buffer.
  tc4p_v_buf = {};
}

// ---- control points ---------------------------------------------------------------

HosePoints fuel_hose_points(double nx, double ny) {
  const double px = nx + obj_hose::fix_x, py = ny + obj_hose::fix_y;
  // From the nozzle up and over to a fixed end above the view. With px = 700 and py = 200 the
  // points are (700, 200), (740, 160), (920, 200) and (900, -320).
  return {{{px, py}, {px + 40, py - 40}, {(px + 40 + 900) / 2 + 100, py}, {900, -320}}};
}

HosePoints wash_hose_points(double gx, double gy) {
  const Globals& G = g();
  const double px = gx + 35, py = gy + 80;
  // The sag line: from 0.6 of the view's height down (c = 0) to 40 below its
  // bottom (c = 1), as the gun goes from the view's top to its bottom.
  const double c = lecf(G.view_y, G.view_y_end, py);
  // With the view at 0 and 720 high, c = 0 gives 432, c = 0.5 gives 596 and c = 1 gives 760.
  const double ys = G.view_y + 0.6 * G.game_height + c * (0.4 * G.game_height + 40);
  return {{{px, py}, {px + 160, ys}, {(px + 160 + 980) / 2 + 100, ys}, {980, -120}}};
}

// ---- the hose objects -----------------------------------------------------------

void hose_base::take_points(const HosePoints& p) {
  x = p[0].x;
  y = p[0].y;
  x1 = p[1].x;
  y1 = p[1].y;
  x2 = p[2].x;
  y2 = p[2].y;
  x3 = p[3].x;
  y3 = p[3].y;
}

void hose_base::on_end_step() {
  const eng::Instance* tool = target.get();
  if (!tool) return;
  // Worked out from the tool's place, not the hose's own x, y: take_points() overwrites those with
  // the first control point, and feeding them back would add the offset again each step.
  take_points(points_for(tool->x, tool->y));
  on_target_moved(*tool);
}

void hose_base::on_room_end() {
  // Held under the pause, the hose and its strip wait with the room.
  if (!room_kept_for_pause()) destroy();
}

void hose_base::on_destroy() {
  if (cr_init) strip.textured_curve_delete4p();
  cr_init = 0;
}

namespace {
// A hose picture: the sprite cache's, unless it could not be loaded.
eng::SpriteId hose_picture(const char* path, const char* name) {
  const eng::SpriteId s = loadSprite(path, name);
  return s == gfx::sprite_placeholder() ? eng::SpriteId{} : s;
}
}  // namespace

void obj_hose::on_create() {
  sprite_index = hose_picture("game_gas/hose.png", "spr_hose");
  // The nozzle sets target only after creating the hose, so the first points come from the place
  // of creation.
  take_points(fuel_hose_points(x, y));
  if (!gfx::sprite_exists(sprite_index)) return;  // no picture: no strip
  strip.textured_curve_init4pw(kHoseColumns, sprite_index);
  cr_init = strip.built() ? 1 : 0;
}

void obj_hose::on_draw_end() {
  if (!cr_init) return;
  strip.draw_textured_curve4pw(image_alpha, x, y, x1, y1, x2, y2, x3, y3, kHoseWidth, 0);
}

void obj_hose_wash::on_create() {
  sprite_index = hose_picture("game_wash/hose.png", "spr_hose_wash");
  take_points(wash_hose_points(x, y));
  if (!gfx::sprite_exists(sprite_index)) return;
  strip.textured_curve_init4p(kHoseColumns, sprite_index);
  cr_init = strip.built() ? 1 : 0;
}

void obj_hose_wash::draw_strip() const {
  if (!cr_init) return;
  strip.draw_textured_curve4p(image_alpha, x, y, x1, y1, x2, y2, x3, y3, kHoseWidth, 0);
}

}  // namespace game
