#pragma once
// Topic: a named verse set with the word positions that matched it. The found
// list of the program is one; every topic of the catalogue loads into one.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/search/bit_vector.h"
#include "engine/search/hits.h"

namespace zelmar {

class Topic : public BitVector {
 public:
  // A topic over n verses (the text's total verse count), no verses, no name.
  explicit Topic(int32_t n);

  // The verse set.
  BitVector& Verses() { return *this; }
  const BitVector& Verses() const { return *this; }
  // The positions of the words that the last query matched (none for a topic
  // taken from the catalogue).
  Hits& Occurrences() { return occurrences_; }
  const Hits& Occurrences() const { return occurrences_; }
  // The name: Windows-1251 bytes, as the catalogue stores it.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  Hits occurrences_;
  std::string name_;
};

}  // namespace zelmar
