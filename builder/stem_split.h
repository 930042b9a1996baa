#pragma once
// How a lexeme's forms become stem entries: a stem (the common beginning of the
// entry's forms) with the set of endings that complete it.
//
// Forms that carry a paradigm prefix (по-, наи-) begin differently from the rest,
// so each prefix's forms make entries of their own. Forms that share no beginning
// at all (идти / шел, человек / люди) are grouped by their first letter, each group
// with its own stem. The entries of one lexeme are joined as related keys, so that
// every form finds all of them.
#include <string>
#include <vector>

#include "builder/lexeme_source.h"

namespace zelmar::builder {

struct StemGroup {
  std::string stem;
  std::vector<std::string> endings;  // ascending by byte value, no repeats
  bool operator==(const StemGroup&) const = default;
};

// The stem groups of a lexeme's forms; a form that occurs twice (under two
// prefixes) is placed once, in its first group. No stem is empty.
std::vector<StemGroup> SplitIntoStems(const std::vector<LexemeForm>& forms);

// The longest common beginning of the texts.
std::string CommonPrefix(const std::vector<std::string>& texts);

}  // namespace zelmar::builder
