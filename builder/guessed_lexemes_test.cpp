#include "builder/guessed_lexemes.h"

#include <gtest/gtest.h>

#include "builder/test_words.h"

namespace zelmar::builder {
namespace {

// The lexemes guessed for some UTF-8 forms, as "stem: ending ending ..." ("-" for
// the empty ending).
std::vector<std::string> Guess(const std::vector<std::string>& utf8) {
  std::vector<std::string> forms;
  for (const std::string& form : utf8) forms.push_back(Dos(form));
  std::sort(forms.begin(), forms.end());
  std::vector<std::string> out;
  for (const GuessedLexeme& lexeme : GuessLexemes(forms)) {
    std::string line = Utf8(lexeme.stem) + ":";
    for (const std::string& e : lexeme.endings) line += " " + (e.empty() ? std::string("-") : Utf8(e));
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(GuessLexemes, GroupsTheCasesOfANameAndKeepsNamesThatBeginAlikeApart) {
  const struct {
    Lines forms;
    Lines lexemes;
  } cases[] = {
      {{"иоав", "иоава", "иоаву", "иоавом", "иоас", "иоаса", "иоасу", "иоах", "иоаха", "иоанан", "иоанана"},
       {"иоав: - а ом у", "иоанан: - а", "иоас: - а у", "иоах: - а"}},
      // -ей, -ий, -ия, -ь and the feminine -а
      {{"моисей", "моисея", "моисею", "моисеем", "иамврий", "иамврия", "иамврии", "азария", "азарии", "азарию",
        "азариею"},
       {"азари: ею и ю я", "иамври: и й я", "моисе: ем й ю я"}},
      {{"израиль", "израиля", "израилю", "израилем", "сарра", "сарры", "саррою"},
       {"израил: ем ь ю я", "сарр: а ою ы"}},
      // The possessive adjective is a lexeme of its own.
      {{"ахав", "ахава", "ахаву", "ахавов", "ахавова", "ахавову"}, {"ахав: - а у", "ахавов: - а у"}},
      // The full and the short forms of an adjective are one lexeme.
      {{"благоугодна", "благоугодно", "благоугодное", "благоугодную", "жестоковыйный", "жестоковыйные"},
       {"благоугодн: а о ое ую", "жестоковыйн: ые ый"}},
      // Two forms of one Илия, one of Илий: the -ия form joins the stem they share.
      {{"илий", "илия", "илию", "илием", "илии", "илиею"}, {"или: ем ею и й ю я"}},
      // Stems shorter than three letters and forms that decline with nothing.
      {{"ира", "иры", "восшел", "восшла"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Guess(c.forms), c.lexemes) << ::testing::PrintToString(c.forms);
}

TEST(GuessLexemes, APluralObliqueFormJoinsOnlyWhenThePluralShowsTwice) {
  const struct {
    Lines forms;
    Lines lexemes;
  } cases[] = {
      // Хурам is a name of its own, not the dative plural of Хур; Илиев is Илий's.
      {{"хур", "хура", "хурам"}, {"хур: - а"}},
      {{"илий", "илия", "илиев"}, {"или: й я"}},
      {{"хананеи", "хананеев", "хананеям", "хананея"}, {"ханане: ев и я ям"}},
      {{"сикля", "сиклей", "сиклями"}, {"сикл: ей я ями"}},
      {{"гаваонитяне", "гаваонитян", "гаваонитянам"}, {"гаваонитян: - ам е"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Guess(c.forms), c.lexemes) << ::testing::PrintToString(c.forms);
}

TEST(GuessLexemes, TheNormalFormIsTheNominativeTheTextHas) {
  const struct {
    const char* stem;
    Lines endings;
    const char* normal;
  } cases[] = {
      {"иоав", {"", "а", "у"}, "иоав"},    {"сарр", {"а", "ы"}, "сарра"},  {"иамври", {"й", "я"}, "иамврий"},
      {"израил", {"ь", "я"}, "израиль"}, {"иоиад", {"у", "ы"}, "иоиады"}, {"сикл", {"ей", "ями"}, "сиклей"},
  };
  for (const auto& c : cases) {
    GuessedLexeme lexeme{Dos(c.stem), {}};
    for (const std::string& e : c.endings) lexeme.endings.push_back(Dos(e));
    std::sort(lexeme.endings.begin(), lexeme.endings.end());
    EXPECT_EQ(Utf8(GuessedNormalForm(lexeme)), c.normal);
  }
}

}  // namespace
}  // namespace zelmar::builder
