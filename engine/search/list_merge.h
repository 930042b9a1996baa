#pragma once
// Combining occurrence lists (hits.h): union, proximity and exclusion, and the
// two ends of query evaluation: reading a word's list from word.d3 and turning
// the final list into a verse set.
//
// A partner of position x in list B within the range lo..hi is a position y of
// B in the same verse as x (y >> 6 == x >> 6) with lo <= y - x <= hi.
//
// Verses are compared as whole unsigned numbers (position >> 6). The text has
// about 37,000 verses, so 16 bits would hold them too; comparing the full value
// keeps the answer right for any verse a 29-bit position can name. Distances are
// taken in 64 bits, so no range bound can overflow them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/search/bit_vector.h"
#include "engine/search/hits.h"
#include "engine/search/query_error.h"
#include "engine/search/word_entry.h"

namespace zelmar {

// A new list and its error code (query_error.h: 0 when none, kQueryNoMemory when a
// result list could not grow, kQueryReadError when a word's list could not be read). A list with an error may still be
// present; the caller frees it.
struct ListResult {
  std::unique_ptr<Hits> list;
  int error = 0;
};

// The merges proper, into an empty out; the operands are only read. Each returns
// false when an operand read unchecked from word.d3 (Hits::Unchecked) is not a
// sound list; the public operations below then report kQueryReadError.
// Union: every position of either list once (lo, hi are ignored).
bool MergeUnion(const Hits& left, const Hits& right, Hits& out);
// Union of any number of lists, every position once, in one pass over them all.
bool MergeUnionOfMany(const std::vector<const Hits*>& lists, Hits& out);
// Near: every position of left with a partner in right, and every position of
// right that is the partner of a position of left; ascending, each once.
bool MergeNear(int32_t lo, int32_t hi, const Hits& left, const Hits& right, Hits& out);
// Not near: every position of left that has no partner in right.
bool MergeNotNear(int32_t lo, int32_t hi, const Hits& left, const Hits& right, Hits& out);
// Near and not near of the unions of each side's lists, the unions read as they
// are merged rather than written out first.
bool MergeNearOfUnions(int32_t lo, int32_t hi, const std::vector<const Hits*>& left,
                       const std::vector<const Hits*>& right, Hits& out);
bool MergeNotNearOfUnions(int32_t lo, int32_t hi, const std::vector<const Hits*>& left,
                          const std::vector<const Hits*>& right, Hits& out);

// The combining operations of query evaluation: each builds a new list (capacity
// and step 8192), frees both operands (a null operand is an empty list) and
// reports kQueryNoMemory when the result could not grow.
ListResult UnionLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right);
ListResult NearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left, std::unique_ptr<Hits> right);
ListResult NotNearLists(int32_t lo, int32_t hi, std::unique_ptr<Hits> left,
                        std::unique_ptr<Hits> right);
// The union of a whole chain a | (b | (c | ...)) at once; frees the operands.
ListResult UnionOfManyLists(std::vector<std::unique_ptr<Hits>> lists);
// NearLists and NotNearLists of the unions of each side's lists; free them all.
ListResult NearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                        std::vector<std::unique_ptr<Hits>> right);
ListResult NotNearOfUnions(int32_t lo, int32_t hi, std::vector<std::unique_ptr<Hits>> left,
                           std::vector<std::unique_ptr<Hits>> right);

// NearOfUnions (notNear false) and NotNearOfUnions, where the lists of a side may
// come with their skip tables (list_skips.h, CheckAndIndexList; one for each list,
// at the same index, or the side is read as usual): the same result, with the
// stretches of a side with tables that hold no verse of the other jumped over.
// For a distance, common (CommonVerses of the sides' tables, when not null) names
// the only verses to look at.
struct ListSkips;
ListResult NearOfUnionsSkipping(int32_t lo, int32_t hi, bool notNear, std::vector<std::unique_ptr<Hits>> left,
                                const std::vector<const ListSkips*>& leftSkips,
                                std::vector<std::unique_ptr<Hits>> right,
                                const std::vector<const ListSkips*>& rightSkips,
                                const std::vector<uint64_t>* common = nullptr);

// The near of a chain of operands a & (b & (c & ...)) whose range covers whole
// verses: every position of every operand in the verses where each operand has
// one. Each operand is the lists of a union (one list for an operand that is no
// union), every list with its skip table (skips as the lists); frees them all. The
// rarest operand leads, and the others are skipped to its verses.
ListResult NearOfAllSkipping(std::vector<std::vector<std::unique_ptr<Hits>>> operands,
                             const std::vector<std::vector<const ListSkips*>>& skips);

// Reads the list of an index entry from the open word.d3: listLength bytes at
// listOffset. kQueryReadError when the entry's bounds are not sound or the seek or
// the read falls short.
ListResult ReadWordList(std::FILE* wordLists, const WordEntry& entry);
// The same from a word.d3 whose length is known (the open index keeps it).
ListResult ReadWordList(std::FILE* wordLists, int64_t fileLength, const WordEntry& entry);

// Clears set and sets the verse of every position of list (verses beyond the set
// are left out).
void ToVerseSet(const Hits& list, BitVector& set);
// The same into a set known to be clear (a new one), which is not cleared again.
void AddToVerseSet(const Hits& list, BitVector& set);

}  // namespace zelmar
