// Re-placing a control for the visible area, which is widened or heightened
// around the 1024 x 575 reference area.
#pragma once

#include "engine/core.h"

namespace game {

// Puts `self` back at its placed position (xstart, ystart) shifted with the
// nearest side of the visible area: a control in the left third of the
// reference area follows the view's left edge, one in the right third its
// right edge, one in the middle stays where it is; the same up and down.
// `kind` 0 is the only placement the game uses.
void align_ui(eng::Instance& self, int kind);

}  // namespace game
