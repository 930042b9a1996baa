#pragma once
// The query language: a recursive-descent parser over the lexer that builds a tree
// of tNode records inside a tRequest, and the evaluation of that tree into one
// occurrence list.
//
//   query    := [ws] expr end
//   expr     := term [ '|' [ws] expr ]        (a union has no distance: '|' '/' is refused)
//   term     := factor [ ( '&' [ws] | '~' [ws] | ) [ '/' distance ] term ]
//               (a term goes on when the token is '&', '~', '/', '(' or a word;
//                juxtaposition is '&')
//   factor   := '(' [ws] expr ')' [ws]  |  word [ws]
//   distance := ( n | '+' n | '-' n | '(' a [ws] b [ws] ')' ) [ws]  (no blank after '/')
//
// Both levels recurse on the right, so operators group to the right: a b c is
// a & (b & c); '|' binds more loosely than '&', '~' and juxtaposition. Distances:
// n gives -n..n, +n gives n..n, -n gives -n..-n, (a b) gives a..b; the default is
// -128..128. A word with k index entries becomes the chain e1 | (e2 | ... ek).
//
// The text may hold Russian letters, digits, white space and printable ASCII (the
// operators; other punctuation and Latin letters are syntax errors); any other byte
// is refused with error 11 at its own column before anything is parsed.
//
// Error codes (the first one raised wins; see ErrorMessage for the texts):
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
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/hits.h"
#include "engine/search/list_merge.h"
#include "engine/search/word_entry.h"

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

inline constexpr int16_t kDefaultLo = -128;
inline constexpr int16_t kDefaultHi = 128;

struct tNode {
  int op = 0;  // 'i' for a word leaf, '|', '&' or '~'; 0 in a fresh node
  int16_t lo = kDefaultLo;
  int16_t hi = kDefaultHi;
  std::unique_ptr<Hits> list;  // once evaluated
  std::unique_ptr<tNode> left;
  std::unique_ptr<tNode> right;
  WordEntry entry;          // for a leaf: the index entry it stands for
  bool firstEntry = false;  // on the leaf made first for a query word

  tNode() = default;
  tNode(const tNode&) = delete;
  tNode& operator=(const tNode&) = delete;
  ~tNode();
};

// A query being parsed and evaluated. The five operations are what the engine
// supplies (mRequest); the base versions find nothing and combine nothing.
class tRequest {
 public:
  // text: the query in code page 866.
  explicit tRequest(std::string text);
  virtual ~tRequest();
  tRequest(const tRequest&) = delete;
  tRequest& operator=(const tRequest&) = delete;

  // '|': union of both lists (lo, hi ignored).
  virtual ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                std::unique_ptr<Hits> right);
  // '&': positions of both lists with a partner in the other within lo..hi.
  virtual ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                               std::unique_ptr<Hits> right);
  // '~': positions of left without a partner in right within lo..hi.
  virtual ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                  std::unique_ptr<Hits> right);
  // The union of a whole chain a | (b | (c | ...)), its operands in order. The
  // base version combines them pair by pair with UnionLists, from the right.
  virtual ListResult UnionOfLists(std::vector<std::unique_ptr<Hits>> lists);
  // '&' and '~' whose operands are each the operand lists of a union chain (one
  // list for an operand that is no union). The base versions form the unions
  // with UnionOfLists and combine them with NearLists or NotNearLists.
  virtual ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                  std::vector<std::unique_ptr<Hits>> right);
  virtual ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                     std::vector<std::unique_ptr<Hits>> right);
  // The occurrence list of a leaf's entry.
  virtual ListResult ReadWordList(const WordEntry& entry);
  // The index entries of a query word (lower case, code page 866) that was typed
  // with the given number of capitals; appends them to entries and returns how
  // many it appended.
  virtual int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries);
  // The last step of a successful evaluation, on the root's list: the engine checks
  // the verses of more than 63 words against their own words (long_verses.h). An
  // error code (10) when that fails, else 0. The base changes nothing.
  virtual int FinishList(Hits& list);

  int errorCode = 0;
  int errorPosition = 0;
  std::unique_ptr<tNode> root;
  std::string text;  // code page 866
  // Where the lexer stood at the end of the parse: the position of evaluation errors.
  int endPosition = 0;

  // Records an error unless one is recorded already.
  void SetError(int code, int position);
};

// Parses request.text into request.root; afterwards errorCode and errorPosition
// tell whether it succeeded.
void Parse(tRequest& request);
// Evaluates the parsed tree: the root's list, which belongs to the caller, or null
// with errorCode set. Nothing is done when the request already has an error.
std::unique_ptr<Hits> Evaluate(tRequest& request);
// True for a byte of a code page 866 query text that the parser refuses (error 11).
bool IsRefusedQueryByte(uint8_t c);

// The message of the request's error code, code page 1251 ("OK" for 0).
const char* ErrorMessage(const tRequest& request);
const char* ErrorMessageOf(int code);

// Nesting deeper than this (parentheses and operators) is refused with error 8:
// the parser, the evaluation and the disposal of the tree all recurse on it.
inline constexpr int kMaxQueryDepth = 1000;

}  // namespace zelmar
