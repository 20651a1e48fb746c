// The soft rectangular cut-out the stage tiles are drawn through: full
// inside the rectangle v_rect (room units: left, top, right, bottom) deeper
// than f_border, fading to nothing at its edges. The menu owns and compiles
// it ("shd_rectCutOutSmooth").
#pragma once

#include "engine/types.h"

namespace game {
eng::ShaderId cut_out_shader();
}
