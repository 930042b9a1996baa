#include "engine/search/query.h"

#include <limits>
#include <utility>

#include "engine/search/lexer.h"

namespace zelmar {

QueryNode::~QueryNode() = default;

QueryIndex::~QueryIndex() = default;

ListResult QueryIndex::UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  return zelmar::UnionLists(lo, hi, std::move(left), std::move(right));
}
ListResult QueryIndex::NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right) {
  return zelmar::NearLists(lo, hi, std::move(left), std::move(right));
}
ListResult QueryIndex::NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                                    std::unique_ptr<Hits> right) {
  return zelmar::NotNearLists(lo, hi, std::move(left), std::move(right));
}
ListResult QueryIndex::UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) {
  return zelmar::UnionOfManyLists(std::move(lists));
}
ListResult QueryIndex::NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                    std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NearOfUnions(lo, hi, std::move(left), std::move(right));
}
ListResult QueryIndex::NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                       std::vector<std::unique_ptr<Hits>> right) {
  return zelmar::NotNearOfUnions(lo, hi, std::move(left), std::move(right));
}
ListResult QueryIndex::NearOfAll(int32_t lo, int32_t hi, std::vector<std::vector<std::unique_ptr<Hits>>> operands) {
  // As the evaluation of the tree: the last two first, a pair with a union among
  // them merged as one.
  const auto merge = [&](std::vector<std::unique_ptr<Hits>> left,
                         std::vector<std::unique_ptr<Hits>> right) -> ListResult {
    if (left.size() > 1 || right.size() > 1) return NearOfUnions(lo, hi, std::move(left), std::move(right));
    return NearLists(lo, hi, std::move(left[0]), std::move(right[0]));
  };
  if (operands.empty()) return {};
  std::vector<std::unique_ptr<Hits>> right = std::move(operands.back());
  for (size_t k = operands.size() - 1; k-- > 0;) {
    ListResult r = merge(std::move(operands[k]), std::move(right));
    if (r.error != 0) return r;
    right.clear();
    right.push_back(std::move(r.list));
  }
  return {std::move(right[0]), 0};
}

int QueryIndex::FinishList(const ResolvedQuery&, Hits&) { return 0; }

namespace {

// --- the parse ---------------------------------------------------------------------

class Parser {
 public:
  Parser(std::string_view text, QuerySyntax& syntax) : text_(text), syntax_(syntax), lexer_(text, kNoVerseMarker) {}

  void Run() {
    syntax_.root = std::make_unique<QueryNode>();
    if (!RefuseCharacters()) {
      Next();
      SkipSpace();
      Expr(*syntax_.root, 0);
      if (lexer_.state() != kTokenEnd) Error(kQueryExpectedWord);
    }
    syntax_.endPosition = lexer_.position();
    if (syntax_.fault.ok()) syntax_.wordsBeforeFault = syntax_.words.size();
  }

 private:
  void Next() { lexer_.NextToken(); }
  void SkipSpace() {
    while (lexer_.state() == kTokenSpace) Next();
  }
  bool IsPunctuation(int c) const {
    return lexer_.state() == kTokenPunctuation && lexer_.character() == c;
  }
  // Records the first error; the parse goes on, so that the tree is whole enough to
  // be thrown away.
  void Error(int code) { ErrorAt(code, lexer_.position()); }
  void ErrorAt(int code, int position) {
    if (!syntax_.fault.ok()) return;
    syntax_.fault = {code, position};
    syntax_.wordsBeforeFault = syntax_.words.size();
  }

  // Moves the contents of node into a new left operand and leaves node fresh.
  static void PushDown(QueryNode& node) {
    auto left = std::make_unique<QueryNode>();
    left->op = node.op;
    left->lo = node.lo;
    left->hi = node.hi;
    left->left = std::move(node.left);
    left->right = std::move(node.right);
    left->word = node.word;
    node.op = QueryNode::kNone;
    node.lo = kDefaultLo;
    node.hi = kDefaultHi;
    node.word = -1;
    node.left = std::move(left);
  }

