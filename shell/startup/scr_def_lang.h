#pragma once

namespace game {

// English as the game's language: stored in the settings, then on to the
// main menu with the crossfade. Used by the logo room on English devices and
// by the "start_lang" dialog's "start en language" button.
void scr_def_lang();

}  // namespace game
