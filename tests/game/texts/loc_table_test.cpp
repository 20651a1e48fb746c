// The localized text table: exact texts per script, table shape, language
// choice and fallback, rebuilds, system language codes, and the rate
// dialog's joined text.
#include "shell/texts/loc_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/globals.h"
#include "shell/texts/text_sprites.h"

namespace {

using game::g;

// Decodes UTF-8 strictly (no overlongs, no surrogates, nothing above
// U+10FFFF); false on any bad sequence.
bool valid_utf8(std::string_view s, std::vector<char32_t>* out = nullptr) {
  // Each pass decodes one whole sequence; i moves on by the sequence's length, so it always stands
  // on a lead byte.
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // n is the number of continuation bytes the lead byte promises, read from its high bits: 0xD0
    // >> 5 is 6, so one more byte follows. A stray continuation byte (0x80 to 0xBF) matches no
    // pattern and gives -1.
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The last byte of the sequence is at i + n, so that index must lie inside the text. The check
    // comes before the inner loop reads those bytes, and a sequence cut off at the end fails here.
    if (n < 0 || i + n >= s.size()) return false;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. For D0 9E
    // that is 0x10, and the loop below makes it (0x10 << 6) | 0x1E = 0x41E.
    char32_t cp = n == 0 ? c : (c & (0x3F >> n));
    for (int k = 1; k <= n; ++k) {
      const unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs n continuation bytes, indexed by n. Anything lower is an
    // overlong form: C1 81 decodes to 0x41, which is below 0x80.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (out) out->push_back(cp);
    i += n + 1;
  }
  return true;
}

// The tests write the chosen language into the shared globals, so these are reset on both sides of
// each test. A test that sets no language itself relies on this for its starting state.
class LocTableTest : public ::testing::Test {
 protected:
  void SetUp() override { game::reset_globals(); }
  void TearDown() override { game::reset_globals(); }
};

// One expected text: the language code, the key and the exact bytes.
struct Exact {
  const char* lang;
  const char* key;
  const char* text;
};

// Independent copies of a few texts per script. The subtle ones are spelled
// as bytes: Cyrillic "Ок", Persian keheh and Farsi yeh (not Arabic kaf and
// yeh), the right single quotation mark in French.
const Exact kExact[] = {
    {"en", "ok", "Ok"},
    {"en", "like_game", "Like our game? "},
    {"en", "rate_it", "Rate it!"},
    {"en", "exit", "Are you sure you want to quit?"},
    {"en", "no_internet", "Oops. No internet connection!"},
    {"ru", "ok", "\xD0\x9E\xD0\xBA"},
    {"ru", "no_internet", "Упс. Вы не подключены к интернету"},
    {"uk", "like_game", "Подобаєтся гра?"},
    {"ar", "exit", "هل أنت واثق من أنك تريد الاغلاق؟"},
    {"ar", "like_game", "هل أعجبتك لعبتنا؟"},
    {"fa", "ok", "\xD8\xA7\xDA\xA9\xDB\x8C"},
    {"fa", "exit", "آیا مطمئن هستی که می خواهی بازی را ترک کنی؟"},
    {"hi", "ok", "ठीक है"},
    {"hi", "like_game", "क्या आपको हमारा गेम पसंद है?"},
    {"th", "other_games", "เกมอื่น ๆ"},
    {"th", "no_internet", "อุ๊ปส์  ไม่มีการเชื่อมต่ออินเทอร์เน็ต!"},
    {"zh", "like_game", "喜欢我们的游戏吗？"},
    {"zh", "no_internet", "哎呀，无网络连接！"},
    {"fr", "other_games",
     "D\xE2\x80\x99"
     "autres jeux"},
    {"de", "other_games", "Andere Spiele"},
    {"de", "exit", "Bist du sicher, dass du aufhören willst?"},
};

// Checks each text along two paths: the direct look-up by language and key, and a table built for
// the current language.
TEST_F(LocTableTest, ExactTextsPerScript) {
  for (const Exact& e : kExact) {
    SCOPED_TRACE(std::string(e.lang) + " " + e.key);
    EXPECT_EQ(game::loc_text(e.lang, e.key), e.text);
    // Must be set before the table is built, because the build takes its language from here.
    g().current_mod = e.lang;
    game::LocTable t;
    game::kep_scr_loc_text(t);
    EXPECT_EQ(game::kep_get_loc_text(t, e.key), e.text);
  }
}

// The order matters as well as the set, since a language's index is its position: "ru" is 0, "en"
// is 1 and "zh" is 18.
TEST_F(LocTableTest, NineteenLanguagesInTableOrder) {
  const std::vector<std::string_view> expected = {"ru", "en", "ar", "de", "es", "fa", "fr", "hi", "id", "it",
                                                  "nl", "pl", "pt", "ro", "th", "tr", "uk", "vi", "zh"};
  auto langs = game::loc_langs();
  EXPECT_EQ(std::vector<std::string_view>(langs.begin(), langs.end()), expected);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(game::loc_lang_index(expected[i]), int(i));
}

TEST_F(LocTableTest, EveryTextIsWellFormed) {
  const std::set<std::string_view> looked_up = {"ok",        "other_games", "rate_us", "leave_feedback",
                                                "like_game", "rate_it",     "exit",    "no_internet"};
  auto keys = game::loc_keys();
  EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()), looked_up);
  // The set comparison above hides duplicates, so the raw count is compared too.
  EXPECT_EQ(keys.size(), looked_up.size()) << "a key appears twice";

  std::set<std::vector<std::string_view>> rows;
  for (std::string_view lang : game::loc_langs()) {
    std::vector<std::string_view> row;
    for (std::string_view key : keys) {
      SCOPED_TRACE(std::string(lang) + " " + std::string(key));
      std::string_view text = game::loc_text(lang, key);
      std::vector<char32_t> cps;
      // These two are assertions that end the test, because front() and back() below need a text
      // that isn't empty.
      ASSERT_TRUE(valid_utf8(text, &cps));
      ASSERT_FALSE(cps.empty());
      for (char32_t c : cps) {
        // The bound also rules out line breaks inside a stored text, so a newline in the rate
        // dialog's text can only come from joining its two parts.
        EXPECT_GE(c, U' ') << "control character";
        EXPECT_NE(c, U'\uFFFD') << "replacement character";
        EXPECT_NE(c, U'\uFEFF') << "byte order mark";
      }
      // The one text with a blank at an end is the English question.
      const bool edge_blank = text.front() == ' ' || text.back() == ' ';
      // Comparing the two conditions checks both directions: the English question must have its
      // blank, and no other text may have one.
      EXPECT_EQ(edge_blank, lang == "en" && key == "like_game");
      row.push_back(text);
    }
    // Identical rows collapse into one, so the count falls short if two languages agree on every
    // key. Sharing single texts is allowed.
    rows.insert(row);
  }
  EXPECT_EQ(rows.size(), game::loc_langs().size()) << "two languages share every text";
}

