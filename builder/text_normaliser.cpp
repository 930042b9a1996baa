/*
 * Converts the spans of a verse, code point by code point, into one line of code page 866.
 * NormaliseSpans decodes, refuses and maps characters, while Writer places blanks and '%' marks by
 * looking at what it has already written. One Writer serves all the spans, so words and blanks run
 * on across span borders. After a failure the output keeps the part converted so far.
 */
#include "builder/text_normaliser.h"

#include <cstdio>

#include "engine/search/lexer.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar::builder {
namespace {

std::string Describe(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string shown;
  if (c >= 0x20 && c != 0x7F) {
    AppendUtf8(c, &shown);
    return std::string(code) + " '" + shown + "'";
  }
  return code;
}

class Writer {
 public:
  explicit Writer(std::string* out) : out_(out) { out_->clear(); }

  // The blank is only noted here and written by the next Put. So a run gives one blank, a trailing
  // one is never written, and a leading one is ignored while the output is empty.
  void Space() { pendingSpace_ = !out_->empty(); }

  void Put(unsigned char c, bool added) {
    if (pendingSpace_) {
      out_->push_back(' ');
      pendingSpace_ = false;
    }
    // The pending blank has to be written before this test, because InsideWord judges by the last
    // byte.
    if (added && IsDosLetter(c) && !InsideWord()) out_->push_back('%');
    out_->push_back(static_cast<char>(c));
  }

 private:
  // A letter continues a word after a letter, or after a hyphen that follows one.
  bool InsideWord() const {
    const std::size_t n = out_->size();
    if (n == 0) return false;
    const auto last = static_cast<unsigned char>((*out_)[n - 1]);
    if (IsDosLetter(last)) return true;
    return last == '-' && n >= 2 && IsDosLetter(static_cast<unsigned char>((*out_)[n - 2]));
  }

  std::string* out_;
  bool pendingSpace_ = false;
};

}  // namespace

Status NormaliseSpans(const std::vector<UsfmSpan>& spans, const std::string& file, std::string* out) {
  Writer writer(out);
  for (const UsfmSpan& span : spans) {
    const auto fail = [&](const std::string& reason) {
      return Status::InvalidArgument(file + ":" + std::to_string(span.line) + ": " + reason);
    };
    std::size_t pos = 0;
    while (pos < span.text.size()) {
      char32_t c = 0;
      if (!NextUtf8(span.text, &pos, &c)) return fail("the text is not valid UTF-8");
      // Tab and line breaks must be caught here, or the control character check below would refuse
      // them.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0) {
        writer.Space();
        continue;
      }
      if (c >= 0x0300 && c <= 0x036F) continue;  // combining accents
      if (c == '#' || c == '$' || c == '%') {
        return fail("the markup character '" + std::string(1, static_cast<char>(c)) + "' in the text");
      }
      c = FoldYo(c);  // the text has no ё
      switch (c) {
        case 0x00AB: case 0x00BB: case 0x201E: case 0x201C: case 0x201D: c = '"'; break;
        case 0x2014: case 0x2013: case 0x2010: c = '-'; break;
        default: break;
      }
      // One character becomes three, so it cannot go through the single-byte mapping below.
      if (c == 0x2026) {
        for (int i = 0; i < 3; ++i) writer.Put('.', span.added);
        continue;
      }
      if (c < 0x20 || c == 0x7F) return fail("the control character " + Describe(c) + " in the text");
      const int byte = UnicodeToCp866(c);
      if (byte < 0) return fail("the character " + Describe(c) + " has no place in code page 866");
      writer.Put(static_cast<unsigned char>(byte), span.added);
    }
  }
  return Status::OK();
}

}  // namespace zelmar::builder
