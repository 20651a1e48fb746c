#include <cctype>

#include "shell/core/globals.h"
#include "shell/kit/kit.h"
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

Map load_or(const char* file, const Map& fresh) {
  auto m = eng::storage::map_load(file);
  if (m && m->is_object()) return *m;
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

std::string safe_lang_code(const std::string& code) {
  if (code.size() == 2 && std::islower(static_cast<unsigned char>(code[0])) &&
      std::islower(static_cast<unsigned char>(code[1])) && code[0] <= 'z' && code[1] <= 'z')
    return code;
  return "XX";
}

std::string install_type_for(const Map& stored_ver) {
  // Compared as texts, character by character: "0034" > "0033" (reinst),
  // but not > "009" or "010", and > "00100". That is how the shipped builds
  // decided it, so it stays.
  return digits(kVersion) > digits(text_form(stored_ver)) ? "reinst" : "inst";
}

void get_setting() {
  Globals& s = g();

  // A file that is missing or cannot be read starts over from the defaults.
  // A file that loads is used as it is: a key it lacks reads as its default
  // where it is read, but is not added here.
  s.setting = load_or(kSettingFile, setting_defaults());
  s.metrica = load_or(kMetricaFile, metrica_defaults());

  s.auto_lang = 0;
  s.music = static_cast<int>(setting_num("music"));
  s.sound = static_cast<int>(setting_num("sound"));
  s.current_mod = safe_lang_code(setting_text("lang"));

  s.run_count = static_cast<int>(setting_num("run")) + 1;
  s.setting["run"] = s.run_count;

  s.instal_type = "inst";
  auto ver = eng::storage::map_load(kVerFile);
  if (!ver || !ver->is_object()) {
    // First run of any build on this device: remember which build it was.
    ver = Map::object();
    (*ver)["ver"] = kVersion;
    eng::storage::map_save(kVerFile, *ver);
  }
  try {
    auto it = ver->find("ver");
    s.instal_type = install_type_for(it == ver->end() ? Map() : *it);
  } catch (const std::exception&) {
    sd("metrica_status = " + s.instal_type);
  }

  s.coming_soon = 0;

  // Saved at every start, so the raised run count is stored before the logo.
  eng::storage::map_save(kSettingFile, s.setting);
  eng::storage::map_save(kMetricaFile, s.metrica);
}

}  // namespace game
