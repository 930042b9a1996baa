#pragma once
// The error codes of a query and their messages: the parse, the resolution of its
// words and the evaluation of its lists all raise these.
//
//   1 a factor that is neither a word nor '(', a token left after the query, or a
//     distance after '|'
//   2 a missing ')'          3 a word longer than 49 characters
//   4 a word not in the text 5 a sign or range slot without a number, or a number
//                              outside -32768..32767
//   6 out of memory          7 a distance that starts with neither number, sign nor '('
//   8 nesting deeper than kMaxQueryDepth
//   9 a range whose first value exceeds the second
//  10 a word's list cannot be read
//  11 a character that is neither a Russian letter, a digit nor an operator
namespace zelmar {

enum QueryError : int {
  kQueryOk = 0,
  kQueryExpectedWord = 1,
  kQueryMissingParenthesis = 2,
  kQueryWordTooLong = 3,
  kQueryUnknownWord = 4,
  kQueryBadNumber = 5,
  kQueryNoMemory = 6,
  kQueryExpectedNumber = 7,
  kQueryTooDeep = 8,
  kQueryBadRange = 9,
  kQueryReadError = 10,
  kQueryBadCharacter = 11,
};

// The message of a code, code page 1251: "OK" for 0, empty for a code that is none
// of the above.
const char* ErrorMessageOf(int code);

}  // namespace zelmar
