// Platform queries and services: operating system, languages, display,
// network state, URLs, quitting, random numbers, the debug log and the
// analytics sink. Test runs override the queries through the runner's flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::platform {

enum class Os { windows, android, ios, linux_os };

struct Settings {
  std::string os;           // "" = detect; "windows", "android", "ios", "linux"
  std::string system_lang;  // "" = detect from the preferred locales
  std::string net = "on";   // "on" | "off"
  uint64_t seed = 0;        // 0 = from the clock
  bool headless = false;
  double dpi = 0;           // 0 = ask SDL
  double dpi_y = 0;         // 0 = as dpi (vertical density, when it differs)
};
// Also sets the network state and seeds the random generator (seed 0: from
// the clock).
void configure(const Settings& s);
const Settings& settings();

Os os_type();
std::string os_name();
std::string system_language();  // two-letter lowercase code, e.g. "en"
double display_dpi();            // 160 when the display does not say
// Horizontal and vertical density (dots per inch); 160 when the display does
// not say. Density-independent boxes use them: 320 dp across is
// 320 * display_dpi_x() / 160 pixels.
double display_dpi_x();
double display_dpi_y();
// True on the frame the OS sent the app to the background.
bool app_paused_by_os();
void set_app_paused_by_os(bool p);  // fed by SDL events / tests
bool network_available();
void set_network_available(bool on);

// Opens a web or store page. Headless runs only record it.
void open_url(const std::string& url);
const std::vector<std::string>& opened_urls();
void clear_opened_urls();

// Ends the run after this frame; the runner exits with `exit_code`.
void request_quit(int exit_code = 0);
int quit_exit_code();
bool quit_requested();
void clear_quit();

// ---- random numbers (seeded; same seed, same sequence) -----------------------
void seed(uint64_t s);
double random(double n);                 // [0, n)
double random_range(double a, double b); // [a, b)
int irandom(int n);                      // 0..n inclusive
int irandom_range(int a, int b);         // a..b inclusive

// ---- debug log -------------------------------------------------------------------
// One debug line to "debug.log" in the save directory; also to stderr while
// the echo is on (the runner's --verbose; off by default).
void log_line(const std::string& line);
// A warning or an error: to "debug.log" and always to stderr.
void warn_line(const std::string& line);
void set_log_echo(bool to_stderr);
const std::vector<std::string>& recent_log();  // last 200 lines, for tests
void clear_recent_log();

// ---- analytics sink ----------------------------------------------------------
// Appends one JSON line to "analytics.jsonl" in the save directory.
void analytics_write(const nlohmann::json& event);

}  // namespace eng::platform
