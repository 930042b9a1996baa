/*
 * Runs the text stage over a folder of small USFM books and checks both outcomes: a text that
 * reads back through the engine, and a refusal that names its place. Build writes the fixture
 * files, with some books replaced, and runs RunTextStage into a second temporary folder. The first
 * test then adds an empty index and opens the database there before Verse reads anything, so those
 * steps must keep their order. The second test opens no database; it runs a table of faulty inputs
 * and compares code and message.
 */
#include "builder/text_stage.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/bible.h"
#include "engine/database.h"
#include "engine/text/utf8_codepages.h"
#include "tests/support/index_fixture.h"
#include "tests/support/usfm_fixture.h"

namespace zelmar::builder {
namespace {

using zelmar::testing::DefaultBookText;
using zelmar::testing::TempDir;
using zelmar::testing::WriteUsfmFolder;

class TextStageTest : public ::testing::Test {
 protected:
  // Builds from the fixture folder with some files replaced; the error, or empty.
  std::string Build(const std::map<int, std::string>& texts = {}) {
    // The keys are book indexes from 0, so key 1 is 02-book.usfm; -1 is the Prayer of Manasseh. An
    // empty text makes the book count as missing, as the expected errors below show.
    WriteUsfmFolder(usfm_.path(), texts);
    const Status built = RunTextStage(usfm_.path(), out_.path(), &text_, &report_);
    return built.message();
  }

  // Reads a verse back through the engine, in UTF-8, as "ref|text".
  static std::string Verse(int book, int chapterPosition, int versePosition) {
    // Both positions count from 0 and are not the printed numbers: Sirach's chapter 0 is at
    // position 0, its chapter 1 at position 1.
    TBook b;
    TChapter c;
    TVerse v;
    if (!b.Set(book) || !b.Child(c, chapterPosition) || !c.Child(v, versePosition)) return "(none)";
    return Cp1251ToUtf8(v.ShortName()) + "|" + Cp866ToUtf8(v.Text());
  }

  // Runs even when an ASSERT has left the test early, and before the temporary folders are
  // destroyed.
  void TearDown() override { CloseDatabase(); }

