// Crash log: an append-only text file "crash.log" in the save directory.
// Each call adds one line (a trailing newline is added when missing). Safe to
// call from any thread; never throws.
#pragma once

#include <string>

namespace ext {

void crash_log(const std::string& line);

}  // namespace ext
