// The pack archive reader and writer, and the pack checksum.
#include <gtest/gtest.h>

#include "extensions/packfile.h"
#include "shell/texts/loc_table.h"

namespace {

using ext::pack::TarEntry;

// Every language of the text table but English (which ships with the game)
// may have a voice pack, and nothing else may.
TEST(PackFile, VoicePackIdsAreTheGamesLanguagesButEnglish) {
  for (std::string_view code : game::loc_langs()) {
    EXPECT_EQ(ext::pack::voice_pack_code(code), code != "en") << code;
    EXPECT_EQ(ext::pack::voice_pack_id("sound/" + std::string(code)), code != "en") << code;
  }
  // Near misses of a valid id: a wrong, upper-case, empty or cut-short code, another folder, extra
  // slashes or path parts. The whole string has to match.
  for (const char* id : {"sound/XX", "sound/", "sound", "menu/de", "sound/de/", "sound/de/x", "/sound/de", "sound/d"})
    EXPECT_FALSE(ext::pack::voice_pack_id(id)) << id;
}

TEST(PackFile, Sha256MatchesTheStandardVector) {
  EXPECT_EQ(ext::pack::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PackFile, ArchiveRoundTripsFilesAndFolders) {
  // 1500 is not a multiple of 512, so the archive pads the data to 1536 bytes; the reader has to
  // cut it back to the size in the header.
  const std::string big(1500, 'z');
  const std::string tar = ext::pack::tar_write({{"a.ogg", "abc"}, {"sub/", "", '5', {}}, {"sub/b.ogg", big}});
  EXPECT_EQ(tar.size() % 512, 0u);
  std::string why;
  auto got = ext::pack::tar_read(tar, &why);
  ASSERT_TRUE(got) << why;
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[0].name, "a.ogg");
  EXPECT_EQ((*got)[0].data, "abc");
  EXPECT_EQ((*got)[1].type, '5');
  EXPECT_EQ((*got)[2].name, "sub/b.ogg");
  EXPECT_EQ((*got)[2].data, big);
}

TEST(PackFile, ReaderRefusesEntriesThatLeaveThePackFolder) {
  // In a tar header type '1' is a hard link, '2' a symbolic link and '3' a character device.
  const TarEntry hostile[] = {
      {"../x.ogg", "1"},         {"a/../../x.ogg", "1"}, {"/etc/x.ogg", "1"},
      {"a\\..\\x.ogg", "1"},     {"C:x.ogg", "1"},       {"a//x.ogg", "1"},
      {"link", "", '2', "/etc"}, {"hard", "", '1', "a"}, {"dev", "", '3', ""},
  };
  for (const TarEntry& e : hostile) {
    SCOPED_TRACE(e.name);
    std::string why;
    // A good entry comes first, so a single bad one must refuse the whole archive.
    EXPECT_FALSE(ext::pack::tar_read(ext::pack::tar_write({{"ok.ogg", "x"}, e}), &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(PackFile, ReaderRefusesDamagedArchives) {
  const std::string tar = ext::pack::tar_write({{"a.ogg", std::string(700, 'a')}});
  std::string flipped = tar;
  flipped[10] ^= 1;  // name byte: the header checksum no longer matches
  // The explicit length of 10 keeps the bytes behind the NUL; without it the string would end at
  // a.ogg.
  std::string nul_name = ext::pack::tar_write({{std::string("a.ogg\0../x", 10), "1"}});
  // The header takes 512 bytes, so 900 cuts into the 700 data bytes, while 512 + 700 keeps them
  // all but loses the padding and the end blocks.
  for (const std::string& bad : {tar.substr(0, 900), tar.substr(0, 512 + 700), flipped, nul_name}) {
    std::string why;
    EXPECT_FALSE(ext::pack::tar_read(bad, &why));
  }
}

}  // namespace
