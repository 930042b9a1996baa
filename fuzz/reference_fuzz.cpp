// References and book lists as typed (UTF-8, or any bytes): a reference read and
// resolved in the database built from the real text, each verse it names printed
// and read back as itself; a book list read, naming at least one book when taken.
#include <string>
#include <string_view>
#include <vector>

#include "engine/database.h"
#include "engine/search/book_groups.h"
#include "engine/text/bible.h"
#include "engine/text/reference.h"
#include "fuzz/fuzz_support.h"

namespace {

bool open = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  open = zelmar::fuzz::OpenRealDatabase("references are only parsed");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zelmar::BookSet books{};
  const zelmar::Status listed = zelmar::ParseBookList(text, &books, "the list");
  if (listed.ok()) {
    int chosen = 0;
    for (auto flag : books) chosen += flag;
    // Row 1 of the groups ("Книги не заданы") is the one list that names none.
    ZELMAR_FUZZ_CHECK(chosen > 0 || books == zelmar::BookGroupTable[1].books);
  } else {
    ZELMAR_FUZZ_CHECK(listed.IsInvalidArgument() && !listed.message().empty());
  }

  zelmar::Reference reference;
  const zelmar::Status parsed = zelmar::ParseReference(text, &reference);
  if (!parsed.ok()) {
    ZELMAR_FUZZ_CHECK(parsed.IsInvalidArgument() && !parsed.message().empty());
    return 0;
  }
  ZELMAR_FUZZ_CHECK(reference.book >= 0 && reference.book < zelmar::kBookCount);
  if (!open) return 0;
  std::vector<zelmar::TVerse> verses;
  const zelmar::Status resolved = zelmar::ResolveReference(reference, &verses);
  if (!resolved.ok()) {
    ZELMAR_FUZZ_CHECK(resolved.IsInvalidArgument() && verses.empty());
    return 0;
  }
  ZELMAR_FUZZ_CHECK(!verses.empty());
  // A whole book is many verses; the first and the last stand for them.
  for (const zelmar::TVerse* verse : {&verses.front(), &verses.back()}) {
    ZELMAR_FUZZ_CHECK(verse->IsValid() && verse->chapter.book.bookIndex == reference.book);
    zelmar::TVerse back;
    ZELMAR_FUZZ_CHECK(zelmar::FirstVerseOfReference(zelmar::ReferenceText(*verse), &back));
    ZELMAR_FUZZ_CHECK(back.verseNumber == verse->verseNumber);
  }
  return 0;
}
