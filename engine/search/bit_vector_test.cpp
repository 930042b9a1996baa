#include "engine/search/bit_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/base/coding.h"
#include "engine/base/processor.h"
#include "engine/text/chapter_table_format.h"
#include "tests/support/text_fixture.h"

namespace zelmar {
namespace {

using testing::TempDir;

// A set and the plain model of it, changed together.
struct Model {
  explicit Model(int32_t n) : set(n), bits(static_cast<size_t>(n)) {}
  void Set(int32_t v) {
    set.Set(v);
    bits[v] = true;
  }
  int32_t Count() const { return static_cast<int32_t>(std::count(bits.begin(), bits.end(), true)); }
  BitVector set;
  std::vector<bool> bits;
};

Model RandomModel(std::mt19937& rng, int32_t n, double density) {
  Model m(n);
  std::bernoulli_distribution take(density);
  for (int32_t v = 0; v < n; ++v) {
    if (take(rng)) m.Set(v);
  }
  return m;
}

void ExpectSame(const BitVector& set, const std::vector<bool>& bits) {
  ASSERT_EQ(set.BitCount(), static_cast<int32_t>(bits.size()));
  int32_t count = 0;
  for (size_t v = 0; v < bits.size(); ++v) {
    ASSERT_EQ(set.Contains(static_cast<int32_t>(v)), bits[v]) << v;
    count += bits[v];
  }
  EXPECT_EQ(set.Count(), count);
  // Nothing outside the set in the last byte.
  if (set.ByteCount() > 0) {
    EXPECT_EQ(set.Bytes()[set.ByteCount() - 1] & ~set.TailMask(), 0);
  }
}

// Every byte value in a middle byte of a set, with members on both sides of it:
// each query and change that reads a byte through the bit tables (count, lowest
// member, members above a bit, members below a bit, one bit set or cleared)
// agrees with the plain model.
TEST(BitVector, EveryByteValueAnswersLikeThePlainModel) {
  for (int value = 0; value < 256; ++value) {
    Model m(24);
    m.Set(3);
    m.Set(20);
    for (int bit = 0; bit < 8; ++bit) {
      if ((value >> bit) & 1) m.Set(8 + bit);
    }
    SCOPED_TRACE(::testing::Message() << "byte " << value);
    ExpectSame(m.set, m.bits);
    std::vector<int32_t> members;
    for (int32_t v = 0; v < 24; ++v) {
      if (m.bits[v]) members.push_back(v);
    }
    for (int32_t p = 0; p < 24; ++p) {
      const auto after = std::upper_bound(members.begin(), members.end(), p);
      ASSERT_EQ(m.set.NextSet(p), after == members.end() ? -1 : *after) << p;
      ASSERT_EQ(m.set.Rank(p), std::lower_bound(members.begin(), members.end(), p) - members.begin()) << p;
    }
    for (size_t k = 0; k < members.size(); ++k) ASSERT_EQ(m.set.Select(static_cast<int32_t>(k)), members[k]);
    // Clearing each member of the byte in turn, from the top: only that bit goes.
    for (size_t k = members.size() - 1; k-- > 1;) {
      m.set.RemoveAt(static_cast<int32_t>(k));
      m.bits[members[k]] = false;
      ExpectSame(m.set, m.bits);
    }
    EXPECT_EQ(m.set.FirstSet(), 3);
  }
}

TEST(BitVector, PositionalOperationsAgreeWithThePlainModel) {
  std::mt19937 rng(11);
  for (int32_t n : {1, 7, 8, 9, 64, 203, 37000}) {
    for (double density : {0.0, 0.02, 0.5, 1.0}) {
      const Model m = RandomModel(rng, n, density);
      SCOPED_TRACE(::testing::Message() << "n " << n << " density " << density);
      ExpectSame(m.set, m.bits);
      std::vector<int32_t> members;
      for (int32_t v = 0; v < n; ++v) {
        if (m.bits[v]) members.push_back(v);
      }
      const int32_t count = static_cast<int32_t>(members.size());
      EXPECT_EQ(m.set.FirstSet(), members.empty() ? -1 : members[0]);
      for (int32_t k = 0; k < count; ++k) {
        ASSERT_EQ(m.set.Select(k), members[k]) << k;
        ASSERT_EQ(m.set.Rank(members[k]), k) << k;
        ASSERT_EQ(m.set.NextSet(members[k]), k + 1 < count ? members[k + 1] : -1) << k;
      }
      for (int32_t p = 0; p < n; p += 1 + n / 500) {
        const auto below = std::lower_bound(members.begin(), members.end(), p) - members.begin();
        ASSERT_EQ(m.set.Rank(p), below) << p;
        const auto after = std::upper_bound(members.begin(), members.end(), p);
        ASSERT_EQ(m.set.NextSet(p), after == members.end() ? -1 : *after) << p;
      }
      EXPECT_EQ(m.set.Select(count), -1);
      EXPECT_EQ(m.set.Select(-1), -1);
      EXPECT_EQ(m.set.Rank(0), 0);
      EXPECT_EQ(m.set.Rank(-1), -1);
      EXPECT_EQ(m.set.Rank(n), count);
      EXPECT_EQ(m.set.Rank(n + 100), count);
      EXPECT_EQ(m.set.NextSet(n - 1), -1);
      EXPECT_EQ(m.set.NextSet(n), -1);
      EXPECT_EQ(m.set.NextSet(-1), -1);
    }
  }
}

// Each count, by the processor's instruction and by the baseline's arithmetic.
TEST(BitVector, SetRangeInsideOneByteAndAcrossManyGivesTheSameBitsAndCount) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> pick(-10, 210);
  for (int round = 0; round < 4000; ++round) {
    SetBaselineLoops(round % 2 == 1);
    Model m = RandomModel(rng, 203, round % 3 == 0 ? 0.3 : 0.0);
    const int32_t f = pick(rng);
    const int32_t n = round % 5 == 0 ? 0 : pick(rng) % (round % 2 ? 9 : 80);
    m.set.SetRange(f, n);
    for (int32_t v = std::max(f, 0); v < f + n && v < 203; ++v) m.bits[v] = true;
    SCOPED_TRACE(::testing::Message() << "SetRange(" << f << ", " << n << ")");
    ExpectSame(m.set, m.bits);
  }
  SetBaselineLoops(false);
}

TEST(BitVector, CombinationsAndCopies) {
  std::mt19937 rng(3);
  for (int32_t n : {13, 37000, -37000}) {
    SetBaselineLoops(n < 0);  // the counts without the processor's instruction
    n = std::abs(n);
    const Model a = RandomModel(rng, n, 0.4), b = RandomModel(rng, n, 0.4);
    struct Op {
      void (BitVector::*apply)(const BitVector&);
      bool (*rule)(bool, bool);
    };
    const Op ops[] = {
        {&BitVector::And, [](bool x, bool y) { return x && y; }},
        {&BitVector::Or, [](bool x, bool y) { return x || y; }},
        {&BitVector::Xor, [](bool x, bool y) { return x != y; }},
        {&BitVector::AndNot, [](bool x, bool y) { return x && !y; }},
    };
    for (const Op& op : ops) {
      BitVector result(a.set);  // a copy: a itself stays as it is
      (result.*op.apply)(b.set);
      std::vector<bool> want(static_cast<size_t>(n));
      for (int32_t v = 0; v < n; ++v) want[v] = op.rule(a.bits[v], b.bits[v]);
      ExpectSame(result, want);
    }
    ExpectSame(a.set, a.bits);

    BitVector assigned(1);
    assigned = a.set;
    EXPECT_TRUE(assigned == a.set);
    EXPECT_EQ(assigned.TailMask(), a.set.TailMask());
    EXPECT_EQ(assigned.Count(), a.set.Count());
    assigned.Clear();
    ExpectSame(a.set, a.bits);
  }
  SetBaselineLoops(false);
}

// A file that the set is saved to and loaded from.
class SetFile {
 public:
  SetFile() : file_(std::tmpfile()) {}
  ~SetFile() { std::fclose(file_); }
  std::FILE* Rewound() {
    std::rewind(file_);
    return file_;
  }
  std::string Contents() {
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out.push_back(static_cast<char>(c));
    return out;
  }
  void Replace(const std::string& bytes) {
    std::fclose(file_);
    file_ = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

std::string Record(int32_t v) {
  std::string record;
  AppendU32(&record, static_cast<uint32_t>(v));
  return record;
}

// A set of each size holds exactly its N bits: a full set counts N, keeps every
// bit past N clear in its last byte, and comes back whole from its file.
TEST(BitVector, AFullSetOfEachSizeHoldsExactlyItsBits) {
  for (int32_t n : {0, 1, 7, 8, 9, 13, 37000, 37003}) {
    BitVector set(n);
    EXPECT_EQ(set.Count(), 0) << n;
    EXPECT_EQ(set.FirstSet(), -1) << n;
    set.SetRange(-5, n + 20);
    EXPECT_EQ(set.Count(), n) << n;
    EXPECT_EQ(set.Recount(), n) << n;
    ASSERT_GE(int64_t{set.ByteCount()} * 8, n);
    ASSERT_LT(int64_t{set.ByteCount()} * 8, int64_t{n} + 8);
    for (int32_t v = n; v < static_cast<int32_t>(set.ByteCount() * 8); ++v) {
      EXPECT_EQ(set.Bytes()[v / 8] & (1 << (v % 8)), 0) << n << " " << v;
    }
    EXPECT_FALSE(set.Contains(n));
    SetFile file;
    ASSERT_NE(set.Save(file.Rewound()), BitVector::kFailure);
    BitVector back(n);
    ASSERT_NE(back.Load(file.Rewound()), BitVector::kFailure) << n;
    EXPECT_TRUE(back == set) << n;
  }
}

TEST(BitVector, SavesTheShorterFormAndLoadsBothBack) {
  // 37000 verses: 4625 bytes. 1156 verses (4624 bytes) still go as a list,
  // 1157 as the raw block.
  struct Case {
    int members;
    size_t fileLength;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{1156, 4624}, Case{1157, 4625},
                        Case{37000, 4625}}) {
    BitVector set(37000);
    for (int i = 0; i < c.members; ++i) set.Set(static_cast<int32_t>(i * 37000LL / c.members));
    ASSERT_EQ(set.Count(), c.members);
    SetFile file;
    ASSERT_NE(set.Save(file.Rewound()), BitVector::kFailure);
    const std::string bytes = file.Contents();
    EXPECT_EQ(bytes.size(), c.fileLength) << c.members;
    if (c.members == 1) {
      EXPECT_EQ(bytes, Record(0));
    }

    BitVector back(37000);
    back.SetRange(100, 50);  // Load starts from an empty set
    ASSERT_NE(back.Load(file.Rewound()), BitVector::kFailure) << c.members;
    EXPECT_TRUE(back == set) << c.members;
    EXPECT_EQ(back.Count(), c.members);
  }
}

TEST(BitVector, LoadOfADamagedFileFailsAndStaysInsideTheSet) {
  const int32_t n = 203;  // 26 bytes, the last holding 3 bits
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int32_t> kept;  // members read before the fault
  };
  const Case cases[] = {
      {"a verse number of N", Record(5) + Record(n), {5}},
      {"a negative verse number", Record(-1) + Record(7), {}},
      {"a far verse number", Record(1 << 30), {}},
      {"a truncated record", Record(9) + Record(12).substr(0, 3), {9}},
      {"a raw block one byte too long", std::string(27, '\x01'), {}},
      {"raw bits beyond N", std::string(25, '\0') + "\x08", {}},
  };
  for (const Case& c : cases) {
    SetFile file;
    file.Replace(c.bytes);
    BitVector set(n);
    set.SetRange(0, n);
    EXPECT_EQ(set.Load(file.Rewound()), BitVector::kFailure) << c.what;
    std::vector<bool> want(n);
    for (int32_t v : c.kept) want[v] = true;
    SCOPED_TRACE(c.what);
    ExpectSame(set, want);
  }