  TempDir usfm_;
  TempDir out_;
  BuiltText text_;
  TextStageReport report_;
};

TEST_F(TextStageTest, BuildsTheBookTableFromTheFiles) {
  std::string psalms = DefaultBookText(21);
  psalms += "\\c 2\n\\m Псалом \\add Давида\\add*.\n\\p \\v 1 Зачем мятутся народы?\n";
  // The first \va stands after the text of verse 1 and so opens a verse of its own, 2; the second
  // follows \v 2 directly and renumbers that verse to 3.
  std::string proverbs =
      "\\id PRO\n\\c 1\n\\p \\v 1 Раз.\n\\p \\va 2\\va* [Вставка.]\n\\p \\v 2 \\va 3\\va* Три \\f + \\ft сноска\\f*слова.\n";
  // Forty words of six letters and digits, each with a blank, make 280 characters, which cannot
  // fit into one line of 80.
  std::string long_verse = "\\id JHN\n\\c 1\n\\p \\v 1";
  for (int i = 0; i < 40; ++i) long_verse += " слово" + std::to_string(i % 10);
  long_verse += "\n";
  ASSERT_EQ(Build({{21, psalms}, {22, proverbs}, {53, long_verse}}), "");
  EXPECT_EQ(report_.books, 77);
  EXPECT_EQ(report_.chapters, 77 + 1 + 1 + 1);  // Sirach 0, 2 Chronicles 2, Psalm 2
  // Two verses a book, then 2 in Sirach's prologue, 2 in 2 Chronicles 2, 3 lettered ones of the
  // prayer, 1 in Psalm 2, 1 more in Proverbs and 1 fewer in John: 162.
  EXPECT_EQ(report_.verses, 77 * 2 + 2 + 2 + 3 + 1 + 1 - 1);
  EXPECT_GT(report_.textBytes, report_.codedBytes);

  ASSERT_EQ(testing::WriteEmptyIndex(out_.path()), "");  // the text stage writes the text files only
  ASSERT_EQ(OpenDatabase(out_.path().c_str()), nullptr);
  EXPECT_EQ(Verse(0, 0, 0), "Быт 1 1| Начало книги 1. ");
  // Sirach's prologue is chapter 0, a verse per paragraph.
  EXPECT_EQ(Verse(26, 0, 0), "Сир 1| Первое слово. ");
  // The single number is the verse of the prologue, not a chapter.
  EXPECT_EQ(Verse(26, 0, 1), "Сир 2| Второе слово. ");
  EXPECT_EQ(Verse(26, 1, 0), "Сир 1 1| Начало книги 27. ");
  // Esther's opening goes in front of 1:1.
  EXPECT_EQ(Verse(19, 0, 0), "Есф 1 1| [Сон Мардохея.] Начало книги 20. ");
  // The Prayer of Manasseh follows the last verse of 2 Chronicles.
  EXPECT_EQ(Verse(13, 1, 1), "2 Пар 2 2| Два. ");
  // The lettered verses take the positions after verse 2, so 2а is at position 2, 2в at 4, and
  // position 5 is past the end.
  EXPECT_EQ(Verse(13, 1, 2), "2 Пар 2 2а| Господи. ");
  EXPECT_EQ(Verse(13, 1, 4), "2 Пар 2 2в| Аминь. ");
  EXPECT_EQ(Verse(13, 1, 5), "(none)");
  // A psalm's title is the start of its first verse; the marks stay in the chapter.
  EXPECT_EQ(Verse(21, 1, 0), "Пс 2 1| Псалом Давида. Зачем мятутся народы? ");
  TChapter psalm;
  ASSERT_TRUE(psalm.Set(BookTable()[21].firstChapter + 1));
  EXPECT_EQ(Cp866ToUtf8(psalm.Text()), "$2 #1 Псалом %Давида. Зачем мятутся народы? ");
  // \va numbers; the footnote goes, the words around it meet.
  EXPECT_EQ(Verse(22, 0, 1), "Притч 1 2| [Вставка.] ");
  EXPECT_EQ(Verse(22, 0, 2), "Притч 1 3| Три слова. ");
  // A long verse is wrapped and read back whole.
  const BuiltChapter& john = text_.chapters[BookTable()[53].firstChapter];
  ASSERT_EQ(john.verses.size(), 1u);
  EXPECT_GT(john.verses[0].lines.size(), 1u);
  std::string words;
  for (int i = 0; i < 40; ++i) words += " слово" + std::to_string(i % 10);
  EXPECT_EQ(Verse(53, 0, 0), "Ин 1 1|" + words + " ");
}

// 250 verses of random letters: more coded bytes than a reader decodes a chapter.
std::string OversizedChapter() {
  std::string text = "\\id GEN\n\\c 1\n";
  // A fixed seed gives the same chapter on every run. The verse count stays under 255 and the
  // words under 80 characters, so that only the size of the chapter can be refused.
  unsigned seed = 1;
  for (int v = 1; v <= 250; ++v) {
    text += "\\p \\v " + std::to_string(v);
    for (int w = 0; w < 12; ++w) {
      text += ' ';
      for (int k = 0; k < 9; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits, as the low bits of such a generator repeat after a few steps; the
        // remainder picks one of the 32 letters а .. я.
        AppendUtf8(0x0430 + (seed >> 16) % 32, &text);
      }
    }
    text += "\n";
  }
  return text;
}

TEST_F(TextStageTest, RefusedInputNamesFileLineAndWhat) {
  const std::string g = "\\id GEN\n\\c 1\n\\p \\v 1 Раз.\n";
  using C = Status::Code;
  const struct {
    const char* what;
    std::map<int, std::string> texts;
    std::string error;
    C code = C::kInvalidArgument;
  } cases[] = {
      {"euro sign", {{0, g + "\\v 2 Цена €.\n"}}, "01-book.usfm:4: the character U+20AC '€' has no place in code page 866"},
      {"markup", {{0, g + "\\v 2 Номер #2.\n"}}, "01-book.usfm:4: the markup character '#' in the text"},
      {"verse gap", {{0, g + "\\v 3 Три.\n"}}, "01-book.usfm:4: verse 3 follows verse 1 in chapter 1"},
      {"chapter gap", {{0, g + "\\c 3\n\\p \\v 1 Раз.\n"}}, "01-book.usfm:4: chapter 3 follows chapter 1"},
      {"verse 0", {{0, "\\id GEN\n\\c 1\n\\p \\v 0 Ноль.\n"}}, "01-book.usfm:3: verse number 0 is outside 1 .. 255"},
      {"no verses", {{0, "\\id GEN\n\\c 1\n\\p Раз.\n"}}, "01-book.usfm:2: chapter 1 has no verses"},
      {"missing book", {{1, ""}}, "no file for the book Исход (\\id EXO)", C::kNotFound},
      {"missing prayer", {{-1, ""}}, "no file for the Prayer of Manasseh (\\id MAN)", C::kNotFound},
      {"unknown code", {{1, "\\id XYZ\n\\c 1\n\\v 1 a\n"}}, "02-book.usfm: unknown book code \\id XYZ"},
      {"second file", {{1, "\\id GEN\n\\c 1\n\\v 1 a\n"}}, "a second file with \\id GEN"},
      {"word too long", {{0, g + "\\v 2 " + std::string(81, 'x') + "\n"}},
       "01-book.usfm:4: a word of 81 characters does not fit into a line of 80"},
      {"introduction elsewhere", {{0, "\\id GEN\n\\ip Слово.\n\\c 1\n\\v 1 a\n"}},
       "01-book.usfm:2: an introduction before chapter 1"},
      {"bad markup", {{0, g + "\\v 2 a \\ b\n"}}, "01-book.usfm:4: a backslash that begins no marker"},
      {"chapter too long", {{0, OversizedChapter()}}, "Быт 1 (01-book.usfm:3): the chapter takes"},
  };
  for (const auto& c : cases) {
    TempDir usfm, out;
    WriteUsfmFolder(usfm.path(), c.texts);
    BuiltText text;
    TextStageReport report;
    const Status built = RunTextStage(usfm.path(), out.path(), &text, &report);
    // The message need only contain the expected part, so a case may leave out figures such as the
    // size of the oversized chapter.
    EXPECT_EQ(built.code(), c.code) << c.what << ": " << built.ToString();
    EXPECT_NE(built.message().find(c.error), std::string::npos) << c.what << ": " << built.message();
  }
}

}  // namespace
}  // namespace zelmar::builder
