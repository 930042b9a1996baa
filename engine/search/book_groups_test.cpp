#include "engine/search/book_groups.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

int Count(const BookSet& s) { return std::accumulate(s.begin(), s.end(), 0); }

TEST(BookGroupsTest, RowsHoldTheirBooks) {
  const int sizes[kBookGroupCount] = {77, 0, 50, 27, 5, 12, 10, 19, 4, 4, 21, 7, 14, 66};
  for (int k = 0; k < kBookGroupCount; ++k) {
    EXPECT_EQ(Count(BookGroupTable[k].books), sizes[k]) << k;
    EXPECT_EQ(BookGroupIndex(BookGroupTable[k].books), k) << "every row is told apart";
  }
  const BookSet& canonical = BookGroupTable[13].books;
  for (int b : {16, 17, 18, 25, 26, 30, 31, 46, 47, 48, 49}) EXPECT_EQ(canonical[b], 0) << b;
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

}  // namespace
}  // namespace zelmar
