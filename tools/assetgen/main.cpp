// assetgen --manifest <assets folder> --out <folder> [--packs-out DIR] [--espeak PROGRAM] [--force] [-j N]
#include "assetgen.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Returns 2, so a bad command line can be told apart from a failed run, which makes main return 1.
int usage() {
  std::cerr << "usage: assetgen --manifest <assets folder> --out <folder> [--packs-out <folder>] [--espeak <program>] [--force] [-j N]\n"
               "  Generates the placeholder pictures, sounds, voice lines and skeletons\n"
               "  named by <assets folder>/manifest/*.json. Outputs whose manifest entry\n"
               "  did not change are kept. --packs-out also writes the voice lines of\n"
               "  every listed language as <folder>/<code>/<name>.ogg. Voice lines are\n"
               "  spoken by espeak-ng (--espeak names the program; default: on PATH).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  assetgen::Options opt;
  for (int i = 1; i < argc; ++i) {
    // Advances i past the value it returns, so the loop does not read that value as an option.
    // Returns null when the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* a = argv[i];
    const char* v = nullptr;
    // An option without its value fails the second half of its test, matches none of the later
    // branches and ends in usage().
    if (!std::strcmp(a, "--manifest") && (v = value())) opt.manifest = v;
    else if (!std::strcmp(a, "--out") && (v = value())) opt.out = v;
    else if (!std::strcmp(a, "--packs-out") && (v = value())) opt.packs_out = v;
    else if (!std::strcmp(a, "--espeak") && (v = value())) opt.speech = v;
    else if (!std::strcmp(a, "-j") && (v = value())) opt.threads = std::atoi(v);
    else if (!std::strcmp(a, "--force")) opt.force = true;
    else return usage();
  }
  if (opt.manifest.empty() || opt.out.empty()) return usage();
  auto start = std::chrono::steady_clock::now();
  try {
    assetgen::RunReport r = assetgen::run(opt);
    for (const auto& e : r.errors) std::cerr << "assetgen: error: " << e << "\n";
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %d written, %d up to date, %zu failed (%.2f s)\n", r.written, r.skipped,
                r.errors.size(), secs);
    // Failures collected in the report do not stop the summary, but one is enough to make the exit
    // code 1.
    return r.errors.empty() ? 0 : 1;
  } catch (const assetgen::ManifestError& e) {
    std::cerr << "assetgen: manifest error: " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "assetgen: " << e.what() << "\n";
  }
  return 1;
}
