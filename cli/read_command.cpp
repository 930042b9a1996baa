#include <ostream>

#include "cli/commands.h"
#include "engine/text/reference.h"
#include "engine/text/utf8_codepages.h"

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

namespace {

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

int RunRead(const std::vector<std::string>& args, CommandContext& context) {
  if (args.empty()) {
    context.err << "zelmar-cli read: give a reference, as in \"Ин 3:16\"\n" << kReadUsage;
    return kExitNotFound;
  }
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  Reference reference;
  std::vector<TVerse> verses;
  std::string error;
  if (!ParseReference(text, &reference, &error) || !ResolveReference(reference, &verses, &error)) {
    context.err << "zelmar-cli read: " << error << "\n";
    return kExitNotFound;
  }
  for (const TVerse& verse : verses) {
    context.out << Cp1251ToUtf8(ReferenceText(verse)) << '\t' << Trimmed(Cp866ToUtf8(verse.Text())) << '\n';
  }
  context.out.flush();
  return context.out ? kExitOk : kExitFailure;
}

}  // namespace zelmar::cli
