// The hoses of the fuel nozzle and the foam gun: one textured strip each,
// bent by a shader along a curve from the tool (p1) to a fixed point above
// the screen (p4), sagging toward p2 and p3.
//
// The strip is built once (a static triangle-strip buffer of 2 x columns
// vertices); a frame only sets the curve's uniforms and submits it.
#pragma once

#include <array>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"

namespace game {

// ---- the strip -----------------------------------------------------------------

// Place along the hose of the first column: just after p1, not on it.
inline constexpr double kStripFirstT = 0.00048828125;
inline constexpr int kHoseColumns = 40;
inline constexpr double kHoseWidth = 20;

// The strip's vertex table: for column i = 0 .. columns - 1, with
// t_i = i / (columns - 1) (t_0 = kStripFirstT) and u_i running from the left
// to the right edge of `uv` (a frame's rectangle on its page), first
// (t_i, 0) with (u_i, bottom edge), then (t_i, 1) with (u_i, top edge).
std::vector<eng::gfx::Vertex> strip_vertices(int columns, const eng::Rect& uv);

// The strip state of the instance that builds it: its picture, the shader's
// uniform handles, the vertex format and the frozen buffer.
struct TexturedCurve {
  eng::SpriteId tc4p_texture_index;  // drawn with frame 0
  eng::ShaderId shader;
  int tc4p_ip1 = -1, tc4p_ip2 = -1, tc4p_ip3 = -1, tc4p_ip4 = -1;  // "v_p1".."v_p4"
  int tc4p_w = -1, tc4p_a = -1, tc4p_s = -1;                       // "f_width", "f_alpha", "f_shift"
  eng::gfx::VertexFormat tc4p_v_format;
  eng::VertexBufferId tc4p_v_buf;
  int tc4p_segCount = 0;  // the column count (kept by the 4pw strip)

  TexturedCurve() = default;
  TexturedCurve(const TexturedCurve&) = delete;
  TexturedCurve& operator=(const TexturedCurve&) = delete;
  // An instance discarded with its room gets no destroy event: the buffer
  // goes with the state whatever ends it.
  ~TexturedCurve() { textured_curve_delete4p(); }

  bool built() const { return eng::gfx::vbuffer_exists(tc4p_v_buf); }

  // Build the strip of `columns` columns from frame 0 of `sprite` and fetch
  // the uniform handles of shd_textured_curve4p / shd_textured_curve4pw.
  void textured_curve_init4p(int columns, eng::SpriteId sprite);
  void textured_curve_init4pw(int columns, eng::SpriteId sprite);
  // Draw the strip with the builder's alpha through the four points, then
  // back to the default shader.
  void draw_textured_curve4p(double alpha, double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4, double width, double shift) const;
  void draw_textured_curve4pw(double alpha, double x1, double y1, double x2, double y2, double x3, double y3,
                              double x4, double y4, double width, double shift) const;
  // Frees the buffer (both strips); nothing when none was built.
  void textured_curve_delete4p();

 private:
  void init(const char* shader_name, int columns, eng::SpriteId sprite);
  void draw(double alpha, double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
            double width, double shift) const;
};

// ---- the hose objects -----------------------------------------------------------

// The four control points of a hose, p1 .. p4.
using HosePoints = std::array<eng::Vec2, 4>;

// The fuel hose's points for a nozzle at (nx, ny).
HosePoints fuel_hose_points(double nx, double ny);
// The foam-gun hose's points for a gun at (gx, gy); the sag line follows the
// gun's height within the view (room units throughout).
HosePoints wash_hose_points(double gx, double gy);

// A hose of either tool. Created by its tool at the tool's creation (the
// creator sets `target` right away); it builds its strip at once, takes its
// control points every end step (after the tool has moved and been kept in
// place) and is freed with its room unless the room is held for the pause.
class hose_base : public eng::Instance {
 public:
  eng::Ref<eng::Instance> target;  // the tool
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // p2, p3, p4 ((x, y) is p1)
  int cr_init = 0;  // 1 once the strip was built
  TexturedCurve strip;

  HosePoints points() const { return {{{x, y}, {x1, y1}, {x2, y2}, {x3, y3}}}; }

  void on_draw() override {}  // the picture is only the strip's texture
  void on_end_step() override;
  void on_room_end() override;
  void on_destroy() override;

 protected:
  virtual HosePoints points_for(double tx, double ty) const = 0;
  virtual void on_target_moved(const eng::Instance& /*tool*/) {}
  void take_points(const HosePoints& p);
};

// The fuel nozzle's hose: drawn by itself at the end of drawing, just behind
// the nozzle (its depth + 0.1).
class obj_hose : public hose_base {
 public:
  static constexpr double fix_x = 46, fix_y = -107;
  void on_create() override;
  void on_draw_end() override;

 protected:
  HosePoints points_for(double tx, double ty) const override { return fuel_hose_points(tx, ty); }
  void on_target_moved(const eng::Instance& tool) override { depth = tool.depth + 0.1; }
};

// The foam gun's hose: invisible itself; the gun draws it (draw_strip) at
// its own end of drawing, under the gun.
class obj_hose_wash : public hose_base {
 public:
  void on_create() override;
  void draw_strip() const;

 protected:
  HosePoints points_for(double tx, double ty) const override { return wash_hose_points(tx, ty); }
};

}  // namespace game
