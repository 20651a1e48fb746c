// The localized text table: the few words the shell writes on screen (its
// dialog texts and buttons), one text per key for each of 19 languages.
//
// The data lives in loc_table.tsv; loc_table.inc is generated from it by
// tools/texts/gen_loc_table.py and compiled in.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// ---- the fixed table ------------------------------------------------------

// The 19 language codes, in table order: "ru", "en", "ar", ... "zh".
std::span<const std::string_view> loc_langs();
// Every key of the table, in its fixed order.
std::span<const std::string_view> loc_keys();
// Position of `code` among loc_langs(), or -1 for any other value ("XX"
// included). Exact, case-sensitive match.
int loc_lang_index(std::string_view code);
// The language whose texts `code` gets: `code` itself when it is one of the
// 19, otherwise "en".
std::string_view loc_lang_for(std::string_view code);
// The text of `key` in the language `code` gets (English for any unknown
// code); "" for a key that is not in the table.
std::string_view loc_text(std::string_view code, std::string_view key);

// ---- the game controller's lists ---------------------------------------------

// Owned by game_control: the key list and the value list of the current
// language, value i belonging to key i.
struct LocTable {
  std::vector<std::string> loc_key;
  std::vector<std::string> loc_val;
};

// Builds both lists, the values for the language g().current_mod holds.
void kep_scr_loc_text(LocTable& t);
// Rebuilds the value list for the language g().current_mod now holds; the
// key list stays as it is.
void kep_scr_change_loc(LocTable& t);
// The text at the key's position in the value list; "" for an unknown key.
std::string kep_get_loc_text(const LocTable& t, std::string_view key);

// ---- system language ------------------------------------------------------------

// The game's language code for a system language tag ("pt-BR", "zh_Hans_CN",
// "DE"): its primary subtag, lower-cased, when that is one of the 19 codes,
// otherwise "en". The old Indonesian tag "in" is not mapped here (the
// language menu replaces it by "id" itself), so it gives "en".
std::string get_lang(std::string_view system_language);

}  // namespace game