  // Error 11 at the column of the first refused byte; the lexer would skip it.
  bool RefuseCharacters() {
    size_t lineStart = 0;
    for (size_t i = 0; i < text_.size() && text_[i] != '\0'; ++i) {
      const auto c = static_cast<uint8_t>(text_[i]);
      if (c == '\n') lineStart = i + 1;
      if (IsRefusedQueryByte(c)) {
        ErrorAt(kQueryBadCharacter, static_cast<int>(i - lineStart));
        return true;
      }
    }
    return false;
  }

  bool TooDeep(int depth) {
    if (depth < kMaxQueryDepth) return false;
    Error(kQueryTooDeep);
    return true;
  }

  void Expr(QueryNode& node, int depth) {
    if (TooDeep(depth)) return;
    Term(node, depth + 1);
    if (!IsPunctuation('|')) return;
    PushDown(node);
    node.op = QueryNode::kUnion;
    Next();
    SkipSpace();
    if (IsPunctuation('/')) {
      // A union takes no distance; the distance is read only to go on parsing.
      Error(kQueryExpectedWord);
      Next();
      Distance(node);
    }
    node.right = std::make_unique<QueryNode>();
    Expr(*node.right, depth + 1);
  }

  bool StartsContinuation() const {
    const int s = lexer_.state();
    if (s == kTokenWord) return true;
    if (s != kTokenPunctuation) return false;
    const int c = lexer_.character();
    return c == '&' || c == '~' || c == '/' || c == '(';
  }

  void Term(QueryNode& node, int depth) {
    if (TooDeep(depth)) return;
    Factor(node, depth + 1);
    if (!StartsContinuation()) return;
    PushDown(node);
    node.op = QueryNode::kNear;
    if (IsPunctuation('&') || IsPunctuation('~')) {
      node.op = lexer_.character() == '&' ? QueryNode::kNear : QueryNode::kNotNear;
      Next();
      SkipSpace();
    }
    if (IsPunctuation('/')) {
      Next();
      Distance(node);
    }
    node.right = std::make_unique<QueryNode>();
    Term(*node.right, depth + 1);
  }

  void Factor(QueryNode& node, int depth) {
    if (IsPunctuation('(')) {
      Next();
      SkipSpace();
      Expr(node, depth + 1);
      if (IsPunctuation(')')) {
        Next();
        SkipSpace();
      } else {
        Error(kQueryMissingParenthesis);
      }
      return;
    }
    if (lexer_.state() == kTokenWord) {
      Word(node);
      Next();
      SkipSpace();
      return;
    }
    Error(kQueryExpectedWord);
  }

  // Makes node the leaf of the current word. The word is taken before the next
  // token: the word buffer belongs to the current token.
  void Word(QueryNode& node) {
    node.op = QueryNode::kWord;
    if (lexer_.word_too_long()) {
      Error(kQueryWordTooLong);
      return;
    }
    node.word = static_cast<int>(syntax_.words.size());
    syntax_.words.push_back({std::string(lexer_.word_view()), lexer_.capitals(), lexer_.position()});
  }

  static bool Fits16(int64_t v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
  }

  // The current number token, which must fit 16 bits once signed; error 5 when
  // it does not (raised while the number is the current token).
  bool TakeNumber(int64_t sign, int64_t* value) {
    const int64_t v = sign * lexer_.number_wide();
    if (!Fits16(v)) {
      Error(kQueryBadNumber);
      return false;
    }
    *value = v;
    Next();
    return true;
  }

  // One number with an optional sign written directly before it; false (after
  // error 5) when there is none.
  bool SignedNumber(int64_t* value) {
    int64_t sign = 1;
    if (IsPunctuation('+') || IsPunctuation('-')) {
      if (lexer_.character() == '-') sign = -1;
      Next();
    }
    if (lexer_.state() != kTokenNumber) {
      Error(kQueryBadNumber);
      return false;
    }
    return TakeNumber(sign, value);
  }

