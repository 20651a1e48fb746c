/*
 * Looks up the shell's texts in a compiled-in table with one row per language and one column per
 * key, searching both lists linearly. An unknown language falls back to the English row, an
 * unknown key to an empty text. The controller's LocTable holds a copy of one row, chosen by
 * g().current_mod, so it has to be rebuilt whenever that language changes.
 */
#include "shell/texts/loc_table.h"

#include <array>

#include "shell/core/globals.h"

namespace game {

namespace {

#include "shell/texts/loc_table.inc"

constexpr int index_of(std::span<const std::string_view> list, std::string_view s) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == s) return static_cast<int>(i);
  }
  return -1;
}

constexpr int kEnglish = index_of(kLangs, "en");
// Checked at compile time because lang_row uses this index as its fallback without a test.
static_assert(kEnglish >= 0, "the table needs English, the default language");

int lang_row(std::string_view code) {
  int i = index_of(kLangs, code);
  return i < 0 ? kEnglish : i;
}

std::vector<std::string> values_for(std::string_view code) {
  const auto& row = kTexts[lang_row(code)];
  return {row.begin(), row.end()};
}

}  // namespace

std::span<const std::string_view> loc_langs() { return kLangs; }
std::span<const std::string_view> loc_keys() { return kKeys; }

int loc_lang_index(std::string_view code) { return index_of(kLangs, code); }

std::string_view loc_lang_for(std::string_view code) { return kLangs[lang_row(code)]; }

std::string_view loc_text(std::string_view code, std::string_view key) {
  int k = index_of(kKeys, key);
  return k < 0 ? std::string_view{} : kTexts[lang_row(code)][k];
}

void kep_scr_loc_text(LocTable& t) {
  t.loc_key.assign(kKeys.begin(), kKeys.end());
  t.loc_val = values_for(g().current_mod);
}

void kep_scr_change_loc(LocTable& t) { t.loc_val = values_for(g().current_mod); }

std::string kep_get_loc_text(const LocTable& t, std::string_view key) {
  // Bounded by both lists, so a value list not yet filled gives an empty text instead of a read
  // past its end.
  for (size_t i = 0; i < t.loc_key.size() && i < t.loc_val.size(); ++i) {
    if (t.loc_key[i] == key) return t.loc_val[i];
  }
  return {};
}

std::string get_lang(std::string_view system_language) {
  std::string code;
  for (char c : system_language) {
    // "pt-BR" stops at the hyphen with "pt"; "DE" has no separator and becomes "de".
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    code += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return loc_lang_index(code) >= 0 ? code : "en";
}

}  // namespace game
