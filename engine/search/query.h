#pragma once
// The query language, in three steps:
//   ParseQuery     the text (code page 866) to a syntax tree of words and operators
//                  with their distances; no word is looked up here
//   ResolveQuery   each word of the tree to its index entries (QueryIndex::LookUpWord)
//   EvaluateQuery  the tree over the entries' occurrence lists into one list, by the
//                  merges of the index, then its FinishList
// RunQuery does all three.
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
// -128..128. A word with k index entries is evaluated as the union chain
// e1 | (e2 | ... ek).
//
// The text may hold Russian letters, digits, white space and printable ASCII (the
// operators; other punctuation and Latin letters are syntax errors); any other byte
// is refused with error 11 at its own column before anything is parsed. The lexer
// reads a query without a verse marker.
//
// Errors (query_error.h) and the step that raises them: the parse 1, 2, 3, 5, 7, 8,
// 9, 11; the resolution 4; the evaluation 6, 10. Of the refusals the first in the
// text wins: a word not in the text that stands before the syntax error is the
// error. Positions are columns of the text's line; an evaluation error is placed
// where the parse ended.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/hits.h"
#include "engine/search/list_merge.h"
#include "engine/search/query_error.h"
#include "engine/search/word_entry.h"

namespace zelmar {

inline constexpr int16_t kDefaultLo = -128;
inline constexpr int16_t kDefaultHi = 128;

// Nesting deeper than this (parentheses and operators) is refused with error 8:
// the parser, the evaluation and the disposal of the tree all recurse on it.
inline constexpr int kMaxQueryDepth = 1000;

// An error code (0 for none) and where in the text it was raised.
struct QueryFault {
  int code = kQueryOk;
  int position = 0;
  bool ok() const { return code == kQueryOk; }
};

// One node of the syntax tree.
struct QueryNode {
  enum Op : int {
    kNone = 0,  // left unfinished by a syntax error
    kWord = 'w',
    kUnion = '|',
    kNear = '&',
    kNotNear = '~',
  };
  int op = kNone;
  int16_t lo = kDefaultLo;  // the distance of '&' and '~'
  int16_t hi = kDefaultHi;
  std::unique_ptr<QueryNode> left;
  std::unique_ptr<QueryNode> right;
  int word = -1;  // for a word: its index in QuerySyntax::words

  QueryNode() = default;
  QueryNode(const QueryNode&) = delete;
  QueryNode& operator=(const QueryNode&) = delete;
  ~QueryNode();
};

// A word of the query as the lexer read it.
struct QueryWord {
  std::string text;  // lower case, code page 866
  int capitals = 0;  // the capitals typed in it
  int position = 0;  // the column just after it, where error 4 points
};

// What the parse makes of a text.
struct QuerySyntax {
  std::unique_ptr<QueryNode> root;
  std::vector<QueryWord> words;  // in the order of the text
  QueryFault fault;              // the first syntax error
  // The words read before the syntax error: a word not in the text among them is
  // reported instead of it. All the words when there is none.
  size_t wordsBeforeFault = 0;
  // Where the lexer stood at the end: the position of evaluation errors.
  int endPosition = 0;
};

// The syntax tree of text (code page 866, read up to its end or first NUL byte).
QuerySyntax ParseQuery(std::string_view text866);

// A parsed query with the index entries of its words.
struct ResolvedQuery {
  QuerySyntax syntax;
  std::vector<std::vector<WordEntry>> entries;  // per word of syntax.words
  QueryFault fault;                             // the syntax error, or error 4 or 10
  const std::vector<WordEntry>& EntriesOf(const QueryNode& word) const {
    return entries[static_cast<size_t>(word.word)];
  }
};

// What a query is resolved and evaluated against: the word look-up, the lists of
// the entries, and the merges (by default the engine's own, list_merge.h; a test's
// index may count or fail them).
class QueryIndex {
 public:
  virtual ~QueryIndex();

  // The index entries of a query word (lower case, code page 866) typed with the
  // given number of capitals; appends them to entries and returns how many, or -1
  // when the index cannot be read for it (error 10 at the word).
  virtual int LookUpWord(std::string_view word, int capitals, std::vector<WordEntry>& entries) = 0;
  // The occurrence list of an entry.
  virtual ListResult ReadWordList(const WordEntry& entry) = 0;

  // '|': union of both lists (lo, hi ignored).
  virtual ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right);
  // '&': positions of both lists with a partner in the other within lo..hi.
  virtual ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right);
  // '~': positions of left without a partner in right within lo..hi.
  virtual ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                  std::unique_ptr<Hits> right);
  // The union of a whole chain a | (b | (c | ...)), its operands in order.
  virtual ListResult UnionOfLists(std::vector<std::unique_ptr<Hits>> lists);
  // '&' and '~' whose operands are each the operand lists of a union chain (one
  // list for an operand that is no union).
  virtual ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                  std::vector<std::unique_ptr<Hits>> right);
  virtual ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                     std::vector<std::unique_ptr<Hits>> right);
  // A chain a & (b & (c & ...)) of three operands or more, each '&' of this range
  // covering whole verses (-63..63 or wider), the operands' lists (one for an
  // operand that is no union) in order. By default the pairs are merged from the
  // right, as the tree says; the result is every position of every operand in the
  // verses where each of them has one, which an index may find at once.
  virtual ListResult NearOfAll(int32_t lo, int32_t hi, std::vector<std::vector<std::unique_ptr<Hits>>> operands);

  // The last step of a successful evaluation, on the final list: the engine checks
  // the verses of more than 63 words against their own words (long_verses.h). An
  // error code (10) when that fails, else 0. By default it changes nothing.
  virtual int FinishList(const ResolvedQuery& query, Hits& list);

  // The file that the read errors (10) of this index came from, when it knows one
  // apart from the occurrence lists; null by default.
  virtual const char* DamagedFile() const;
};

// The words of the tree looked up in order, up to the first that finds nothing
// (error 4) or cannot be looked up (error 10), or the syntax error; the look-ups
// stop there.
ResolvedQuery ResolveQuery(QuerySyntax syntax, QueryIndex& index);

struct QueryResult {
  std::unique_ptr<Hits> list;  // null with a fault
  QueryFault fault;
};

// The list of a resolved query; the query's own fault when it has one (nothing is
// read then). The first failing operation ends the evaluation.
QueryResult EvaluateQuery(const ResolvedQuery& query, QueryIndex& index);

// Parse, resolve and evaluate.
QueryResult RunQuery(std::string_view text866, QueryIndex& index);

// True for a byte of a code page 866 query text that the parser refuses (error 11).
bool IsRefusedQueryByte(uint8_t c);

}  // namespace zelmar
