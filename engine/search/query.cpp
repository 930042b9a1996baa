#include "engine/search/query.h"

#include <limits>
#include <utility>

#include "engine/search/lexer.h"

namespace zelmar {

tNode::~tNode() = default;

tRequest::tRequest(std::string queryText) : text(std::move(queryText)) {}
tRequest::~tRequest() = default;

ListResult tRequest::UnionLists(int32_t, int32_t, std::unique_ptr<Hits>, std::unique_ptr<Hits>) {
  return {};
}
ListResult tRequest::NearLists(int32_t, int32_t, std::unique_ptr<Hits>, std::unique_ptr<Hits>) {
  return {};
}
ListResult tRequest::NotNearLists(int32_t, int32_t, std::unique_ptr<Hits>, std::unique_ptr<Hits>) {
  return {};
}
ListResult tRequest::UnionOfLists(std::vector<std::unique_ptr<Hits>> lists) {
  if (lists.empty()) return {};
  ListResult r{std::move(lists.back()), 0};
  for (size_t i = lists.size() - 1; i-- > 0 && r.error == 0;) {
    r = UnionLists(kDefaultLo, kDefaultHi, std::move(lists[i]), std::move(r.list));
  }
  return r;
}
namespace {

// The unions of both sides by UnionOfLists, then op on them.
template <typename Combine>
ListResult CombineUnions(tRequest& request, std::vector<std::unique_ptr<Hits>> left,
                         std::vector<std::unique_ptr<Hits>> right, Combine combine) {
  ListResult l = request.UnionOfLists(std::move(left));
  if (l.error != 0) return l;
  ListResult r = request.UnionOfLists(std::move(right));
  if (r.error != 0) return r;
  return combine(std::move(l.list), std::move(r.list));
}

}  // namespace

ListResult tRequest::NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                  std::vector<std::unique_ptr<Hits>> right) {
  return CombineUnions(*this, std::move(left), std::move(right), [&](auto l, auto r) {
    return NearLists(lo, hi, std::move(l), std::move(r));
  });
}
ListResult tRequest::NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                                     std::vector<std::unique_ptr<Hits>> right) {
  return CombineUnions(*this, std::move(left), std::move(right), [&](auto l, auto r) {
    return NotNearLists(lo, hi, std::move(l), std::move(r));
  });
}
ListResult tRequest::ReadWordList(const WordEntry&) { return {}; }
int tRequest::LookUpWord(std::string_view, int, std::vector<WordEntry>&) { return 0; }
int tRequest::FinishList(Hits&) { return 0; }

void tRequest::SetError(int code, int position) {
  if (errorCode == 0) {
    errorCode = code;
    errorPosition = position;
  }
}

namespace {

class Parser {
 public:
  explicit Parser(tRequest& request) : request_(request), lexer_(request.text) {}

  void Run() {
    request_.root = std::make_unique<tNode>();
    if (RefuseCharacters()) return;
    Next();
    SkipSpace();
    Expr(*request_.root, 0);
    if (lexer_.state() != kTokenEnd) Error(kQueryExpectedWord);
    request_.endPosition = lexer_.position();
  }

 private:
  void Next() { lexer_.NextToken(); }
  void SkipSpace() {
    while (lexer_.state() == kTokenSpace) Next();
  }
  bool IsPunctuation(int c) const {
    return lexer_.state() == kTokenPunctuation && lexer_.character() == c;
  }
  void Error(int code) { request_.SetError(code, lexer_.position()); }

  // Moves the contents of node into a new left operand and leaves node fresh.
  static void PushDown(tNode& node) {
    auto left = std::make_unique<tNode>();
    left->op = node.op;
    left->lo = node.lo;
    left->hi = node.hi;
    left->list = std::move(node.list);
    left->left = std::move(node.left);
    left->right = std::move(node.right);
    left->entry = node.entry;
    left->firstEntry = node.firstEntry;
    node.op = 0;
    node.lo = kDefaultLo;
    node.hi = kDefaultHi;
    node.entry = WordEntry{};
    node.firstEntry = false;
    node.left = std::move(left);
  }

