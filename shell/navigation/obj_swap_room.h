#pragma once

#include "engine/core.h"

namespace game {

// The room-change transition. Made by room_goto_ext in the old room, it lives
// on in the new one and presents every frame itself (application surface
// drawing switched off) until the new room has fully come in: a crossfade
// over the snapshot of the old screen (type 0, 10 frames) or a slide from the
// right through the horizontal blur (type 1, 25 frames).
class obj_swap_room : public eng::Instance {
 public:
  obj_swap_room();

  void on_create() override;
  void on_user(int n) override;  // 0: start (snapshot), 1: finish
  void on_room_start() override;
  void on_end_step() override;
  void on_draw() override {}
  void on_post_draw() override;
  void on_destroy() override;

  double pos = 0;        // progress 0..1
  int type = 0;          // 0 crossfade, 1 slide
  double anim_sped = 0.1;

 private:
  struct Slide {
    double offset = 0;  // how far the pictures have moved left, window pixels
    double blur = 0;    // the blur's strength, texels
    bool blurred = false;
  };
  Slide slide_now(double dw) const;
  int blur_texels() const;
  void present_old_room();
  void stop_presenting();
  eng::SurfaceId narrow_surface(double blur, double dw, double dh);
  void free_narrow();

  eng::ShaderId shader_{};
  int u_blur_lvl_ = -1;
  int u_pixel_size_ = -1;
  eng::ShaderId slight_{};  // the blur's five-fetch form, for a slight blur
  int u_slight_blur_lvl_ = -1;
  int u_slight_pixel_size_ = -1;
  bool entered_ = false;  // the new room has started
  bool finished_ = false;
  bool presenting_ = false;  // counted among the transitions presenting
  eng::SurfaceId narrow_[3];  // the blur's narrower pictures (1/2, 1/4, 1/8)
};

}  // namespace game