TEST_F(LocTableTest, UnknownCodesGetEnglish) {
  // The look-up wants an exact code: other case, a region suffix or a trailing blank all miss,
  // even when the language itself is in the table. Reducing system codes such as "pt-BR" is the
  // work of get_lang.
  for (const char* code : {"XX", "", "EN", "Ru", "en-US", "pt_BR", "ja", "in", "zh ", "english"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(game::loc_lang_index(code), -1);
    EXPECT_EQ(game::loc_lang_for(code), "en");
    g().current_mod = code;
    game::LocTable t;
    game::kep_scr_loc_text(t);
    for (std::string_view key : game::loc_keys()) EXPECT_EQ(game::kep_get_loc_text(t, key), game::loc_text("en", key));
  }
  // The loop above only compares the fallback with the table's own English row; these literals pin
  // the words themselves.
  g().current_mod = "XX";
  game::LocTable t;
  game::kep_scr_loc_text(t);
  EXPECT_EQ(game::kep_get_loc_text(t, "ok"), "Ok");
  EXPECT_EQ(game::kep_get_loc_text(t, "exit"), "Are you sure you want to quit?");
}

TEST_F(LocTableTest, UnknownKeyGivesEmptyText) {
  game::LocTable t;
  game::kep_scr_loc_text(t);
  EXPECT_EQ(game::kep_get_loc_text(t, "coming_soon"), "");
  EXPECT_EQ(game::kep_get_loc_text(t, ""), "");
  // Keys are case-sensitive, and an unknown key gives an empty text even for a known language.
  EXPECT_EQ(game::loc_text("de", "OK"), "");
}

TEST_F(LocTableTest, ValuesFollowTheLanguageOnlyAtARebuild) {
  g().current_mod = "en";
  game::LocTable t;
  game::kep_scr_loc_text(t);
  const std::vector<std::string> keys_before = t.loc_key;
  // Equal contents can't show whether the key list was replaced, so the address of its storage is
  // remembered too.
  const std::string* key_storage = t.loc_key.data();

  g().current_mod = "de";  // chosen in the language menu: no effect yet
  EXPECT_EQ(game::kep_get_loc_text(t, "other_games"), "Other games");

  game::kep_scr_change_loc(t);
  EXPECT_EQ(game::kep_get_loc_text(t, "other_games"), "Andere Spiele");
  EXPECT_EQ(game::kep_get_loc_text(t, "exit"), "Bist du sicher, dass du aufhören willst?");
  EXPECT_EQ(t.loc_key, keys_before);
  EXPECT_EQ(t.loc_key.data(), key_storage) << "the key list was rebuilt";

  // Building and rebuilding give the same list for the same code.
  game::LocTable fresh;
  // The current language is still "de" here, so both lists must hold the German texts.
  game::kep_scr_loc_text(fresh);
  EXPECT_EQ(fresh.loc_val, t.loc_val);

  // The fallback to English applies to a rebuild as well as to a first build.
  g().current_mod = "XX";
  game::kep_scr_change_loc(t);
  EXPECT_EQ(game::kep_get_loc_text(t, "other_games"), "Other games");
}

TEST_F(LocTableTest, SystemLanguageCodes) {
  // Case is ignored and whatever follows "-" or "_" is dropped, so "zh_Hans_CN" gives "zh". The
  // remaining part must match whole: "tha" isn't shortened to "th" and falls back to "en".
  const std::pair<const char*, const char*> cases[] = {
      {"ru", "ru"}, {"en", "en"},          {"pt-BR", "pt"}, {"zh_Hans_CN", "zh"}, {"zh-TW", "zh"},
      {"DE", "de"}, {"uk_UA.UTF-8", "uk"}, {"fa-IR", "fa"}, {"ja", "en"},         {"in", "en"},
      {"", "en"},   {"XX", "en"},          {"tha", "en"},   {"th", "th"},         {"id-ID", "id"},
  };
  for (auto [sys, code] : cases) EXPECT_EQ(game::get_lang(sys), code) << sys;
}

// ---- the rate dialog's text -----------------------------------------------------

TEST_F(LocTableTest, RateTextJoinsWithExactlyOneBlank) {
  // The English question is stored with a trailing blank and the others without, yet both kinds
  // must end up with a single blank before the answer.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "Like our game? Rate it!"},
      {"ru", "Нравится игра? Оцени!"},
      {"ar", "هل أعجبتك لعبتنا؟ اترك لنا تقييما!"},
      {"hi", "क्या आपको हमारा गेम पसंद है? इसे रेट करें!"},
      {"zh", "喜欢我们的游戏吗？ 请给予评价!"},
      {"th", "ชอบเกมของเราหรือไม่? ให้คะแนนเลย!"},
  };
  for (auto [lang, joined] : cases) {
    EXPECT_EQ(game::rate_text_one_line(game::loc_text(lang, "like_game"), game::loc_text(lang, "rate_it")), joined)
        << lang;
  }
  // Every language: question, one blank, answer; nothing else added.
  for (std::string_view lang : game::loc_langs()) {
    std::string_view q = game::loc_text(lang, "like_game"), a = game::loc_text(lang, "rate_it");
    std::string s = game::rate_text_one_line(q, a);
    // Takes off the question's own trailing blank, if any, so the expected text is built the same
    // way for every language: "Like our game? " goes from 15 bytes to 14 before one blank is
    // added.
    std::string_view core = q.back() == ' ' ? q.substr(0, q.size() - 1) : q;
    EXPECT_EQ(s, std::string(core) + " " + std::string(a)) << lang;
  }
}

