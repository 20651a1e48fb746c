// Placeholder voice lines that speak: every line says its own name through
// espeak-ng, in the voice of its pack's language, so a listener can tell by
// ear which line plays and from which pack.
#include "assetgen.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

extern char** environ;

namespace assetgen {

namespace {

struct VoiceLanguage {
  const char* code;   // the game's language code
  const char* voice;  // espeak-ng voice
  const char* name;   // the language's own name, said first in its pack
};

// Every pack language of the game has an espeak-ng voice of its own.
constexpr VoiceLanguage kLanguages[] = {
    {"en", "en-us", "English"},        {"ru", "ru", "Русский"},     {"ar", "ar", "العربية"},
    {"de", "de", "Deutsch"},           {"es", "es", "Español"},     {"fa", "fa", "فارسی"},
    {"fr", "fr-fr", "Français"},       {"hi", "hi", "हिन्दी"},        {"id", "id", "Bahasa Indonesia"},
    {"it", "it", "Italiano"},          {"nl", "nl", "Nederlands"},  {"pl", "pl", "Polski"},
    {"pt", "pt", "Português"},         {"ro", "ro", "Română"},      {"th", "th", "ภาษาไทย"},
    {"tr", "tr", "Türkçe"},            {"uk", "uk", "Українська"},  {"vi", "vi", "Tiếng Việt"},
    {"zh", "cmn", "中文"},
};

// Words a minute: slower than espeak-ng's default, for young listeners.
constexpr int kWordsPerMinute = 135;
constexpr int kPitch = 60;
constexpr double kMinSeconds = 0.8;  // short names are padded with silence
constexpr double kPeak = 0.7;

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The whole output of a child process started with argv, its exit status in status.
std::string run_capture(const std::vector<std::string>& args, int& status) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " + args[0] + " (" + std::strerror(err) +
                             "); scripts/setup installs espeak-ng");
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fds[0]);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// 16-bit PCM WAV as espeak-ng streams it (its chunk sizes are placeholders:
// the data runs to the end of the output).
std::vector<float> decode_wav(const std::string& wav, int& rate) {
  if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
    throw std::runtime_error("espeak-ng wrote no WAV data");
  int channels = 0, bits = 0;
  rate = 0;
  for (size_t at = 12; at + 8 <= wav.size();) {
    std::string id = wav.substr(at, 4);
    uint32_t len = le32(wav, at + 4);
    at += 8;
    if (id == "fmt " && at + 16 <= wav.size()) {
      channels = le16(wav, at + 2);
      rate = static_cast<int>(le32(wav, at + 4));
      bits = le16(wav, at + 14);
    } else if (id == "data") {
      if (channels < 1 || bits != 16 || rate <= 0) throw std::runtime_error("espeak-ng wrote an unexpected WAV format");
      size_t end = std::min<size_t>(wav.size(), len >= 0x7ffff000u ? wav.size() : at + len);
      std::vector<float> out;
      size_t frame = static_cast<size_t>(channels) * 2;
      for (size_t p = at; p + frame <= end; p += frame)
        out.push_back(static_cast<int16_t>(le16(wav, p)) / 32768.0f);
      return out;
    }
    at += len + (len & 1);
  }
  throw std::runtime_error("espeak-ng wrote no sound");
}

const VoiceLanguage* language(const std::string& code) {
  for (const auto& l : kLanguages)
    if (code == l.code) return &l;
  return nullptr;
}

}  // namespace

std::string spoken_name(const std::string& name) {
  // Words split at '_', '-' and between letters and digits.
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (char c : stem_of(name)) {
    if (c == '_' || c == '-' || c == ' ' || c == '.') {
      flush();
      continue;
    }
    if (!cur.empty() && (is_digit(c) != is_digit(cur.back()))) flush();
    cur += c;
  }
  flush();
  // A leading group tag of one or two letters ("ph_", "gc_") is not said.
  if (words.size() > 1 && words[0].size() <= 2 && is_letter(words[0][0]) && is_letter(words[0].back()))
    words.erase(words.begin());
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += (i + 1 == words.size() && is_digit(words[i][0])) ? ", " : " ";
    text += words[i];
  }
  return text.empty() ? name : text;
}

SoundDef voice_def(const std::string& name, const std::string& lang) {
  SoundDef s;
  s.kind = SoundKind::Speech;
  s.path = "sound/en/" + name + ".ogg";
  const VoiceLanguage* l = language(lang);
  // A language without a voice of its own is spoken in English, its code first.
  s.voice = l ? l->voice : "en-us";
  std::string words = spoken_name(name);
  if (lang == "en") s.text = words;
  else s.text = std::string(l ? l->name : lang) + ". " + words;
  s.volume = kPeak;
  return s;
}

std::vector<float> speak(const SoundDef& s, const std::string& program) {
  std::vector<std::string> args = {program.empty() ? std::string("espeak-ng") : program,
                                   "-v", s.voice, "-s", std::to_string(kWordsPerMinute),
                                   "-p", std::to_string(kPitch), "--stdout", s.text};
  int status = 0;
  std::string wav = run_capture(args, status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed for voice \"" + s.voice + "\"");
  int rate = 0;
  std::vector<float> in = decode_wav(wav, rate);
  // To the generator's rate, by linear interpolation.
  size_t n = static_cast<size_t>(static_cast<double>(in.size()) * kSampleRate / rate);
  size_t total = std::max(n, static_cast<size_t>(kMinSeconds * kSampleRate));
  std::vector<float> out(total, 0.0f);
  float peak = 0;
  for (float v : in) peak = std::max(peak, std::fabs(v));
  if (in.empty() || peak <= 0) throw std::runtime_error(args[0] + " said nothing for \"" + s.text + "\"");
  double gain = s.volume / peak;
  for (size_t i = 0; i < n; ++i) {
    double src = static_cast<double>(i) * rate / kSampleRate;
    size_t a = static_cast<size_t>(src);
    size_t b = std::min(a + 1, in.size() - 1);
    double t = src - a;
    out[i] = static_cast<float>(gain * (in[std::min(a, in.size() - 1)] * (1 - t) + in[b] * t));
  }
  return out;
}

}  // namespace assetgen
