/*
 * Converts text between the engine's 8-bit code pages and Qt's Unicode strings, one character at a
 * time. Code page 1251 is the hub: 866 bytes are first mapped to 1251 and then follow the same
 * path to Unicode.
 */
#include "ui/shell/codepage.h"

#include <QList>

#include "engine/search/lexer.h"
#include "engine/text/charset.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar {

QString FromWindows(std::string_view text1251) {
  QString out;
  out.reserve(static_cast<qsizetype>(text1251.size()));
  for (const char c : text1251) {
    out.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(c)))));
  }
  return out;
}

QString FromDos(std::string_view text866) {
  QString out;
  out.reserve(static_cast<qsizetype>(text866.size()));
  for (const char c : text866) {
    const auto byte = static_cast<unsigned char>(c);
    // The lower 128 codes are the same in both pages; the table covers only the upper half, so
    // byte 130 reads entry 2.
    const unsigned char win = byte < 128 ? byte : dosToWindows[byte - 128];
    out.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(win))));
  }
  return out;
}

std::string ToWindows(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar ch : text) {
    const int byte = UnicodeToCp1251(ch.unicode());
    // A negative or zero result still yields one byte, which keeps offsets aligned.
    out.push_back(byte >= 0 && byte != 0 ? static_cast<char>(byte) : ' ');
  }
  return out;
}

QString FoldYo(QString text) {
  for (QChar& c : text) c = QChar(static_cast<char16_t>(zelmar::FoldYo(c.unicode())));
  return text;
}

std::string Win1251(std::string_view utf8) {
  std::string out;
  Utf8ToCp1251(utf8, &out);
  return out;
}

}  // namespace zelmar