// Unlike the one-line form, this keeps the question as it is, so the English blank stays in front
// of the line break.
TEST_F(LocTableTest, RateTextOnTwoLines) {
  EXPECT_EQ(game::rate_text_two_lines("Like our game? ", "Rate it!"), "Like our game? \nRate it!");
  EXPECT_EQ(game::rate_text_two_lines("Нравится игра?", "Оцени!"), "Нравится игра?\nОцени!");
}

TEST_F(LocTableTest, SlotTexts) {
  for (std::string_view lang : {"en", "ru", "ar", "zh"}) {
    g().current_mod = lang;
    game::LocTable t;
    game::kep_scr_loc_text(t);
    for (const game::TextSlot& s : game::text_slots()) {
      SCOPED_TRACE(std::string(lang) + " slot " + std::to_string(s.slot));
      // The last argument asks for the two-line form. Only the rate slot reacts to it; the other
      // slots must give the same text either way.
      std::string one = game::text_slot_text(s, t, false), two = game::text_slot_text(s, t, true);
      EXPECT_FALSE(one.empty());
      if (s.slot == game::kRateTextSlot) {
        EXPECT_EQ(one, game::rate_text_one_line(game::loc_text(lang, "like_game"), game::loc_text(lang, "rate_it")));
        EXPECT_EQ(two, game::rate_text_two_lines(game::loc_text(lang, "like_game"), game::loc_text(lang, "rate_it")));
      } else {
        EXPECT_EQ(one, two);
        EXPECT_EQ(one.find('\n'), std::string::npos);
      }
    }
  }
  // The download dialog's buttons read English words in every language.
  g().current_mod = "zh";
  game::LocTable t;
  game::kep_scr_loc_text(t);
  // Comparing sets checks that the three slots hold these three texts between them, not which slot
  // holds which. A repeated or absent text would leave the set too small.
  std::set<std::string> fixed;
  for (const game::TextSlot& s : game::text_slots()) {
    if (s.slot >= 17 && s.slot <= 19) fixed.insert(game::text_slot_text(s, t, false));
  }
  EXPECT_EQ(fixed, (std::set<std::string>{"retry download", "start en language", "select another language"}));
}

}  // namespace