  // The tail bits inside the set are fine in the raw form.
  SetFile file;
  file.Replace(std::string(25, '\0') + "\x04");
  BitVector set(n);
  ASSERT_NE(set.Load(file.Rewound()), BitVector::kFailure);
  EXPECT_EQ(set.Count(), 1);
  EXPECT_TRUE(set.Contains(202));
}

TEST(BitVector, SaveReportsAFailedWrite) {
  TempDir dir;
  testing::WriteBytes(dir.File("ro"), "");
  for (int members : {1, 200}) {
    BitVector set(203);
    set.SetRange(0, members);
    std::FILE* readOnly = std::fopen(dir.File("ro").c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(set.Save(readOnly), BitVector::kFailure) << members;
    std::fclose(readOnly);
  }
}

// Genesis 1 (3 verses), Exodus 1 (2 verses): verse numbers 0..4.
class BitVectorVerses : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<BibleChapter> records(2);
    records[0].bookNumber = 1, records[0].firstVerse = 1, records[0].lastVerse = 3;
    records[1].bookNumber = 2, records[1].firstVerse = 1, records[1].lastVerse = 2;
    testing::WriteBytes(dir_.File("text.d0"), EncodeChapterTable(records));
    ASSERT_TRUE(LoadChapterTable(dir_.File("text.d0").c_str()));
    ASSERT_EQ(TotalVerses(), 5);
  }
  void TearDown() override { UnloadChapterTable(); }

