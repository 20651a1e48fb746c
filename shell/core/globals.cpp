/*
 * Holds the one state object, built on first use; a reset assigns over it, so references stay
 * valid.
 */
#include "shell/core/globals.h"

namespace game {

namespace {
Globals& storage() {
  static Globals globals;
  return globals;
}
}  // namespace

Globals& g() { return storage(); }
void reset_globals() { storage() = Globals{}; }

}  // namespace game
