#include "builder/stem_split.h"

#include <gtest/gtest.h>

#include "builder/test_words.h"

namespace zelmar::builder {
namespace {


std::vector<LexemeForm> Forms(const std::vector<std::pair<std::string, int>>& forms) {
  std::vector<LexemeForm> out;
  for (const auto& [text, prefix] : forms) out.push_back({Dos(text), prefix});
  return out;
}

// "stem: ending ending ..." per group, in UTF-8.
std::vector<std::string> Show(const std::vector<StemGroup>& groups) {
  std::vector<std::string> out;
  for (const StemGroup& g : groups) {
    std::string line = Utf8(g.stem) + ":";
    for (const std::string& e : g.endings) line += " " + (e.empty() ? std::string("-") : Utf8(e));
    out.push_back(line);
  }
  return out;
}

TEST(SplitIntoStems, OneStemWhenTheFormsShareABeginning) {
  EXPECT_EQ(Show(SplitIntoStems(Forms({{"земля", 0}, {"земли", 0}, {"земель", 0}, {"землею", 0}}))),
            (std::vector<std::string>{"зем: ель лею ли ля"}));
  EXPECT_EQ(Show(SplitIntoStems(Forms({{"стол", 0}, {"стола", 0}}))), (std::vector<std::string>{"стол: - а"}));
}

TEST(SplitIntoStems, SplitsSuppletiveFormsAndPrefixedForms) {
  // No common beginning: one entry per first letter, each with its own stem.
  EXPECT_EQ(Show(SplitIntoStems(Forms({{"идти", 0}, {"иду", 0}, {"шел", 0}, {"шла", 0}}))),
            (std::vector<std::string>{"ид: ти у", "ш: ел ла"}));
  // Forms with a paradigm prefix make their own entry; a repeated form is placed once.
  EXPECT_EQ(Show(SplitIntoStems(Forms({{"простой", 0}, {"проще", 0}, {"попроще", 1}, {"проще", 1}}))),
            (std::vector<std::string>{"про: стой ще", "попроще: -"}));
  EXPECT_EQ(Show(SplitIntoStems(Forms({{"я", 0}, {"меня", 0}, {"мне", 0}}))),
            (std::vector<std::string>{"м: еня не", "я: -"}));
}

}  // namespace
}  // namespace zelmar::builder
