// The three settings files: "setting.json" (progress, switches, language,
// tutorial flags), "metrica.json" (first-time flags) and "ver.json" (the
// version that first installed the game). Only get_setting reads them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/storage.h"

namespace game {

// The settings state, owned by start-up and settings (part of g()); set by
// get_setting.
struct SettingsState {
  eng::storage::Map setting;  // "setting.json"
  eng::storage::Map metrica;  // "metrica.json"
  int auto_lang = 0;
  int music = 1;
  int sound = 1;
  std::string current_mod = "XX";  // language code
  int run_count = 0;
  std::string instal_type = "inst";
};

inline constexpr const char* kSettingFile = "setting.json";
inline constexpr const char* kMetricaFile = "metrica.json";
inline constexpr const char* kVerFile = "ver.json";

// A fresh settings map: its 17 keys with their defaults, in file order.
const eng::storage::Map& setting_defaults();
// A fresh first-time flags map: its nine flags at 0, in file order.
const eng::storage::Map& metrica_defaults();

// The one door for writing the settings map: save_setting sets the given
// keys (none: saves the map as it stands) and saves "setting.json" at once;
// false, and a debug line, when it was not written. First-time flags go
// through set_metrica_flag below.
bool save_setting(std::initializer_list<std::pair<const char*, eng::storage::Map>> changes = {});

// A key of the settings map as the game reads it: a key the loaded file
// lacks (or holds with the wrong kind of value) reads as its default; keys
// without a default read as 0 or "".
double setting_num(const std::string& key);
std::string setting_text(const std::string& key);

// A language code fit to be part of a file path: one of the 19 codes of the
// text table, or "XX". Anything else reads as "XX".
std::string safe_lang_code(const std::string& code);

// First-time flags of "metrica.json": whether one is set, and setting one
// (saving the file) when it is not set yet; several flags of one occasion
// go in together, with one write of the file.
bool metrica_flag(const std::string& key);
void set_metrica_flag(const std::string& key);
void set_metrica_flags(std::initializer_list<const char*> keys);

// The install type for a stored "ver" value: "reinst" when the digits of this
// build's version, as text, are greater than the digits of the stored
// value's text form, else "inst". Throws when the value has no text form.
std::string install_type_for(const eng::storage::Map& stored_ver);

// Start-up: the shared state, then get_setting.
void startupset();
// Loads (or creates) the three files and sets the globals that come from
// them; saves "setting.json" (with the raised run count) and "metrica.json".
void get_setting();

}  // namespace game
