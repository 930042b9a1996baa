/*
 * Converts text between UTF-8 and the code pages 1251 and 866 by arithmetic on the ranges where
 * the Russian letters lie. Unicode and 1251 convert directly, while 866 is reached through 1251,
 * so the public functions chain the small byte converters above them. Those return -1 for anything
 * without a place, which becomes nullopt on the way into a code page and '?' on the way out to
 * UTF-8.
 */
#include "builder/cyrillic_utf8.h"

#include <cstdint>

namespace zelmar {
namespace {

// Decodes one code point at text[i], advancing i; -1 for a malformed sequence.
long NextCodePoint(std::string_view text, size_t& i) {
  // Char may be signed, so the byte is made unsigned before it is compared. The index moves on
  // even for a bad byte, which is why the callers' loop always ends.
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  long cp = 0;
  // The lead byte tells how many bytes follow and gives the top bits. For D0 90 (А), 0xD0 leaves
  // 0x10 and the next byte adds its low six bits: 0x10 << 6 | 0x10 = 0x410.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return -1;
  }
  for (int k = 0; k < extra; ++k) {
    // The text ends in the middle of a sequence.
    if (i >= text.size()) return -1;
    const auto b = static_cast<unsigned char>(text[i++]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp;
}

// Writes one or two bytes, enough up to U+07FF; the highest code point passed here is 0x451 (ё).
void AppendUtf8(std::string& out, long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unicode of a 1251 byte, or -1 outside ASCII and the Russian letters.
long WindowsToUnicode(unsigned char b) {
  if (b < 0x80) return b;
  // The 64 letters from А to я stand in the same order in both, so one offset serves: 0xFF gives
  // 0x44F. Ё and ё lie outside that run.
  if (b >= 0xC0) return 0x410 + (b - 0xC0);
  if (b == 0xA8) return 0x401;
  if (b == 0xB8) return 0x451;
  return -1;
}

// 1251 byte of a code point, or -1.
int UnicodeToWindows(long cp) {
  // The test for cp >= 0 lets the -1 of a malformed sequence fall through to -1 instead of passing
  // as ASCII.
  if (cp >= 0 && cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x410 && cp <= 0x44F) return static_cast<int>(0xC0 + (cp - 0x410));
  if (cp == 0x401) return 0xA8;
  if (cp == 0x451) return 0xB8;
  return -1;
}

// 866 byte of a 1251 byte (ASCII and Russian letters, ё/Ё to е/Е), or -1.
int WindowsToDosByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0 && b <= 0xDF) return 0x80 + (b - 0xC0);  // А..Я
  if (b >= 0xE0 && b <= 0xEF) return 0xA0 + (b - 0xE0);  // а..п
  if (b >= 0xF0) return 0xE0 + (b - 0xF0);               // р..я
  if (b == 0xA8) return 0x85;                            // Ё -> Е
  if (b == 0xB8) return 0xA5;                            // ё -> е
  return -1;
}

// 1251 byte of an 866 byte, or -1.
int DosToWindowsByte(unsigned char b) {
  if (b < 0x80) return b;
  // The small letters are split in 866, а to п at 0xA0 and р to я at 0xE0, so 0xB0 to 0xDF matches
  // nothing here and ends as -1.
  if (b <= 0x9F) return 0xC0 + (b - 0x80);
  if (b <= 0xAF) return 0xE0 + (b - 0xA0);
  if (b >= 0xE0 && b <= 0xEF) return 0xF0 + (b - 0xE0);
  if (b == 0xF0) return 0xA8;
  if (b == 0xF1) return 0xB8;
  return -1;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const int b = UnicodeToWindows(NextCodePoint(utf8, i));
    if (b < 0) return std::nullopt;
    out += static_cast<char>(b);
  }
  return out;
}

std::optional<std::string> Utf8ToDos(std::string_view utf8) {
  auto windows = Utf8ToWindows1251(utf8);
  if (!windows) return std::nullopt;
  // No -1 can come up: the 1251 bytes made above are ASCII or Russian letters, and each of those
  // has an 866 byte.
  for (char& c : *windows) c = static_cast<char>(WindowsToDosByte(static_cast<unsigned char>(c)));
  return windows;
}

std::string Windows1251ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const long cp = WindowsToUnicode(static_cast<unsigned char>(c));
    AppendUtf8(out, cp < 0 ? '?' : cp);
  }
  return out;
}

std::string DosToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const int b = DosToWindowsByte(static_cast<unsigned char>(c));
    // The -1 has to be caught before the cast, which would turn it into 0xFF, the letter я.
    const long cp = b < 0 ? -1 : WindowsToUnicode(static_cast<unsigned char>(b));
    AppendUtf8(out, cp < 0 ? '?' : cp);
  }
  return out;
}

std::optional<std::string> WindowsWordToDos(std::string_view word1251) {
  std::string out(word1251.size(), '\0');
  for (size_t i = 0; i < word1251.size(); ++i) {
    const auto b = static_cast<unsigned char>(word1251[i]);
    // The small letters of 1251 are 0xE0 to 0xFF, with ё apart at 0xB8. An empty word passes and
    // gives an empty one.
    if (b != '-' && b < 0xE0 && b != 0xB8) return std::nullopt;
    out[i] = static_cast<char>(WindowsToDosByte(b));
  }
  return out;
}

std::optional<std::string> DosWordToWindows(std::string_view word866) {
  std::string out(word866.size(), '\0');
  for (size_t i = 0; i < word866.size(); ++i) {
    const auto b = static_cast<unsigned char>(word866[i]);
    // Capitals are accepted too, but Ё and ё (0xF0 and 0xF1) are not.
    const bool letter = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
    if (b != '-' && !letter) return std::nullopt;
    out[i] = static_cast<char>(DosToWindowsByte(b));
  }
  return out;
}

}  // namespace zelmar
