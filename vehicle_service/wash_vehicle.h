// The car wash's vehicle (obj_wash_ts) and what hangs on it: the silhouette
// taken from its own skeleton, the fine and coarse coverage grids sampled
// inside it, the dirt and soap-film layers painted in its shape and drawn up
// to their cut lines, the liquid foam particles, the drive-off that ends the
// stage with the round-end wipe; the invisible spray cone that marks the fine
// grid where the foam gun sprays (obj_g2_foamTriangle), and the sparkles of
// the clean vehicle (obj_star_wash).
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"

namespace game {

// A point of a coverage grid: state 0 not foamed, 1 foamed.
struct GridPoint {
  double x = 0, y = 0;
  int state = 0;
};

// Spacing of the fine grid (foam) and the coarse grid (dirt stamps, sparkles).
inline constexpr double kFineGrid = 24;
inline constexpr double kCoarseGrid = 80;

// The coverage grid of spacing s on what `wearer` wears: with L, T, R, B its
// collision box, the candidates (L + s i, T + s j) for i < round((R - L) / s)
// and j < round((B - T) / s), column by column, each kept (in state 0) when it
// lies on the precise mask.
std::vector<GridPoint> coverage_grid(const eng::Instance& wearer, double s);

// A picture the vehicle made itself (a layer, the silhouette): deleted with
// its owner, whatever ends it.
class OwnedSprite {
 public:
  OwnedSprite() = default;
  OwnedSprite(const OwnedSprite&) = delete;
  OwnedSprite& operator=(const OwnedSprite&) = delete;
  ~OwnedSprite() { reset(); }
  void reset(eng::SpriteId s = {});
  eng::SpriteId get() const { return id_; }

 private:
  eng::SpriteId id_{};
};

class obj_wash_ts : public eng::Instance {
 public:
  static constexpr int kDepth = -10;
  static constexpr double kContourBottom = 495;
  static constexpr int kSilhouetteSide = 1024;
  static constexpr int kLayerWidth = 1024, kLayerHeight = 575;
  // The silhouette keeps the pixels drawn at alpha 160 (of 255) or more.
  static constexpr double kSilhouetteAlpha = 159.5 / 255.0;
  static constexpr int kMaskTolerance = 20;
  static constexpr double kDirtAlpha = 0.7, kSoapAlpha = 0.6, kCutBorder = 20;
  static constexpr int kFoamEvent = 0;  // user event: foam at (xxx, yyy)
  static constexpr int kFoamSpread = 13;
  // Without its skeleton the drive-off has no animation end: it ends after this.
  static constexpr int kDriveOffFrames = 150;
  static constexpr int kDriveOffAlarm = 0;
  static inline const char* const kHiddenSlots[] = {"cargo_1", "cargo_2", "cargo_3", "circle_big", "circle_big2"};

  std::string transport;
  std::vector<GridPoint> llist;      // fine grid
  std::vector<GridPoint> llist_big;  // coarse grid
  OwnedSprite dirt, soap;
  double dirt_x = 1024;   // the dirt shows left of it
  double soap_xa = 1024;  // the soap film shows right of it
  double pos = 1024;      // the brush gantry's farthest x in its pass
  double xxx = 0, yyy = 0;
  int flags1 = 0;  // kind of the liquid particles: plain liquid
  int driving = 0;
  int reported_missing = 0;  // the missing skeleton's debug line was written
  eng::SpriteId spr_spray;
  eng::Rect layer_box;  // the silhouette's box in room units: all the layers show

  static obj_wash_ts* find() { return eng::instance_first<obj_wash_ts>(); }
  // Starts the drive-off ("action").
  void drive_off();
  // Share of the fine grid foamed (a vehicle without fine points counts as
  // fully foamed).
  double foamed_share() const;

  void on_create() override;
  void on_user(int n) override;
  void on_alarm(int n) override;
  void on_draw() override;
  void on_animation_end(const std::string& animation) override;
  void on_room_end() override;
  void on_destroy() override;

 private:
  void hide_slots();
  void build_layers(eng::SpriteId silhouette);
  void end_stage();
};

// Marks the points of `points` that lie on `caller`'s precise mask: a point
// in state 0 there becomes 1 (with mode 1 also help_destr 1 and the vehicle's
// foam at that point); returns how many were already in state 1 when visited.
int prog_set(obj_wash_ts& vehicle, std::vector<GridPoint>& points, const eng::Instance& caller, int mode);

// The invisible spray cone in front of the foam gun: its picture is only a
// mask that marks the fine grid.
class obj_g2_foamTriangle : public eng::Instance {
 public:
  static constexpr int kDepth = -101;
  static constexpr double kAngle = 345;
  static constexpr double kDx = -100, kDy = -20;
  static constexpr double kFoamEnd = 0.84, kFoamForce = 0.98;

  double last_x = 0, last_y = 0;

  void on_create() override;
  void on_end_step() override;
  void on_draw() override {}
};

// A sparkle on the clean vehicle: waits, grows in, fades out.
class obj_star_wash : public eng::Instance {
 public:
  static constexpr int kDepth = -11;
  int bbol = 0;  // 1 once its delay has run
  int bol = 0;   // 0 growing, 1 fading

  void on_create() override;
  void on_alarm(int n) override;
  void on_step() override;
};

}  // namespace game