  static TVerse Verse(int32_t n) {
    TVerse v;
    EXPECT_TRUE(v.Set(n));
    return v;
  }

  TempDir dir_;
};

TEST_F(BitVectorVerses, ListRowsFollowAddVerseRemoveAtAndVerseAt) {
  BitVector set(TotalVerses());
  EXPECT_EQ(set.AddVerse(Verse(3)), 0);
  EXPECT_EQ(set.AddVerse(Verse(1)), 0);  // inserted before 3
  EXPECT_EQ(set.AddVerse(Verse(4)), 2);
  EXPECT_EQ(set.AddVerse(Verse(3)), 1);  // already there: its row, count unchanged
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set.AddVerse(TVerse()), -1);
  EXPECT_EQ(set.Count(), 3);

  const TVerse row1 = set.VerseAt(1);
  EXPECT_EQ(row1.Get(), 3);
  EXPECT_EQ(row1.chapter.book.bookIndex, 1);  // Exodus 1:1
  EXPECT_EQ(row1.numberInChapter, 1);
  EXPECT_FALSE(set.VerseAt(3).IsValid());
  EXPECT_FALSE(set.VerseAt(-1).IsValid());

  set.RemoveAt(3);  // beyond the list: nothing
  EXPECT_EQ(set.Count(), 3);
  set.RemoveAt(0);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.VerseAt(0).Get(), 3);

  // A set smaller than the text takes no verse beyond it.
  BitVector small(2);
  EXPECT_EQ(small.AddVerse(Verse(4)), -1);
  EXPECT_EQ(small.Count(), 0);
}

}  // namespace
}  // namespace zelmar
