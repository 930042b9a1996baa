#include "engine/text/typed_text.h"

#include "engine/text/utf8_codepages.h"
#include "engine/text/yo_folding.h"

namespace zelmar {
Status TypedTextTo1251(std::string_view utf8, std::string* out) {
  // Offsets of the folded text are those of the given text.
  const std::string text = FoldYoUtf8(utf8);
  std::size_t failedAt = 0;
  if (!Utf8ToCp1251(text, out, &failedAt)) {
    return Status::InvalidArgument("cannot use the character at byte " + std::to_string(failedAt) + " of \"" +
                                   std::string(utf8) + "\" (not a character of the Russian text)");
  }
  return Status::OK();
}

}  // namespace zelmar
