/*
 * Turns a set of found verse numbers into text, bare references or JSON. CollectFoundVerses joins
 * the verses, their references and the matched words into FoundVerse records, which PrintVerses
 * and PrintJson then write. PrintReferences works on the set directly and needs no records.
 * Strings in the JSON output pass through JsonString, and word offsets count characters, so the
 * text printer has to step through the UTF-8 to place its marks.
 */
#include "cli/search_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/text/bible.h"
#include "engine/text/reference.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::cli {
namespace {

constexpr const char* kColourOn = "\x1b[1;31m";
constexpr const char* kColourOff = "\x1b[0m";

}  // namespace

Status CollectFoundVerses(const BitVector& verses, const Hits& hits, std::vector<FoundVerse>* found) {
  found->clear();
  // Keeps the first failure while the loop goes on, so the caller may still use the other verses.
  Status first;
  FoundVerseTexts texts(&hits);
  FoundVerseText text;
  VerseReferences walk;
  for (int32_t v = verses.FirstSet(); v >= 0; v = verses.NextSet(v)) {
    // A number the walker does not accept is skipped: it gets no record here and no line in
    // PrintReferences.
    if (!walk.Set(v)) continue;
    const Status status = texts.Read(walk.verse(), &text);
    if (!status.ok() && first.ok()) first = status;
    FoundVerse f;
    f.verseNumber = v;
    walk.AppendReference(&f.reference);
    // The parts can be moved out because the next Read fills text again.
    f.text = std::move(text.text);
    f.matches = std::move(text.words);
    found->push_back(std::move(f));
  }
  return first;
}

void PrintVerses(const std::vector<FoundVerse>& found, Marking marking, std::ostream& out) {
  const char* on = marking == Marking::kColour ? kColourOn : "{";
  const char* off = marking == Marking::kColour ? kColourOff : "}";
  for (const FoundVerse& f : found) {
    out << f.reference << ' ';
    // Offsets are in characters; walk the UTF-8 text character by character.
    size_t byte = 0;
    uint32_t character = 0;
    size_t next = 0;
    // Copies characters up to but not including target and never steps back, so the matches have
    // to be in ascending order without overlap. For "В начале был свет." with a match from 13 to
    // 17 it copies 13 characters, then the 4 between the marks, then the full stop.
    auto copyTo = [&](uint32_t target) {
      while (character < target && byte < f.text.size()) {
        size_t pos = byte;
        char32_t cp = 0;
        // A byte that does not decode is copied as it stands and counted as one character; without
        // this step the loop would not advance.
        if (!NextUtf8(f.text, &pos, &cp)) pos = byte + 1;
        out.write(f.text.data() + byte, static_cast<std::streamsize>(pos - byte));
        byte = pos;
        ++character;
      }
    };
    for (; next < f.matches.size(); ++next) {
      const FoundWord& m = f.matches[next];
      copyTo(m.start);
      out << on;
      copyTo(m.end);
      out << off;
    }
    // No text reaches this target, so it copies whatever follows the last match.
    copyTo(UINT32_MAX);
    out << '\n';
  }
}

int32_t PrintReferences(const BitVector& verses, std::ostream& out) {
  // Written in pieces of about 64 KiB: a frequent word prints tens of thousands
  // of lines, and a stream insertion per line cost more than building them.
  constexpr size_t kPiece = size_t{1} << 16;
  int32_t printed = 0;
  std::string pending;
  // The size is tested after a line is added, so pending can run past kPiece by a part of one
  // line; the spare bytes hold that without a reallocation.
  pending.reserve(kPiece + 64);
  VerseReferences walk;
  for (int32_t v = verses.FirstSet(); v >= 0; v = verses.NextSet(v)) {
    if (!walk.Set(v)) continue;
    walk.AppendReference(&pending);
    pending += '\n';
    ++printed;
    if (pending.size() >= kPiece) {
      out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
      pending.clear();
    }
  }
  // Writes the rest that never filled a piece.
  out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  return printed;
}

std::string JsonString(std::string_view utf8) {
  std::string s = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          s += buf;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

void PrintJson(const std::vector<FoundVerse>& found, std::string_view queryUtf8,
               std::string_view booksUtf8, std::ostream& out) {
  out << "{\"query\": " << JsonString(queryUtf8) << ", \"books\": " << JsonString(booksUtf8)
      << ", \"count\": " << found.size() << ", \"verses\": [";
  for (size_t i = 0; i < found.size(); ++i) {
    const FoundVerse& f = found[i];
    out << (i == 0 ? "\n  " : ",\n  ") << "{\"reference\": " << JsonString(f.reference)
        << ", \"verse\": " << f.verseNumber << ", \"text\": " << JsonString(f.text) << ", \"matches\": [";
    for (size_t k = 0; k < f.matches.size(); ++k) {
      const FoundWord& m = f.matches[k];
      out << (k == 0 ? "" : ", ") << "{\"word\": " << m.word << ", \"position\": " << m.position
          << ", \"form\": " << JsonString(m.form) << ", \"start\": " << m.start << ", \"end\": " << m.end
          << "}";
    }
    out << "]}";
  }
  // An empty list closes on the same line, as no verse line was opened.
  out << (found.empty() ? "]}\n" : "\n]}\n");
}

void PrintJsonError(std::string_view queryUtf8, std::string_view booksUtf8, std::string_view messageUtf8,
                    int position, std::ostream& out) {
  out << "{\"query\": " << JsonString(queryUtf8) << ", \"books\": " << JsonString(booksUtf8)
      << ", \"error\": " << JsonString(messageUtf8);
  // Column 0 is a real position, hence the test for negative values alone.
  if (position >= 0) out << ", \"position\": " << position;
  out << "}\n";
}

void PrintQueryError(std::string_view queryUtf8, std::string_view messageUtf8, int position,
                     std::ostream& err) {
  err << messageUtf8 << '\n' << "  " << queryUtf8 << '\n' << "  ";
  // The caret line repeats the two-blank indent of the query line, so position counts from the
  // query's first character.
  for (int i = 0; i < position; ++i) err << ' ';
  err << "^\n";
}

}  // namespace zelmar::cli
