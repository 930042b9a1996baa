#include "engine/search/book_groups.h"

#include <initializer_list>
#include <string>

#include "engine/text/book_names.h"
#include "engine/text/charset.h"
#include "engine/text/typed_text.h"
#include "engine/text/utf8_codepages.h"

namespace zelmar {
namespace {

struct Span {
  int first;
  int last;
};

BookSet Books(std::initializer_list<Span> spans) {
  BookSet s{};
  for (const Span& span : spans) {
    for (int b = span.first; b <= span.last; ++b) s[static_cast<size_t>(b)] = 1;
  }
  return s;
}

// All books but 2 Ездры, Товит, Иудифь, Прем. Соломона, Сирах, Послание Иеремии,
// Варух, the three Маккавейские and 3 Ездры.
BookSet Canonical() {
  BookSet s = Books({{0, kBookCount - 1}});
  for (int b : {16, 17, 18, 25, 26, 30, 31, 46, 47, 48, 49}) s[static_cast<size_t>(b)] = 0;
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower1251(static_cast<unsigned char>(a[i])) != Lower1251(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The labels and other names are those the program shows for the rows (its status
// bar, menu items and book dialog buttons), so that a book list may use any of them.
const std::array<BookGroup, kBookGroupCount> BookGroupTable = {{
    // Все книги / All books / Включить все
    {"\xC2\xF1\xE5 \xEA\xED\xE8\xE3\xE8", {"All books", "\xC2\xEA\xEB\xFE\xF7\xE8\xF2\xFC \xE2\xF1\xE5"},
     Books({{0, 76}})},
    // Книги не заданы / Исключить все
    {"\xCA\xED\xE8\xE3\xE8 \xED\xE5 \xE7\xE0\xE4\xE0\xED\xFB", {"\xC8\xF1\xEA\xEB\xFE\xF7\xE8\xF2\xFC \xE2\xF1\xE5"},
     Books({})},
    // Ветхий завет / Old testament
    {"\xC2\xE5\xF2\xF5\xE8\xE9 \xE7\xE0\xE2\xE5\xF2", {"Old testament"}, Books({{0, 49}})},
    // Новый завет / New testament
    {"\xCD\xEE\xE2\xFB\xE9 \xE7\xE0\xE2\xE5\xF2", {"New testament"}, Books({{50, 76}})},
    // Пятикнижие / Pentateuch
    {"\xCF\xFF\xF2\xE8\xEA\xED\xE8\xE6\xE8\xE5", {"Pentateuch"}, Books({{0, 4}})},
    // Исторические книги ВЗ / AT Historical / Исторические
    {"\xC8\xF1\xF2\xEE\xF0\xE8\xF7\xE5\xF1\xEA\xE8\xE5 \xEA\xED\xE8\xE3\xE8 \xC2\xC7",
     {"AT Historical", "\xC8\xF1\xF2\xEE\xF0\xE8\xF7\xE5\xF1\xEA\xE8\xE5"}, Books({{5, 16}})},
    // Учительные книги ВЗ / AT Sermons / Учительные
    {"\xD3\xF7\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE5 \xEA\xED\xE8\xE3\xE8 \xC2\xC7",
     {"AT Sermons", "\xD3\xF7\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE5"}, Books({{17, 26}})},
    // Пророческие книги ВЗ / AT Prophets / Пророческие
    {"\xCF\xF0\xEE\xF0\xEE\xF7\xE5\xF1\xEA\xE8\xE5 \xEA\xED\xE8\xE3\xE8 \xC2\xC7",
     {"AT Prophets", "\xCF\xF0\xEE\xF0\xEE\xF7\xE5\xF1\xEA\xE8\xE5"}, Books({{27, 45}})},
    // Прочие книги ВЗ / AT Others / Прочие
    {"\xCF\xF0\xEE\xF7\xE8\xE5 \xEA\xED\xE8\xE3\xE8 \xC2\xC7", {"AT Others", "\xCF\xF0\xEE\xF7\xE8\xE5"},
     Books({{46, 49}})},
    // Евангелия / Gospels
    {"\xC5\xE2\xE0\xED\xE3\xE5\xEB\xE8\xFF", {"Gospels"}, Books({{50, 53}})},
    // Послания / Epistoles
    {"\xCF\xEE\xF1\xEB\xE0\xED\xE8\xFF", {"Epistoles"}, Books({{55, 75}})},
    // Соборные Послания / Catholic epistoles / Соборные посл
    {"\xD1\xEE\xE1\xEE\xF0\xED\xFB\xE5 \xCF\xEE\xF1\xEB\xE0\xED\xE8\xFF",
     {"Catholic epistoles", "\xD1\xEE\xE1\xEE\xF0\xED\xFB\xE5 \xEF\xEE\xF1\xEB"}, Books({{55, 61}})},
    // Послания Павла / Paul epistoles
    {"\xCF\xEE\xF1\xEB\xE0\xED\xE8\xFF \xCF\xE0\xE2\xEB\xE0", {"Paul epistoles"}, Books({{62, 75}})},
    // Канонические
    {"\xCA\xE0\xED\xEE\xED\xE8\xF7\xE5\xF1\xEA\xE8\xE5", {}, Canonical()},
}};

const std::array<const char*, kBookGroupCount + 1> BookSetLabels = [] {
  std::array<const char*, kBookGroupCount + 1> labels{};
  for (int k = 0; k < kBookGroupCount; ++k) labels[static_cast<size_t>(k)] = BookGroupTable[static_cast<size_t>(k)].label;
  labels[kNoGroupLabel] = "\xC2\xFB\xE1\xF0\xE0\xED\xED\xFB\xE5 \xEA\xED\xE8\xE3\xE8";  // Выбранные книги
  return labels;
}();

BookSet AllBooks() { return BookGroupTable[0].books; }

int BookGroupIndex(const BookSet& set) {
  for (int k = 0; k < kBookGroupCount; ++k) {
    if (BookGroupTable[static_cast<size_t>(k)].books == set) return k;
  }
  return kNoGroupLabel;
}

int FindBookGroup(std::string_view name) {
  for (int k = 0; k < kBookGroupCount; ++k) {
    const BookGroup& g = BookGroupTable[static_cast<size_t>(k)];
    if (SameText(g.label, name)) return k;
    for (const char* other : g.otherNames) {
      if (other != nullptr && SameText(other, name)) return k;
    }
  }
  return -1;
}

bool ParseBookList1251(std::string_view booksText, BookSet* books, std::string* unknown) {
  unknown->clear();
  const int group = FindBookGroup(Trim(booksText));
  if (group >= 0) {
    *books = BookGroupTable[static_cast<size_t>(group)].books;
    return true;
  }
  BookSet chosen{};
  int count = 0;
  std::string_view rest = booksText;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (item.empty()) continue;
    const int book = FindBookName1251(item);
    if (book < 0) {
      *unknown = std::string(item);
      return false;
    }
    chosen[static_cast<size_t>(book)] = 1;
    ++count;
  }
  if (count == 0) return false;
  *books = chosen;
  return true;
}

Status ParseBookList(std::string_view utf8, BookSet* books, std::string_view listName) {
  std::string text;
  if (Status status = TypedTextTo1251(utf8, &text); !status.ok()) return status;
  std::string unknown;
  if (ParseBookList1251(text, books, &unknown)) return Status::OK();
  if (unknown.empty()) return Status::InvalidArgument(std::string(listName) + " names no book");
  return Status::InvalidArgument("unknown book or book group: " + Cp1251ToUtf8(unknown));
}

}  // namespace zelmar
