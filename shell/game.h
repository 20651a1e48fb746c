// The game's entry point for the runner: defines every room and starts in
// the logo room.
#pragma once

namespace game {
void install();
}
