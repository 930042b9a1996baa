/*
 * Converts text between UTF-8 and two single-byte code pages, 866 and 1251. Each page is a table
 * of the Unicode values of its bytes 128 .. 255, while bytes below 128 stand for themselves. Going
 * out, AppendAsUtf8 indexes the table by the byte; coming in, FromUtf8 reads a code point at a
 * time with NextUtf8 and gives it to the page's mapping function, which tries the Cyrillic ranges
 * before searching the table. The tables are constant and no state is kept between calls.
 */
#include "engine/text/utf8_codepages.h"

namespace zelmar {
namespace {

// Unicode of the bytes 128 .. 255.
constexpr char16_t kCp866[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// 0x98 is not assigned in 1251; it reads as U+FFFD and nothing maps to it.
constexpr char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Finds the byte by its place in the table: U+2116 is entry 124 of kCp866, which gives 252 (0xFC),
// and entry 57 of kCp1251, which gives 185 (0xB9).
int Lookup(const char16_t* table, char32_t codePoint) {
  if (codePoint < 128) return static_cast<int>(codePoint);
  // The 1251 table holds this value at its unassigned byte, so the search would otherwise find it
  // and return 0x98.
  if (codePoint == 0xFFFD) return -1;
  for (int i = 0; i < 128; ++i) {
    if (table[i] == codePoint) return 128 + i;
  }
  return -1;
}

// Appends through a pointer into room for the longest result (a code point of the
// tables takes at most three bytes): the verse texts and references of a long
// result list pass through here.
void AppendAsUtf8(std::string_view text, const char16_t* table, std::string* out) {
  // What *out holds already is kept. The text must not be a view into *out, as the resize may move
  // its characters.
  const size_t start = out->size();
  out->resize(start + text.size() * 3);
  char* p = out->data() + start;
  // Unsigned, since a plain char may be negative from 0x80 up and would give a wrong table index.
  for (unsigned char byte : text) {
    if (byte < 0x80) {
      *p++ = static_cast<char>(byte);
      continue;
    }
    const char32_t c = table[byte - 128];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Cuts off the room not used: two Cyrillic letters reserve 6 bytes and fill 4.
  out->resize(static_cast<size_t>(p - out->data()));
}

std::string ToUtf8(std::string_view text, const char16_t* table) {
  std::string out;
  AppendAsUtf8(text, table, &out);
  return out;
}

// Stops at the first character that is malformed or that map refuses with -1; *out then holds what
// was converted before it. As *out is cleared first, text must not be a view into it.
bool FromUtf8(std::string_view text, std::string* out, std::size_t* failedAt, int (*map)(char32_t)) {
  out->clear();
  // A code point takes at least one byte of UTF-8 and gives one byte here, so the result is never
  // longer than the text.
  out->reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = 0;
    // Kept because NextUtf8 moves pos on success, also past a character that map then refuses; the
    // failure is told at the character's first byte.
    const std::size_t at = pos;
    const int byte = NextUtf8(text, &pos, &codePoint) ? map(codePoint) : -1;
    if (byte < 0) {
      if (failedAt != nullptr) *failedAt = at;
      return false;
    }
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

// Writes the shortest form and does not check the value: the caller gives a code point up to
// 0x10FFFF that is no surrogate, or NextUtf8 will not read it back.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The lead byte gives the length and the top bits, each byte after it six bits more: D0 98 gives
// 0x10, then 0x10 << 6 | 0x18 = 0x418. *pos and *codePoint are set only once every check has
// passed; the end of the text also returns false.
bool NextUtf8(std::string_view text, std::size_t* pos, char32_t* codePoint) {
  const std::size_t i = *pos;
  if (i >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[i]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    length = 1;
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text must fail before the loop reads its bytes.
  if (i + length > text.size()) return false;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  // The smallest code point that needs each length, indexed by length. C0 AF decodes to 0x2F,
  // below the 0x80 of two bytes, and is refused as overlong.
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *pos = i + length;
  *codePoint = c;
  return true;
}

// The basic Cyrillic letters, which make most of any text, without the search.
int UnicodeToCp866(char32_t codePoint) {
  // The page splits the small letters: U+043F is 0xAF but U+0440 is 0xE0, with the box-drawing
  // characters between them.
  if (codePoint >= 0x0410 && codePoint < 0x0440) return static_cast<int>(0x80 + (codePoint - 0x0410));
  if (codePoint >= 0x0440 && codePoint < 0x0450) return static_cast<int>(0xE0 + (codePoint - 0x0440));
  return Lookup(kCp866, codePoint);
}

int UnicodeToCp1251(char32_t codePoint) {
  // Here the letters lie in one run, U+0410 at 0xC0 to U+044F at 0xFF. U+0401 and U+0451 are
  // outside it and go through the search.
  if (codePoint >= 0x0410 && codePoint < 0x0450) return static_cast<int>(0xC0 + (codePoint - 0x0410));
  return Lookup(kCp1251, codePoint);
}
char32_t Cp866ToUnicode(unsigned char byte) { return byte < 128 ? byte : kCp866[byte - 128]; }
char32_t Cp1251ToUnicode(unsigned char byte) { return byte < 128 ? byte : kCp1251[byte - 128]; }

std::string Cp866ToUtf8(std::string_view text) { return ToUtf8(text, kCp866); }
std::string Cp1251ToUtf8(std::string_view text) { return ToUtf8(text, kCp1251); }
void AppendCp1251AsUtf8(std::string_view text, std::string* out) { AppendAsUtf8(text, kCp1251, out); }

bool Utf8ToCp866(std::string_view text, std::string* out, std::size_t* failedAt) {
  return FromUtf8(text, out, failedAt, UnicodeToCp866);
}

bool Utf8ToCp1251(std::string_view text, std::string* out, std::size_t* failedAt) {
  return FromUtf8(text, out, failedAt, UnicodeToCp1251);
}

}  // namespace zelmar
