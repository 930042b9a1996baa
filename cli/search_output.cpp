#include "cli/search_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/text/bible.h"
#include "engine/search/chapter_prep.h"
#include "engine/text/reference.h"
#include "engine/text/utf8_codepages.h"
#include "engine/text/verse_text.h"

namespace zelmar::cli {
namespace {

constexpr const char* kColourOn = "\x1b[1;31m";
constexpr const char* kColourOff = "\x1b[0m";

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<FoundVerse> CollectFoundVerses(const BitVector& verses, const Hits& hits) {
  std::vector<FoundVerse> out;
  std::vector<Highlight> highlights;
  int32_t preparedChapter = -1;
  std::string prepared;
  for (int32_t v = verses.FirstSet(); v >= 0; v = verses.NextSet(v)) {
    TVerse verse;
    if (!verse.Set(v)) continue;
    if (verse.chapter.chapterIndex != preparedChapter) {
      PrepareChapter(&hits, verse.chapter, highlights);
      prepared = ChapterBuffer();
      preparedChapter = verse.chapter.chapterIndex;
    }
    FoundVerse f;
    f.verseNumber = v;
    f.reference = Cp1251ToUtf8(ReferenceText(verse));
    const TextRange range = VerseRange(verse);
    // The verse's stretch without its label and the blank after it, and without the
    // line end before the next verse.
    size_t start = range.start;
    size_t end = std::min<size_t>(range.end, prepared.size());
    while (start < end && !IsBlank(prepared[start])) ++start;
    while (start < end && prepared[start] == ' ') ++start;
    while (end > start && IsBlank(prepared[end - 1])) --end;
    f.text = Cp866ToUtf8(std::string_view(prepared).substr(start, end - start));

    for (const Highlight& h : highlights) {
      if (h.kind != kHighlightFound || h.start < start || h.end > end) continue;
      FoundVerse::Match m;
      m.position = h.position;
      m.word = static_cast<int>(h.word);
      m.form = Cp866ToUtf8(std::string_view(prepared).substr(h.start, h.end - h.start));
      m.start = static_cast<uint32_t>(h.start - start);
      m.end = static_cast<uint32_t>(h.end - start);
      f.matches.push_back(std::move(m));
    }
    out.push_back(std::move(f));
  }
  return out;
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
    auto copyTo = [&](uint32_t target) {
      while (character < target && byte < f.text.size()) {
        size_t pos = byte;
        char32_t cp = 0;
        if (!NextUtf8(f.text, &pos, &cp)) pos = byte + 1;
        out.write(f.text.data() + byte, static_cast<std::streamsize>(pos - byte));
        byte = pos;
        ++character;
      }
    };
    for (; next < f.matches.size(); ++next) {
      const FoundVerse::Match& m = f.matches[next];
      copyTo(m.start);
      out << on;
      copyTo(m.end);
      out << off;
    }
    copyTo(UINT32_MAX);
    out << '\n';
  }
}

int32_t PrintReferences(const BitVector& verses, std::ostream& out) {
  int32_t printed = 0;
  std::string line;
  for (int32_t v = verses.FirstSet(); v >= 0; v = verses.NextSet(v)) {
    TVerse verse;
    if (!verse.Set(v)) continue;
    line = Cp1251ToUtf8(ReferenceText(verse));
    line += '\n';
    out << line;
    ++printed;
  }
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
      const FoundVerse::Match& m = f.matches[k];
      out << (k == 0 ? "" : ", ") << "{\"word\": " << m.word << ", \"position\": " << m.position
          << ", \"form\": " << JsonString(m.form) << ", \"start\": " << m.start << ", \"end\": " << m.end
          << "}";
    }
    out << "]}";
  }
  out << (found.empty() ? "]}\n" : "\n]}\n");
}

void PrintJsonError(std::string_view queryUtf8, std::string_view booksUtf8, std::string_view messageUtf8,
                    int position, std::ostream& out) {
  out << "{\"query\": " << JsonString(queryUtf8) << ", \"books\": " << JsonString(booksUtf8)
      << ", \"error\": " << JsonString(messageUtf8);
  if (position >= 0) out << ", \"position\": " << position;
  out << "}\n";
}

void PrintQueryError(std::string_view queryUtf8, std::string_view messageUtf8, int position,
                     std::ostream& err) {
  err << messageUtf8 << '\n' << "  " << queryUtf8 << '\n' << "  ";
  for (int i = 0; i < position; ++i) err << ' ';
  err << "^\n";
}

}  // namespace zelmar::cli
