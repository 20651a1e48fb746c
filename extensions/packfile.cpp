/*
 * Hashes byte strings through OpenSSL's EVP interface and turns lists of entries into ustar
 * archives and back. An archive is a run of 512-byte blocks: a header, then for a file its data
 * padded to a whole block, with zero blocks at the end. The writer and the reader share one
 * checksum routine and use mirrored octal helpers. The writer takes names as given, while the
 * reader puts each one through the path check and gives up the whole archive at the first bad
 * entry.
 */
#include "extensions/packfile.h"

#include <cstring>

#include <openssl/evp.h>

namespace ext::pack {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256::update(const void* data, size_t n) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, n);
}

std::string Sha256::hex() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), md, &len);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0x3f becomes "3f".
    out += digits[md[i] >> 4];
    out += digits[md[i] & 15];
  }
  return out;
}

std::string sha256_hex(const std::string& bytes) {
  Sha256 h;
  h.update(bytes.data(), bytes.size());
  return h.hex();
}

bool voice_pack_code(std::string_view code) {
  static constexpr std::string_view kCodes[] = {"ru", "ar", "de", "es", "fa", "fr", "hi", "id", "it",
                                                "nl", "pl", "pt", "ro", "th", "tr", "uk", "vi", "zh"};
  for (std::string_view c : kCodes)
    if (c == code) return true;
  return false;
}

bool voice_pack_id(std::string_view id) {
  constexpr std::string_view kFolder = "sound/";
  // The second substr runs only after the prefix matched, so its start is never past the end and
  // it cannot throw.
  return id.substr(0, kFolder.size()) == kFolder && voice_pack_code(id.substr(kFolder.size()));
}

bool safe_entry_name(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  size_t start = 0;
  // "<=" gives one more round when the name ends in '/': "a/" yields "a" and an empty last part,
  // which passes, while the empty middle part of "a//b" is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // A trailing '/' (folder entries) leaves one empty last part.
    bool last = end == name.size();
    if (part.empty() && !(last && start > 0)) return false;
    if (part == "." || part == "..") return false;
    if (part.size() >= 2 && part[1] == ':') return false;  // drive letters
    start = end + 1;
  }
  return true;
}

namespace {

constexpr size_t kBlock = 512;

// Fills the digits from the right over a field of '0's: 0644 in a width of 8 becomes "0000644" and
// a NUL.
void put_octal(char* field, size_t width, uint64_t v) {
  // width - 1 digits, then NUL.
  std::memset(field, '0', width - 1);
  field[width - 1] = '\0';
  for (size_t i = width - 1; i-- > 0 && v;) {
    field[i] = static_cast<char>('0' + (v & 7));
    v >>= 3;
  }
}

// Accepts leading spaces, octal digits, then only spaces or NULs; a field without digits gives
// nullopt, not 0.
std::optional<uint64_t> get_octal(const char* field, size_t width) {
  uint64_t v = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // Tested before the shift, which would otherwise push the top three bits out unnoticed.
    if (v > (UINT64_MAX >> 3)) return std::nullopt;
    v = (v << 3) | static_cast<uint64_t>(field[i] - '0');
    any = true;
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  if (!any) return std::nullopt;
  return v;
}

std::string field_string(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

// The checksum field itself (bytes 148 to 155) counts as eight spaces, so the sum is the same
// before the writer fills it and when the reader checks it.
unsigned header_sum(const unsigned char* h) {
  unsigned sum = 0;
  for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : h[i];
  return sum;
}

}  // namespace

std::string tar_write(const std::vector<TarEntry>& entries) {
  std::string out;
  for (const TarEntry& e : entries) {
    char h[kBlock];
    std::memset(h, 0, sizeof h);
    std::string name = e.name, prefix;
    if (name.size() > 100) {
      // Searching back from 155 keeps the prefix within its field. A 120-character name with its
      // last '/' at 50 splits into a prefix of 50 and a name of 69.
      size_t cut = name.rfind('/', 155);
      if (cut != std::string::npos && name.size() - cut - 1 <= 100) {
        prefix = name.substr(0, cut);
        name = name.substr(cut + 1);
      }
    }
    std::memcpy(h, name.data(), std::min<size_t>(name.size(), 100));
    put_octal(h + 100, 8, e.type == '5' ? 0755 : 0644);
    put_octal(h + 108, 8, 0);
    put_octal(h + 116, 8, 0);
    const uint64_t size = e.type == '0' ? e.data.size() : 0;
    put_octal(h + 124, 12, size);
    put_octal(h + 136, 12, 0);
    h[156] = e.type;
    std::memcpy(h + 157, e.link.data(), std::min<size_t>(e.link.size(), 100));
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memcpy(h + 345, prefix.data(), std::min<size_t>(prefix.size(), 155));
    // Must come after every other field is set, since the sum covers them all. Six digits and a
    // NUL go here, then the space below.
    put_octal(h + 148, 7, header_sum(reinterpret_cast<unsigned char*>(h)));
    h[155] = ' ';
    out.append(h, kBlock);
    if (size) {
      out += e.data;
      // 700 bytes get 324 of padding; the outer % makes it 0, not 512, when the data already fills
      // its last block.
      out.append((kBlock - size % kBlock) % kBlock, '\0');
    }
  }
  out.append(2 * kBlock, '\0');
  return out;
}

std::optional<std::vector<TarEntry>> tar_read(const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<TarEntry>> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::vector<TarEntry> out;
  size_t pos = 0;
  bool ended = false;
  while (pos + kBlock <= bytes.size()) {
    const char* h = bytes.data() + pos;
    bool zero = true;
    for (size_t i = 0; i < kBlock && zero; ++i) zero = h[i] == '\0';
    if (zero) {
      ended = true;
      break;
    }
    if (std::memcmp(h + 257, "ustar", 5) != 0) return fail("not an ustar header");
    auto sum = get_octal(h + 148, 8);
    if (!sum || *sum != header_sum(reinterpret_cast<const unsigned char*>(h))) return fail("bad header checksum");
    auto size = get_octal(h + 124, 12);
    if (!size) return fail("bad size field");
    TarEntry e;
    e.type = h[156] == '\0' ? '0' : h[156];
    std::string prefix = field_string(h + 345, 155);
    e.name = field_string(h, 100);
    if (!prefix.empty()) e.name = prefix + "/" + e.name;
    // A NUL inside the name field followed by more text hides a second name.
    for (size_t i = e.name.size() - (prefix.empty() ? 0 : prefix.size() + 1); i < 100; ++i)
      if (h[i] != '\0') return fail("name with an embedded NUL");
    if (e.type != '0' && e.type != '5') return fail("entry that is not a file or folder: " + e.name);
    if (!safe_entry_name(e.name)) return fail("entry outside the pack folder");
    pos += kBlock;
    if (e.type == '0') {
      // The loop condition keeps pos within bytes, so this subtraction cannot wrap, whereas pos +
      // *size could with a huge size field.
      if (*size > bytes.size() - pos) return fail("truncated entry");
      e.data = bytes.substr(pos, *size);
      pos += (*size + kBlock - 1) / kBlock * kBlock;
    } else if (*size != 0) {
      return fail("folder with data");
    }
    out.push_back(std::move(e));
  }
  // Running out of bytes before a zero block means the archive was cut, even if the cut fell
  // exactly between two entries.
  if (!ended) return fail("archive without its end");
  return out;
}

}  // namespace ext::pack
