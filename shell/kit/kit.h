// The shared kit: small scripts every part of the game calls.
// (`instance_create` is the engine's eng::instance_create<T>.)
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace game {

// ---- text form of values -------------------------------------------------------
// Whole numbers without a fraction ("3"), others in their shortest form
// ("0.25"); texts as they are.
std::string text_form(double v);
inline std::string text_form(const std::string& v) { return v; }
inline std::string text_form(const char* v) { return v ? v : ""; }
// A stored value: a text as it is, a number as above, nothing ("") for a
// missing (null) value. Throws std::invalid_argument for anything else.
std::string text_form(const nlohmann::json& v);
std::string text_form(const nlohmann::ordered_json& v);
template <class T>
  requires std::is_arithmetic_v<T>
std::string text_form(T v) {
  return text_form(static_cast<double>(v));
}

// ---- debug output -------------------------------------------------------------------
// One line to the debug output.
void sd(const std::string& line);
template <class T>
void sd(const T& v) {
  sd(text_form(v));
}

// One debug line and one crash-log entry per value, in the order given.
void dlog_line(const std::string& line);
template <class... T>
void dlog(const T&... values) {
  (dlog_line(text_form(values)), ...);
}

// ---- numbers ----------------------------------------------------------------------------
// 0 when v < a, 1 when v > b, otherwise (v - a) / (b - a). Callers pass a < b.
double lecf(double a, double b, double v);
// The value between the two elements around a fractional position (clamped
// to the array's ends; 0 for an empty array).
double array_lval(const std::vector<double>& values, double pos);
// Eased progress: 0 at p = 0, 1 at p = 1 (p is clamped to 0..1).
// Curves: 0 linear, 1 ease in, 2 ease in and out, 3 ease out.
double get_pos_easing_anim(int curve, double p);

// ---- random choices -------------------------------------------------------------------------
// Shuffles the values in place, every order equally likely (from the seeded
// random numbers, so a seeded run shuffles the same way).
void shuffle(std::vector<int>& values);
// "<prefix><k>" for a random whole number k from 1 to n, each equally likely:
// one of the numbered takes of a voice line ("ph_continue_" and 4 give
// "ph_continue_1" to "ph_continue_4").
std::string one_of(const std::string& prefix, int n);

// ---- pictures ---------------------------------------------------------------------------
// A new sprite of the drawn area of the screen as last drawn, without the
// letterbox bars (invalid before the first frame).
eng::SpriteId screen_to_sprite();
// The scale at which the sprite's picture fits a w x h box, keeping its
// proportions (1 for a sprite without size).
double sprite_scale_box(double w, double h, eng::SpriteId sprite);

// ---- text --------------------------------------------------------------------------------
// The game's named fonts: `font0` (the developer tools' labels and overlay)
// and `fnt_default` (the parental gate's task).
eng::FontId font0();
eng::FontId fnt_default();
// The scale at which the text, drawn in the current font, fits a w x h box,
// keeping its proportions (1 for a text without ink).
double text_scale_box(double w, double h, const std::string& text);
// Outlined text: "#" is a line break. The text is drawn in `outline` at the
// four diagonal offsets of one unit, then in `color` at (x, y), each copy at
// `scale` on both axes and turned by `angle`, with the current font and
// alignment (lines aligned as the horizontal alignment says). The drawing
// colour stays `color`.
void draw_text_outline_t(double x, double y, const std::string& text, eng::Color color, eng::Color outline,
                         double scale, double angle);

// ---- settings -----------------------------------------------------------------------------
// Writes the sound and music switches and the language code into the
// settings map ("sound", "music", "lang") and saves it as "setting.json",
// with whatever else the caller changed in the map just before.
void set_setting();

// ---- project files (layout editor) --------------------------------------------------------
// The folder of the project sources: the build's source folder in developer
// builds, else $GAME_SOURCE_DIR, else "".
std::string get_project_dir();
// Whole-file text access; reading a missing file gives "", writing reports
// success.
std::string file_read_text(const std::string& path);
bool file_write_text(const std::string& path, const std::string& text);
// Lines without their line ends ("\n" or "\r\n"); a final line end adds no
// empty line.
std::vector<std::string> text_read_lines(const std::string& text);
// The lines joined, each followed by "\n".
std::string text_write_lines(const std::vector<std::string>& lines);

}  // namespace game
