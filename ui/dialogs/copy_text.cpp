/*
 * Builds the clipboard texts as plain byte strings. Both verse lists go through ForFirstVerses,
 * which walks the found set and applies the limit; the two selection texts only add an ending to
 * what they are given.
 */
#include "ui/dialogs/copy_text.h"

#include <algorithm>
#include <vector>

#include "engine/text/charset.h"

namespace zelmar {

namespace {

// Calls each(verse) for the first limit members of found, in text order.
template <typename Each>
void ForFirstVerses(const BitVector& found, int32_t limit, Each each) {
  // The limit counts members visited, not verses passed on: a number that Set rejects still uses
  // up a place. A negative v ends the walk.
  const int32_t n = std::min(found.Count(), limit);
  int32_t v = found.FirstSet();
  for (int32_t i = 0; i < n && v >= 0; ++i, v = found.NextSet(v)) {
    TVerse verse;
    if (verse.Set(v)) each(verse);
  }
}

}  // namespace

std::string CopyReferences(const BitVector& found, int32_t limit) {
  std::string text;
  ForFirstVerses(found, limit, [&text](const TVerse& verse) {
    text += verse.ShortName();
    text += "\r\n";
  });
  return text;
}

std::string CopyVersesWithText(const BitVector& found, int32_t limit) {
  std::string text;
  std::vector<char> converted;
  ForFirstVerses(found, limit, [&](const TVerse& verse) {
    text += verse.ShortName();
    text += '\t';
    const char* dos = verse.Text();
    const std::string_view source(dos != nullptr ? dos : "");
    // The conversion writes over its input and needs a terminating zero, so it works on a copy;
    // the buffer is reused from verse to verse.
    converted.assign(source.begin(), source.end());
    converted.push_back('\0');
    DosToWindowsText(converted.data(), converted.data());
    text += converted.data();
    text += "\r\n";
  });
  return text;
}

std::string CopySelection(std::string_view selection1251) {
  std::string text(selection1251);
  text += "\r\n";
  return text;
}

std::string CopySelectionWithChapter(std::string_view selection1251, const TVerse& current) {
  std::string text(selection1251);
  text += " (";
  TChapter chapter;
  // Without a parent chapter the parentheses stay empty: "text ()".
  if (current.Parent(chapter)) text += chapter.FullName();
  text += ")";
  return text;
}

QString WithPlatformLineEnds(QString text) {
#ifndef Q_OS_WIN
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
  return text;
}

}  // namespace zelmar
