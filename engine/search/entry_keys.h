#pragma once
// The three spaces of entry keys in word.d1. The stem dictionary numbers its
// entries densely from 0; the unanalysed stems of nfnd.d2 take 200000 + their line
// number; the builder gives each exact word form of the dictionary word.d2 a key
// from 1000000 up.
#include <cstdint>

namespace zelmar {

inline constexpr int32_t kStemKeyLimit = 200000;         // stem entries: 0 .. 199999
inline constexpr int32_t kUnanalysedKeyBase = 200000;    // + line of nfnd.d2
inline constexpr int32_t kExactFormKeyBase = 1000000;    // exact forms: from here up
inline constexpr int32_t kUnanalysedStemLimit = kExactFormKeyBase - kUnanalysedKeyBase;

enum class EntryKeyKind { kStem, kUnanalysedStem, kExactForm, kInvalid };

constexpr EntryKeyKind KindOfEntryKey(int32_t key) {
  if (key < 0) return EntryKeyKind::kInvalid;
  if (key < kStemKeyLimit) return EntryKeyKind::kStem;
  if (key < kExactFormKeyBase) return EntryKeyKind::kUnanalysedStem;
  return EntryKeyKind::kExactForm;
}

}  // namespace zelmar