  // Reads a distance right after its '/' into node's bounds.
  void Distance(QueryNode& node) {
    int64_t lo = 0;
    int64_t hi = 0;
    bool ok = false;
    if (lexer_.state() == kTokenNumber) {
      ok = TakeNumber(1, &hi);  // -n fits whenever n does
      lo = -hi;
    } else if (IsPunctuation('+') || IsPunctuation('-')) {
      ok = SignedNumber(&lo);
      hi = lo;
    } else if (IsPunctuation('(')) {
      Next();
      if (SignedNumber(&lo)) {
        SkipSpace();
        if (SignedNumber(&hi)) {
          SkipSpace();
          if (!IsPunctuation(')')) {
            Error(kQueryMissingParenthesis);
          } else if (lo > hi) {
            Error(kQueryBadRange);
            Next();
          } else {
            Next();
            ok = true;
          }
        }
      }
    } else {
      Error(kQueryExpectedNumber);
    }
    if (ok) {
      node.lo = static_cast<int16_t>(lo);
      node.hi = static_cast<int16_t>(hi);
    }
    SkipSpace();
  }

  std::string_view text_;
  QuerySyntax& syntax_;
  Lexer lexer_;
};

// --- the evaluation ----------------------------------------------------------------

class Evaluator {
 public:
  Evaluator(const ResolvedQuery& query, QueryIndex& index) : query_(query), index_(index) {}

  ListResult Node(const QueryNode& node) {
    if (IsUnion(node)) return Union(node);
    if (node.op == QueryNode::kWord) {
      const std::vector<WordEntry>& entries = query_.EntriesOf(node);
      if (entries.empty()) return {};
      return index_.ReadWordList(entries[0]);
    }
    if (!node.left || !node.right) return {};
    if (const size_t n = WholeVerseChainLength(node); n >= 3) return Chain(node, n);
    if ((node.op == QueryNode::kNear || node.op == QueryNode::kNotNear) && (IsUnion(*node.left) || IsUnion(*node.right))) {
      return Proximity(node);
    }
    ListResult left = Node(*node.left);
    if (left.error != 0) return left;
    ListResult right = Node(*node.right);
    if (right.error != 0) return right;
    switch (node.op) {
      case QueryNode::kNear: return index_.NearLists(node.lo, node.hi, std::move(left.list), std::move(right.list));
      case QueryNode::kNotNear:
        return index_.NotNearLists(node.lo, node.hi, std::move(left.list), std::move(right.list));
      default: return {};
    }
  }

 private:
  // A '|' node, or a word with more than one entry (the chain of its entries).
  bool IsUnion(const QueryNode& node) const {
    if (node.op == QueryNode::kUnion) return node.left && node.right;
    return node.op == QueryNode::kWord && query_.EntriesOf(node).size() > 1;
  }

  // An operand of a union chain: a node, or one entry of a word.
  struct Operand {
    const QueryNode* node;
    const WordEntry* entry;
  };

  // The operands of node's chain of unions (a word's entries, a | b | c), left to
  // right; node itself when it is no union.
  void CollectUnionOperands(const QueryNode& node, std::vector<Operand>& operands) const {
    if (node.op == QueryNode::kUnion && node.left && node.right) {
      CollectUnionOperands(*node.left, operands);
      CollectUnionOperands(*node.right, operands);
    } else if (node.op == QueryNode::kWord && query_.EntriesOf(node).size() > 1) {
      for (const WordEntry& entry : query_.EntriesOf(node)) operands.push_back({&node, &entry});
    } else {
      operands.push_back({&node, nullptr});
    }
  }

  // The lists of the operands of node's union chain, each evaluated in the order of
  // the tree; the error of the first that fails.
  int UnionOperands(const QueryNode& node, std::vector<std::unique_ptr<Hits>>& lists) {
    std::vector<Operand> operands;
    CollectUnionOperands(node, operands);
    for (const Operand& operand : operands) {
      ListResult r = operand.entry != nullptr ? index_.ReadWordList(*operand.entry) : Node(*operand.node);
      if (r.error != 0) return r.error;
      lists.push_back(std::move(r.list));
    }
    return 0;
  }

  // A chain of unions in one merge instead of pair by pair.
  ListResult Union(const QueryNode& node) {
    std::vector<std::unique_ptr<Hits>> lists;
    if (const int error = UnionOperands(node, lists)) return {nullptr, error};
    return index_.UnionOfLists(std::move(lists));
  }

