#pragma once
// The text stage of the builder: the 78 USFM files of the Synodal text become the
// built text (text_model.h) and the files text.d0, text.d1 and text.d2.
//
// How the source maps onto the book table:
//   - each file is placed by the code of its \id line, GEN .. REV in the order of the
//     77 books; MAN (the Prayer of Manasseh) follows 2 Паралипоменон 36:23 as the
//     lettered verses 23а, 23б, ... (one letter per verse)
//   - the verse number is the \va number where there is one, else the \v number;
//     the verses of a chapter must be numbered without gaps, chapters from 1
//   - Sirach's introduction is its chapter 0, one verse per \ip paragraph; Esther's
//     introduction goes in front of the text of Esther 1:1; no other book may have one
//   - text of a chapter before its first verse (a psalm's title) goes in front of the
//     text of that verse, as the printed text has it
//   - a chapter's lines are "$" and its number, then each verse laid out by
//     text_layout.h from the text of text_normaliser.h
#include <cstdint>
#include <string>
#include <vector>

#include "builder/text_model.h"
#include "builder/usfm_reader.h"
#include "engine/base/status.h"

namespace zelmar::builder {

inline constexpr int kManassehLetteredBook = 13;  // 2 Паралипоменон

// The \id codes of the 77 books, by book index, and of the Prayer of Manasseh.
extern const char* const kBookIds[77];
inline constexpr const char* kManassehId = "MAN";

struct TextStageReport {
  int books = 0;
  int chapters = 0;
  int verses = 0;
  std::uint64_t textBytes = 0;   // characters of all lines
  std::uint64_t codedBytes = 0;  // size of text.d2
  std::uint32_t longestChapterCoded = 0;
};

// Reads every *.usfm file of folder. The status names the file (and line) that
// failed: an invalid argument for a book that cannot be placed, not found for a
// missing folder or book, an I/O error for one that cannot be read.
Status ReadUsfmFolder(const std::string& folder, std::vector<UsfmBook>* books, UsfmBook* manasseh);

// Builds the text from the 77 books (by book index) and the Prayer of Manasseh;
// an invalid argument naming the verse or chapter that cannot be placed.
Status AssembleText(const std::vector<UsfmBook>& books, const UsfmBook& manasseh, BuiltText* text);

// Codes the built text and writes text.d0, text.d1 and text.d2 into folder.
Status WriteTextFiles(const BuiltText& text, const std::string& folder, TextStageReport* report);

// The whole stage: read, assemble, write.
Status RunTextStage(const std::string& usfmFolder, const std::string& outFolder, BuiltText* text,
                    TextStageReport* report);

}  // namespace zelmar::builder
