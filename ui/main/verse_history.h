#pragma once
// A history stack of verse references: a ring of 65 slots of which at most 64 are
// used; pushing onto a full stack drops its oldest verse first.
#include <array>

#include "engine/text/bible.h"

namespace zelmar {

class VerseHistory {
 public:
  static constexpr int kDepth = 64;

  bool Empty() const { return size_ == 0; }
  int Size() const { return size_; }
  void Clear() { size_ = 0; }
  void Push(const TVerse& verse);
  // The newest verse, removed; false when empty.
  bool Pop(TVerse& out);

 private:
  std::array<TVerse, kDepth + 1> slots_;
  int newest_ = 0;  // slot of the newest verse
  int size_ = 0;
};

}  // namespace zelmar
