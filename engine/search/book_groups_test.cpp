/*
 * Checks the book group table and the ways into it: from a set to its row, from a name to its row,
 * and from a typed list to a set. Expected rows and books are plain index numbers, so reordering
 * groups or books breaks these tests. One test also runs the same names through ParseReference,
 * which ties list reading to reference reading.
 */
#include "engine/search/book_groups.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "engine/text/reference.h"

#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

// Adding up the flags counts the chosen books because each flag is 0 or 1.
int Count(const BookSet& s) { return std::accumulate(s.begin(), s.end(), 0); }

TEST(BookGroupsTest, RowsHoldTheirBooks) {
  // The sizes check one another: rows 2 and 3 give 50 + 27 = 77, rows 4 to 8 give 5 + 12 + 10 + 19
  // + 4 = 50, rows 11 and 12 give 7 + 14 = 21, and row 13 lacks the 11 books listed below, 77 - 11
  // = 66.
  const int sizes[kBookGroupCount] = {77, 0, 50, 27, 5, 12, 10, 19, 4, 4, 21, 7, 14, 66};
  for (int k = 0; k < kBookGroupCount; ++k) {
    EXPECT_EQ(Count(BookGroupTable[k].books), sizes[k]) << k;
    EXPECT_EQ(BookGroupIndex(BookGroupTable[k].books), k) << "every row is told apart";
  }
  const BookSet& canonical = BookGroupTable[13].books;
  for (int b : {16, 17, 18, 25, 26, 30, 31, 46, 47, 48, 49}) EXPECT_EQ(canonical[b], 0) << b;
  // The 4 Gospels and 21 epistles leave two of the 27 New Testament books, 54 and 76, which belong
  // to neither group.
  EXPECT_EQ(BookGroupTable[10].books[54], 0) << "Деяния is no epistle";
  EXPECT_EQ(BookGroupTable[10].books[76], 0);
  EXPECT_EQ(BookGroupTable[3].books[54], 1);
}

TEST(BookGroupsTest, LabelsAndNames) {
  BookSet one{};
  one[7] = 1;
  EXPECT_EQ(BookGroupIndex(one), kNoGroupLabel);
  EXPECT_EQ(BookSetLabels[kNoGroupLabel], testing::Win("Выбранные книги"));
  EXPECT_EQ(BookSetLabels[1], testing::Win("Книги не заданы"));
  EXPECT_EQ(BookGroupIndex(AllBooks()), 0);

  // A name must match as a whole: "Послания" is row 10 although the name of row 12 begins with it.
  // Label 14 stands for no row and so gives -1, as does the name of a single book.
  struct Case {
    const char* name;
    int row;
  } cases[] = {
      {"Новый завет", 3}, {"новый ЗАВЕТ", 3}, {"New testament", 3}, {"Евангелия", 9},
      {"Gospels", 9},     {"Канонические", 13}, {"Соборные посл", 11}, {"Соборные Послания", 11},
      {"Исторические книги ВЗ", 5}, {"Исторические", 5}, {"Все книги", 0}, {"Книги не заданы", 1},
      {"Выбранные книги", -1}, {"Послания", 10}, {"Послания Павла", 12}, {"Бытие", -1},
      {"Включить все", 0}, {"Исключить все", 1}, {"AT others", 8}, {"Catholic epistoles", 11},
      {"Selected books", -1}, {"Selected books...", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindBookGroup(testing::Win(c.name)), c.row) << c.name;
}

// A reference and a book list read book names by one rule: what names a book in
// one names the same book in the other, and what one refuses the other refuses.
TEST(BookGroupsTest, BookNamesAsReferencesAndListsReadThem) {
  struct Case {
    const char* name;
    int book;  // -1: refused by both
  } cases[] = {
      {"Ин", 53},          {"ин", 53},           {"ИН", 53},           {"Ин.", 53},
      {" Ин ", 53},        {"От Иоанна", 53},    {"от иоанна", 53},    {"ОтИоанна", 53},
      {"От-Иоанна", 53},   {"1 Ин", 58},         {"1Ин", 58},          {"1ин.", 58},
      {"1 Иоанна", 58},    {"Прем. Соломона", 25}, {"Прем Соломона", 25}, {"прем.соломона", 25},
      {"Прем", 25},        {"Иисус сын Сирахов", 26}, {"Сир", 26},     {"Посл Иер", 30},
      {"Послание Иеремии", 30}, {"Иуд", 61},     {"Иуды", 61},         {"Иудифь", 18},
      {"Ис", 27},          {"Исх", 1},           {"Исаия", 27},        {"ёсфирь", 19},
      {"ЕСФИРЬ", 19},      {"К Римлянам", 62},   {"кримлянам", 62},    {"Откр", 76},
      {"", -1},            {"Ивн", -1},          {"Иоанна", -1},       {"Инн", -1},
      {"Ин!", -1},         {"Ин-", -1},          {"Мф Мк", -1},        {"4 Ин", -1},
      {"1", -1},           {"Jn", -1},           {"Bc", -1},           {"Ин∑", -1},
  };
  for (const Case& c : cases) {
    Reference reference;
    const Status read = ParseReference(c.name, &reference);
    // A text read with a chapter is more than a book name, so it counts as refused here.
    const int asReference = read.ok() && !reference.hasChapter ? reference.book : -1;
    BookSet books{};
    const Status listed = ParseBookList(c.name, &books, "the list");
    int asList = -1;
    if (listed.ok()) {
      EXPECT_EQ(Count(books), 1) << c.name;
      // Keeps the last index that is set, which is the one book when the count above holds.
      for (int b = 0; b < kBookCount; ++b) asList = books[b] != 0 ? b : asList;
    } else {
      EXPECT_TRUE(listed.IsInvalidArgument()) << c.name;
    }
    EXPECT_EQ(asReference, c.book) << c.name;
    EXPECT_EQ(asList, c.book) << c.name;
  }
}

TEST(BookGroupsTest, BookListsInUtf8) {
  BookSet books{};
  ASSERT_TRUE(ParseBookList("Мф, 1Ин., новый завЁт", &books, "--books").IsInvalidArgument())
      << "a group is the whole list or none of it";
  ASSERT_TRUE(ParseBookList("Мф, 1Ин.,ОТКР", &books, "--books").ok());
  // The count rules out further books and the sum below rules out a missing one, so together they
  // fix the set to 50, 58 and 76.
  EXPECT_EQ(Count(books), 3);
  EXPECT_EQ(books[50] + books[58] + books[76], 3);
  ASSERT_TRUE(ParseBookList(" новый завЁт ", &books, "--books").ok());
  EXPECT_EQ(books, BookGroupTable[3].books);

  // An unknown name comes back with Ё already turned into Е. The byte offset counts from 0 in
  // UTF-8: two letters take 4 bytes, comma and blank 2, two more letters 4, so ∑ stands at byte
  // 10.
  struct Refused {
    const char* text;
    const char* message;
  } refused[] = {
      {"Мф, Нет такой", "unknown book or book group: Нет такой"},
      {"Мф, Ёж", "unknown book or book group: Еж"},
      {" , ,", "--books names no book"},
      {"Мф, Ин∑", "cannot use the character at byte 10 of \"Мф, Ин∑\" (not a character of the Russian text)"},
  };
  for (const Refused& r : refused) {
    const Status status = ParseBookList(r.text, &books, "--books");
    EXPECT_TRUE(status.IsInvalidArgument()) << r.text;
    EXPECT_EQ(status.message(), r.message) << r.text;
  }
}

}  // namespace
}  // namespace zelmar
