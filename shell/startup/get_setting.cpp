#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/texts/loc_table.h"
#include "shell/startup/settings.h"

namespace game {

namespace {

using eng::storage::Map;

Map make_setting_defaults() {
  Map m = Map::object();
  m["na"] = 0;  // progress of chapter "na"
  m["rate"] = 0;
  m["last_na"] = 0;
  m["music"] = 1;
  m["sound"] = 1;
  m["lang"] = "XX";
  m["run"] = 0;
  for (const char* k : {"tutor_puzzle", "tutor_map_puzzle", "tutor_dino_puzzle", "tutor_gas", "tutor_action",
                        "tutor_action_click", "tutor_wash", "tutor_cleaning_finds", "tutor_dino_revive",
                        "tutor_stones_break"})
    m[k] = 0;
  return m;
}

Map make_metrica_defaults() {
  Map m = Map::object();
  for (const char* k : {"first_enter_pc", "first_enter_lang", "first_press_lang", "first_success_lang",
                        "first_enter_menu", "first_action_menu", "first_spent_menu", "first_no_inet", "first_auto"})
    m[k] = 0;
  return m;
}

// The meaningful range of every number the settings files hold; a stored
// number outside it (a flipped bit, an edited file) is brought into it on
// read, and whole-number keys lose any fraction.
struct Range {
  const char* key;
  double lo, hi;
};
constexpr double kMaxRuns = 1e9;  // far from int overflow when counted up
constexpr Range kSettingRanges[] = {
    {"na", 0, 10},       {"rate", 0, 1}, {"last_na", 0, 10}, {"music", 0, 1}, {"sound", 0, 1},
    {"run", 0, kMaxRuns},
};

void clamp_numbers(Map& m, std::string_view file) {
  if (file == kVerFile) return;  // "ver" is read as text
  for (auto& [key, value] : m.items()) {
    if (!value.is_number()) continue;
    double lo = 0, hi = 1;  // the flags: tutorial and first-time flags
    if (file == kSettingFile) {
      auto r = std::find_if(std::begin(kSettingRanges), std::end(kSettingRanges),
                            [&](const Range& x) { return key == x.key; });
      if (r != std::end(kSettingRanges)) lo = r->lo, hi = r->hi;
      else if (key.rfind("tutor_", 0) != 0) continue;  // not ours: left as it is
    }
    const double v = value.get<double>();
    const double c = std::clamp(std::trunc(v), lo, hi);
    if (c != v || !value.is_number_integer()) value = static_cast<int64_t>(c);
  }
}

// A file that loads is used (with its numbers clamped). A file that exists
// but does not load is moved aside, never overwritten, and named in the
// debug and crash logs; the defaults take its place.
Map load_or(const char* file, const Map& fresh) {
  auto r = eng::storage::map_read(file);
  if (r.map) {
    clamp_numbers(*r.map, file);
    return *r.map;
  }
  if (!r.missing) {
    const std::string kept = eng::storage::set_aside(file);
    dlog(std::string(file) + " unreadable (" + r.problem + "), " +
         (kept.empty() ? std::string("could not be moved aside") : "kept as " + kept) + "; starting from defaults");
  }
  return fresh;
}

std::string digits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace

const Map& setting_defaults() {
  static const Map m = make_setting_defaults();
  return m;
}

const Map& metrica_defaults() {
  static const Map m = make_metrica_defaults();
  return m;
}

double setting_num(const std::string& key) {
  const Map& s = g().setting;
  if (s.is_object()) {
    auto it = s.find(key);
    if (it != s.end() && it->is_number()) return it->get<double>();
  }
  auto d = setting_defaults().find(key);
  return d != setting_defaults().end() && d->is_number() ? d->get<double>() : 0;
}

std::string setting_text(const std::string& key) {
  const Map& s = g().setting;
  if (s.is_object()) {
    auto it = s.find(key);
    if (it != s.end() && it->is_string()) return it->get<std::string>();
  }
  auto d = setting_defaults().find(key);
  return d != setting_defaults().end() && d->is_string() ? d->get<std::string>() : "";
}

std::string safe_lang_code(const std::string& code) { return loc_lang_index(code) >= 0 ? code : "XX"; }

bool metrica_flag(const std::string& key) {
  const Map& m = g().metrica;
  if (!m.is_object()) return false;
  auto it = m.find(key);
  return it != m.end() && it->is_number() && it->get<double>() != 0;
}

void set_metrica_flag(const std::string& key) { set_metrica_flags({key.c_str()}); }

void set_metrica_flags(std::initializer_list<const char*> keys) {
  Map& m = g().metrica;
  bool changed = false;
  for (const char* key : keys) {
    if (metrica_flag(key)) continue;
    if (!m.is_object()) m = Map::object();
    m[key] = 1;
    changed = true;
  }
  if (changed) eng::storage::map_save(kMetricaFile, m);
}

std::string install_type_for(const Map& stored_ver) {
  // Compared as texts, character by character: "0034" > "0033" (reinst),
  // but not > "009" or "010", and > "00100". That is how the shipped builds
  // decided it, so it stays.
  return digits(kVersion) > digits(text_form(stored_ver)) ? "reinst" : "inst";
}

void get_setting() {
  Globals& s = g();

  // Saves a kill interrupted leave their temporaries behind; none is ever
  // read, so they go.
  eng::storage::remove_stale_temporaries();

  // A file that is missing or cannot be read starts over from the defaults.
  // A file that loads is used as it is, its numbers clamped: a key it lacks
  // reads as its default where it is read, but is not added here.
  s.setting = load_or(kSettingFile, setting_defaults());
  s.metrica = load_or(kMetricaFile, metrica_defaults());

  s.auto_lang = 0;
  s.music = static_cast<int>(setting_num("music"));
  s.sound = static_cast<int>(setting_num("sound"));
  s.current_mod = safe_lang_code(setting_text("lang"));

  s.run_count = static_cast<int>(setting_num("run")) + 1;
  s.setting["run"] = s.run_count;

  s.instal_type = "inst";
  Map ver = load_or(kVerFile, Map());
  if (!ver.is_object()) {
    // First run of any build on this device: remember which build it was.
    ver = Map::object();
    ver["ver"] = kVersion;
    eng::storage::map_save(kVerFile, ver);
  }
  try {
    auto it = ver.find("ver");
    s.instal_type = install_type_for(it == ver.end() ? Map() : *it);
  } catch (const std::exception&) {
    sd("metrica_status = " + s.instal_type);
  }

  s.coming_soon = 0;

  // Saved at every start, so the raised run count is stored before the logo.
  save_setting();
  eng::storage::map_save(kMetricaFile, s.metrica);
}

}  // namespace game
