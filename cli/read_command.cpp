/*
 * Joins the arguments into one reference, has ReadReference expand it into verses and prints them
 * with their text. The first failure stops the run, and its status gives the exit code; lines
 * already written stay written.
 */
#include <ostream>

#include "cli/commands.h"
#include "engine/search/verse_texts.h"
#include "engine/text/reference.h"

namespace zelmar::cli {

const char* const kReadUsage =
    "Usage: zelmar-cli [--data DIR] read REFERENCE\n"
    "\n"
    "Prints the verses of a chapter, a verse or a range of verses, one verse a line:\n"
    "its reference (\"Ин 3:16\"), a tab, its text. What it prints reads back.\n"
    "\n"
    "  zelmar-cli read Ин 3:16\n"
    "  zelmar-cli read \"От Иоанна 3:16-18\"\n"
    "  zelmar-cli read Быт 1\n"
    "  zelmar-cli read Сир 0            (the prologue of Sirach; Сир 0:1 its first verse)\n"
    "  zelmar-cli read 2 Пар 36:23а     (a lettered verse)\n"
    "\n"
    "The book is a full or a short name of the book list, in any case; ё is read as е.\n"
    "A book alone prints the whole book. An unknown book, chapter or verse is an\n"
    "error (exit status 2).\n";

int RunRead(const std::vector<std::string>& args, CommandContext& context) {
  if (args.empty()) {
    context.err << "zelmar-cli read: give a reference, as in \"Ин 3:16\"\n" << kReadUsage;
    return kExitBadInput;
  }
  std::string text;
  // An unquoted reference arrives split by the shell, so the pieces are joined by blanks again:
  // "Ин" and "3:16" become "Ин 3:16".
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  std::vector<TVerse> verses;
  if (const Status status = ReadReference(text, &verses); !status.ok()) {
    context.err << "zelmar-cli read: " << status.message() << "\n";
    return ExitCodeOf(status);
  }
  for (const TVerse& verse : verses) {
    // From here on text no longer holds the reference; it is the buffer that takes the decoded
    // verse.
    const Status status = VerseText(verse, &text);
    if (!status.ok()) {
      context.err << "zelmar-cli read: " << status.message() << ": " << ReferenceText(verse)
                  << " does not decode as the database says (the file is damaged)\n";
      return ExitCodeOf(status);
    }
    context.out << ReferenceText(verse) << '\t' << text << '\n';
  }
  // Flushed before the stream is tested, so that a write failing this late still changes the exit
  // status.
  context.out.flush();
  return context.out ? kExitOk : kExitFailure;
}

}  // namespace zelmar::cli
