// Randomness of the particle module: the engine's seeded generator, so a
// seeded run reproduces every effect.
#include "engine/platform.h"
#include "internal.h"

namespace eng::fx::detail {

double random01() { return platform::random(1.0); }

int random_int(int a, int b) { return a == b ? a : platform::irandom_range(a, b); }

}  // namespace eng::fx::detail
