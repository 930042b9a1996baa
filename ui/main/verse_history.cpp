#include "ui/main/verse_history.h"

namespace zelmar {

void VerseHistory::Push(const TVerse& verse) {
  const int slots = static_cast<int>(slots_.size());
  newest_ = (newest_ + 1) % slots;
  slots_[static_cast<std::size_t>(newest_)] = verse;
  if (size_ < kDepth) ++size_;  // else the oldest slot is overwritten next time round
}

bool VerseHistory::Pop(TVerse& out) {
  if (size_ == 0) return false;
  const int slots = static_cast<int>(slots_.size());
  out = slots_[static_cast<std::size_t>(newest_)];
  newest_ = (newest_ + slots - 1) % slots;
  --size_;
  return true;
}

}  // namespace zelmar
