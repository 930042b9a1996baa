#pragma once
// The texts the copy dialog puts on the clipboard, in code page 1251 (the program
// converts them at its edge):
//   references         short reference, CR LF; per found verse, in text order
//   verses with text   short reference, TAB, the verse's text, CR LF
//   selection          the selected text, CR LF
//   selection, chapter the selected text, " (", the full name of the chapter of the
//                      current verse, ")"; nothing after it
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/search/bit_vector.h"
#include "engine/text/bible.h"

namespace zelmar {

enum CopyChoice : int {
  kCopyReferences = 0,
  kCopyVersesWithText = 1,
  kCopySelection = 2,
  kCopySelectionWithChapter = 3,
};

// At most this many found verses go to the clipboard.
inline constexpr int32_t kCopyReferenceLimit = 1000;
inline constexpr int32_t kCopyTextLimit = 100;

// The first min(Count, limit) found verses.
std::string CopyReferences(const BitVector& found, int32_t limit = kCopyReferenceLimit);
std::string CopyVersesWithText(const BitVector& found, int32_t limit = kCopyTextLimit);
std::string CopySelection(std::string_view selection1251);
std::string CopySelectionWithChapter(std::string_view selection1251, const TVerse& current);

}  // namespace zelmar

#include <QString>

namespace zelmar {

// The texts are built with CR LF; the clipboard gets the platform's line ends
// (LF on Linux and macOS, CR LF on Windows).
QString WithPlatformLineEnds(QString text);

}  // namespace zelmar
