#include "engine/text/typed_text.h"

#include "engine/text/utf8_codepages.h"

namespace zelmar {
namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

Status TypedTextTo1251(std::string_view utf8, std::string* out) {
  // Both letters are two bytes, so the offsets stay those of the given text.
  std::string text(utf8);
  ReplaceAll(text, "\xD1\x91", "\xD0\xB5");  // ё -> е
  ReplaceAll(text, "\xD0\x81", "\xD0\x95");  // Ё -> Е
  std::size_t failedAt = 0;
  if (!Utf8ToCp1251(text, out, &failedAt)) {
    return Status::InvalidArgument("cannot use the character at byte " + std::to_string(failedAt) + " of \"" +
                                   std::string(utf8) + "\" (not a character of the Russian text)");
  }
  return Status::OK();
}

}  // namespace zelmar
