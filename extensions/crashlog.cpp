/*
 * Appends to the log by opening, writing and closing the file within each call, under one static
 * lock, so lines from different threads don't mix and no handle stays open.
 */
#include "extensions/crashlog.h"

#include <cstdio>
#include <mutex>

#include "engine/storage.h"

namespace ext {

void crash_log(const std::string& line) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  try {
    const std::string path = eng::storage::save_path("crash.log").string();
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    std::fwrite(line.data(), 1, line.size(), f);
    if (line.empty() || line.back() != '\n') std::fputc('\n', f);
    std::fflush(f);
    std::fclose(f);
  } catch (...) {
    // Nowhere left to report to.
  }
}

}  // namespace ext
