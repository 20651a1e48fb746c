// Toast: a short text shown for about two seconds over the game, centred near
// the bottom of the window in a rounded dark box (GUI layer). A new toast
// replaces the one showing.
#pragma once

#include <string>

namespace ext {

void toast(const std::string& text);
// The text on screen now, "" when none (tests).
std::string toast_text();
// Removes a showing toast at once.
void toast_clear();

inline constexpr int kToastFrames = 120;

}  // namespace ext