  // Error 11 at the column of the first refused byte; the lexer would skip it.
  bool RefuseCharacters() {
    const std::string& text = request_.text;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (c == '\n') lineStart = i + 1;
      if (IsRefusedQueryByte(c)) {
        request_.SetError(kQueryBadCharacter, static_cast<int>(i - lineStart));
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

  void Expr(tNode& node, int depth) {
    if (TooDeep(depth)) return;
    Term(node, depth + 1);
    if (!IsPunctuation('|')) return;
    PushDown(node);
    node.op = '|';
    Next();
    SkipSpace();
    if (IsPunctuation('/')) {
      // A union takes no distance; the distance is read only to go on parsing.
      Error(kQueryExpectedWord);
      Next();
      Distance(node);
    }
    node.right = std::make_unique<tNode>();
    Expr(*node.right, depth + 1);
  }

  bool StartsContinuation() const {
    const int s = lexer_.state();
    if (s == kTokenWord) return true;
    if (s != kTokenPunctuation) return false;
    const int c = lexer_.character();
    return c == '&' || c == '~' || c == '/' || c == '(';
  }

  void Term(tNode& node, int depth) {
    if (TooDeep(depth)) return;
    Factor(node, depth + 1);
    if (!StartsContinuation()) return;
    PushDown(node);
    node.op = '&';
    if (IsPunctuation('&') || IsPunctuation('~')) {
      node.op = lexer_.character();
      Next();
      SkipSpace();
    }
    if (IsPunctuation('/')) {
      Next();
      Distance(node);
    }
    node.right = std::make_unique<tNode>();
    Term(*node.right, depth + 1);
  }

  void Factor(tNode& node, int depth) {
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

  // Makes node the leaf, or the chain of leaves, of the current word. The look-up
  // comes before the next token: the word buffer belongs to the current token.
  void Word(tNode& node) {
    node.op = 'i';
    if (lexer_.word_too_long()) {
      Error(kQueryWordTooLong);
      return;
    }
    if (request_.errorCode != 0) return;  // the query is refused anyway
    entries_.clear();
    request_.LookUpWord(lexer_.word_view(), lexer_.capitals(), entries_);
    if (entries_.empty()) {
      Error(kQueryUnknownWord);
      return;
    }
    node.entry = entries_[0];
    node.firstEntry = true;
    tNode* leaf = &node;
    for (size_t i = 1; i < entries_.size(); ++i) {
      PushDown(*leaf);
      leaf->op = '|';
      leaf->right = std::make_unique<tNode>();
      leaf = leaf->right.get();
      leaf->op = 'i';
      leaf->entry = entries_[i];
    }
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
  void Distance(tNode& node) {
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

  tRequest& request_;
  Lexer lexer_;
  std::vector<WordEntry> entries_;
};

void EvaluateNode(tRequest& request, tNode& node, int position);

// The operands of a chain of unions (a word's entries, a | b | c): the nodes
// under the '|' nodes, left to right.
void CollectUnionOperands(tNode& node, std::vector<tNode*>& operands) {
  if (node.op == '|' && node.left && node.right) {
    CollectUnionOperands(*node.left, operands);
    CollectUnionOperands(*node.right, operands);
  } else {
    operands.push_back(&node);
  }
}

// The lists of the operands of node's union chain (node itself when it is no
// union), each evaluated in the order of the tree; false after an error.
bool EvaluateUnionOperands(tRequest& request, tNode& node, int position,
                           std::vector<std::unique_ptr<Hits>>& lists) {
  std::vector<tNode*> operands;
  CollectUnionOperands(node, operands);
  for (tNode* operand : operands) {
    EvaluateNode(request, *operand, position);
    if (request.errorCode != 0) return false;
    lists.push_back(std::move(operand->list));
  }
  return true;
}

// A chain of unions in one merge instead of pair by pair.
void EvaluateUnion(tRequest& request, tNode& node, int position) {
  std::vector<std::unique_ptr<Hits>> lists;
  if (!EvaluateUnionOperands(request, node, position, lists)) return;
  ListResult r = request.UnionOfLists(std::move(lists));
  node.list = std::move(r.list);
  if (r.error != 0) request.SetError(r.error, position);
}

// '&' and '~' over operands that are unions (a word's entries, a group in
// parentheses): the unions are read inside the merge, not written out first.
void EvaluateProximity(tRequest& request, tNode& node, int position) {
  std::vector<std::unique_ptr<Hits>> left, right;
  if (!EvaluateUnionOperands(request, *node.left, position, left)) return;
  if (!EvaluateUnionOperands(request, *node.right, position, right)) return;
  ListResult r = node.op == '&' ? request.NearOfUnions(node.lo, node.hi, std::move(left), std::move(right))
                                : request.NotNearOfUnions(node.lo, node.hi, std::move(left), std::move(right));
  node.list = std::move(r.list);
  if (r.error != 0) request.SetError(r.error, position);
}

void EvaluateNode(tRequest& request, tNode& node, int position) {
  if (request.errorCode != 0) return;
  if (node.op == '|') return EvaluateUnion(request, node, position);
  if (node.op == 'i') {
    ListResult r = request.ReadWordList(node.entry);
    node.list = std::move(r.list);
    if (r.error != 0) request.SetError(r.error, position);
    return;
  }
  if (!node.left || !node.right) return;
  if ((node.op == '&' || node.op == '~') && (node.left->op == '|' || node.right->op == '|')) {
    return EvaluateProximity(request, node, position);
  }
  EvaluateNode(request, *node.left, position);
  EvaluateNode(request, *node.right, position);
  if (request.errorCode != 0) return;
  ListResult r;
  std::unique_ptr<Hits> left = std::move(node.left->list);
  std::unique_ptr<Hits> right = std::move(node.right->list);
  switch (node.op) {
    case '|': r = request.UnionLists(node.lo, node.hi, std::move(left), std::move(right)); break;
    case '&': r = request.NearLists(node.lo, node.hi, std::move(left), std::move(right)); break;
    case '~': r = request.NotNearLists(node.lo, node.hi, std::move(left), std::move(right)); break;
    default: return;
  }
  node.list = std::move(r.list);
  if (r.error != 0) request.SetError(r.error, position);
}

}  // namespace

bool IsRefusedQueryByte(uint8_t c) {
  if (c >= 0x80) return !IsCyrillicLetter(c);
  if (c < 0x20) return !(c == ' ' || (c >= '\t' && c <= '\r'));
  return c == 0x7F;
}

void Parse(tRequest& request) {
  request.errorCode = 0;
  request.errorPosition = 0;
  Parser(request).Run();
}

std::unique_ptr<Hits> Evaluate(tRequest& request) {
  if (request.errorCode != 0 || !request.root) return nullptr;
  EvaluateNode(request, *request.root, request.endPosition);
  if (request.errorCode == 0 && request.root->list) {
    const int error = request.FinishList(*request.root->list);
    if (error != 0) request.SetError(error, request.endPosition);
  }
  if (request.errorCode != 0) {
    request.root->list.reset();
    return nullptr;
  }
  return std::move(request.root->list);
}

const char* ErrorMessageOf(int code) {
  switch (code) {
    case kQueryOk: return "OK";
    case kQueryExpectedWord:  // Ожидалось слово или левая открывающая скобка '('
      return "\xCE\xE6\xE8\xE4\xE0\xEB\xEE\xF1\xFC \xF1\xEB\xEE\xE2\xEE \xE8\xEB\xE8 \xEB\xE5\xE2\xE0\xFF "
             "\xEE\xF2\xEA\xF0\xFB\xE2\xE0\xFE\xF9\xE0\xFF \xF1\xEA\xEE\xE1\xEA\xE0 '('";
    case kQueryMissingParenthesis:  // Не хватает правой закрывающей скобки ')'
      return "\xCD\xE5 \xF5\xE2\xE0\xF2\xE0\xE5\xF2 \xEF\xF0\xE0\xE2\xEE\xE9 "
             "\xE7\xE0\xEA\xF0\xFB\xE2\xE0\xFE\xF9\xE5\xE9 \xF1\xEA\xEE\xE1\xEA\xE8 ')'";
    case kQueryWordTooLong:  // Задано слишком длинное слово
      return "\xC7\xE0\xE4\xE0\xED\xEE \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xEE\xE5 "
             "\xF1\xEB\xEE\xE2\xEE";
    case kQueryUnknownWord:  // Слово отсутствует в тексте русской Библии
      return "\xD1\xEB\xEE\xE2\xEE \xEE\xF2\xF1\xF3\xF2\xF1\xF2\xE2\xF3\xE5\xF2 \xE2 "
             "\xF2\xE5\xEA\xF1\xF2\xE5 \xF0\xF3\xF1\xF1\xEA\xEE\xE9 \xC1\xE8\xE1\xEB\xE8\xE8";
    case kQueryBadNumber:  // Неверно задано число
      return "\xCD\xE5\xE2\xE5\xF0\xED\xEE \xE7\xE0\xE4\xE0\xED\xEE \xF7\xE8\xF1\xEB\xEE";
    case kQueryNoMemory:  // Для требуемой операции не хватает памяти
      return "\xC4\xEB\xFF \xF2\xF0\xE5\xE1\xF3\xE5\xEC\xEE\xE9 \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xE8 "
             "\xED\xE5 \xF5\xE2\xE0\xF2\xE0\xE5\xF2 \xEF\xE0\xEC\xFF\xF2\xE8";
    case kQueryExpectedNumber:  // Ожидалось число или левая открывающая скобка '('
      return "\xCE\xE6\xE8\xE4\xE0\xEB\xEE\xF1\xFC \xF7\xE8\xF1\xEB\xEE \xE8\xEB\xE8 \xEB\xE5\xE2\xE0\xFF "
             "\xEE\xF2\xEA\xF0\xFB\xE2\xE0\xFE\xF9\xE0\xFF \xF1\xEA\xEE\xE1\xEA\xE0 '('";
    case kQueryTooDeep:  // Слишком глубокая вложенность запроса
      return "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xE3\xEB\xF3\xE1\xEE\xEA\xE0\xFF "
             "\xE2\xEB\xEE\xE6\xE5\xED\xED\xEE\xF1\xF2\xFC \xE7\xE0\xEF\xF0\xEE\xF1\xE0";
    case kQueryBadRange:  // В диапазоне поиска первое значение должно быть не больше второго
      return "\xC2 \xE4\xE8\xE0\xEF\xE0\xE7\xEE\xED\xE5 \xEF\xEE\xE8\xF1\xEA\xE0 \xEF\xE5\xF0\xE2\xEE\xE5 "
             "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xE4\xEE\xEB\xE6\xED\xEE \xE1\xFB\xF2\xFC \xED\xE5 "
             "\xE1\xEE\xEB\xFC\xF8\xE5 \xE2\xF2\xEE\xF0\xEE\xE3\xEE";
    case kQueryReadError:  // Ошибка при чтении файла
      return "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xF0\xE8 \xF7\xF2\xE5\xED\xE8\xE8 \xF4\xE0\xE9\xEB\xE0";
    case kQueryBadCharacter:  // В запросе допустимы только русские буквы, цифры и знаки операций
      return "\xC2 \xE7\xE0\xEF\xF0\xEE\xF1\xE5 \xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xFB "
             "\xF2\xEE\xEB\xFC\xEA\xEE \xF0\xF3\xF1\xF1\xEA\xE8\xE5 \xE1\xF3\xEA\xE2\xFB, "
             "\xF6\xE8\xF4\xF0\xFB \xE8 \xE7\xED\xE0\xEA\xE8 \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xE9";
    default: return "";
  }
}

const char* ErrorMessage(const tRequest& request) { return ErrorMessageOf(request.errorCode); }

}  // namespace zelmar