  // '&' and '~' over operands that are unions (a word's entries, a group in
  // parentheses): the unions are read inside the merge, not written out first.
  ListResult Proximity(const QueryNode& node) {
    std::vector<std::unique_ptr<Hits>> left, right;
    if (const int error = UnionOperands(*node.left, left)) return {nullptr, error};
    if (const int error = UnionOperands(*node.right, right)) return {nullptr, error};
    return node.op == QueryNode::kNear ? index_.NearOfUnions(node.lo, node.hi, std::move(left), std::move(right))
                                       : index_.NotNearOfUnions(node.lo, node.hi, std::move(left), std::move(right));
  }

  // The operands of a chain a & (b & (c & ...)) whose '&' all have node's range and
  // that range covers whole verses (then the operands may be merged in any order);
  // 0 when node starts none.
  static size_t WholeVerseChainLength(const QueryNode& node) {
    constexpr int kWholeVerse = 63;  // two words of a verse are at most 62 apart
    if (node.op != QueryNode::kNear || node.lo > -kWholeVerse || node.hi < kWholeVerse) return 0;
    size_t n = 1;
    const QueryNode* at = &node;
    while (at->op == QueryNode::kNear && at->lo == node.lo && at->hi == node.hi && at->left && at->right) {
      ++n;
      at = at->right.get();
    }
    return n;
  }

  // The lists of each operand of the chain, evaluated in the order of the tree.
  ListResult Chain(const QueryNode& node, size_t n) {
    std::vector<std::vector<std::unique_ptr<Hits>>> operands(n);
    const QueryNode* at = &node;
    for (size_t k = 0; k < n; ++k) {
      const QueryNode& operand = k + 1 < n ? *at->left : *at;
      if (const int error = UnionOperands(operand, operands[k])) return {nullptr, error};
      if (k + 1 < n) at = at->right.get();
    }
    return index_.NearOfAll(node.lo, node.hi, std::move(operands));
  }

  const ResolvedQuery& query_;
  QueryIndex& index_;
};

}  // namespace

bool IsRefusedQueryByte(uint8_t c) {
  if (c >= 0x80) return !IsCyrillicLetter(c);
  if (c < 0x20) return !(c == ' ' || (c >= '\t' && c <= '\r'));
  return c == 0x7F;
}

const char* QueryIndex::DamagedFile() const { return nullptr; }

QuerySyntax ParseQuery(std::string_view text866) {
  QuerySyntax syntax;
  Parser(text866, syntax).Run();
  return syntax;
}

ResolvedQuery ResolveQuery(QuerySyntax syntax, QueryIndex& index) {
  ResolvedQuery query;
  query.syntax = std::move(syntax);
  query.fault = query.syntax.fault;
  query.entries.resize(query.syntax.words.size());
  for (size_t i = 0; i < query.syntax.wordsBeforeFault && i < query.syntax.words.size(); ++i) {
    const QueryWord& word = query.syntax.words[i];
    if (index.LookUpWord(word.text, word.capitals, query.entries[i]) < 0) {
      query.entries[i].clear();
      query.fault = {kQueryReadError, word.position};
      break;
    }
    if (query.entries[i].empty()) {
      query.fault = {kQueryUnknownWord, word.position};
      break;
    }
  }
  return query;
}

QueryResult EvaluateQuery(const ResolvedQuery& query, QueryIndex& index) {
  if (!query.fault.ok() || !query.syntax.root) return {nullptr, query.fault};
  const int at = query.syntax.endPosition;
  ListResult r = Evaluator(query, index).Node(*query.syntax.root);
  if (r.error != 0) return {nullptr, {r.error, at}};
  if (r.list) {
    if (const int error = index.FinishList(query, *r.list)) return {nullptr, {error, at}};
  }
  return {std::move(r.list), {}};
}

QueryResult RunQuery(std::string_view text866, QueryIndex& index) {
  return EvaluateQuery(ResolveQuery(ParseQuery(text866), index), index);
}

}  // namespace zelmar
