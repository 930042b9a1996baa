#include "engine/search/paradigm_format.h"

#include <gtest/gtest.h>

#include "engine/base/coding.h"
#include "engine/base/processor.h"

namespace zelmar {
namespace {

TEST(ParadigmFormat, ElementsPackTwoInThreeBytes) {
  std::string refs;
  std::string elements;
  std::string error;
  ASSERT_TRUE(EncodeParadigms({{0xABC, 0xDEF}, {0x123}}, &refs, &elements, &error)) << error;
  // Element 0: low 12 bits of bytes 0-1; element 1: high 12 bits of bytes 1-2;
  // element 2: low 12 bits of bytes 3-4.
  EXPECT_EQ(elements, std::string("\xBC\xFA\xDE\x23\x01", 5));
  EXPECT_EQ(refs, std::string("\x00\x00\x02\x02\x00\x01", 6));

  ParadigmTable table;
  ASSERT_TRUE(table.LoadRefs(refs));
  ASSERT_TRUE(table.LoadElements(elements));
  EXPECT_EQ(table.Element(0), 0xABC);
  EXPECT_EQ(table.Element(1), 0xDEF);
  EXPECT_EQ(table.Element(2), 0x123);
}

TEST(ParadigmFormat, RoundTripAnswersMembership) {
  std::vector<std::vector<uint16_t>> paradigms;
  for (int p = 0; p < 50; ++p) {
    std::vector<uint16_t> list;
    for (int e = p; e < 4096; e += 17 + p) list.push_back(static_cast<uint16_t>(e));
    if (list.size() > 255) list.resize(255);
    paradigms.push_back(list);
  }
  paradigms.push_back({});          // an empty paradigm
  paradigms.push_back(paradigms[3]);  // shares the elements of paradigm 3
  std::string refs;
  std::string elements;
  std::string error;
  ASSERT_TRUE(EncodeParadigms(paradigms, &refs, &elements, &error)) << error;
  ParadigmTable table;
  ASSERT_TRUE(table.LoadRefs(refs));
  ASSERT_TRUE(table.LoadElements(elements));
  ASSERT_EQ(table.paradigm_count(), paradigms.size());
  EXPECT_EQ(table.Ref(51).start, table.Ref(3).start);
  for (size_t p = 0; p < paradigms.size(); ++p) {
    std::vector<bool> member(4096);
    for (uint16_t e : paradigms[p]) member[e] = true;
    for (uint32_t e = 0; e < 4096; ++e) ASSERT_EQ(table.HasEnding(static_cast<uint32_t>(p), e), member[e]) << p << " " << e;
  }
  EXPECT_FALSE(table.HasEnding(static_cast<uint32_t>(paradigms.size()), 0));
}

TEST(ParadigmFormat, ElementsCutShortAreRejected) {
  std::string refs;
  std::string elements;
  std::string error;
  ASSERT_TRUE(EncodeParadigms({{1, 2, 3}, {4, 5, 6, 7}, {9}}, &refs, &elements, &error));
  ParadigmTable table;
  for (size_t cut = 0; cut < elements.size(); ++cut) {
    ASSERT_TRUE(table.LoadRefs(refs));
    EXPECT_FALSE(table.LoadElements(elements.substr(0, cut))) << cut;
  }
  EXPECT_FALSE(table.LoadRefs(refs.substr(0, refs.size() - 1)));
  EXPECT_FALSE(table.LoadRefs(""));
}

// Each element changed to the largest or smallest number or to the one before it
// in turn, at every place
// of a table long enough to span many 64-element words and end off a group of
// four (and off a step of sixteen inside a paradigm): the table is refused
// exactly when the change breaks the order within a paradigm; a paradigm's first
// element may lie below the last one before it.
TEST(ParadigmFormat, AnElementOutOfOrderWithinItsParadigmIsRejectedWherever) {
  std::vector<std::vector<uint16_t>> paradigms;
  std::vector<uint16_t> values;        // all elements in order
  std::vector<size_t> paradigmOf;      // the paradigm of each
  for (int p = 0; p < 61; ++p) {
    std::vector<uint16_t> list;
    for (int k = 0, n = 1 + p % 6; k < n; ++k) list.push_back(static_cast<uint16_t>(1 + p + 10 * k));
    for (uint16_t v : list) {
      values.push_back(v);
      paradigmOf.push_back(static_cast<size_t>(p));
    }
    paradigms.push_back(list);
  }
  std::string refs;
  std::string elements;
  std::string error;
  ASSERT_TRUE(EncodeParadigms(paradigms, &refs, &elements, &error)) << error;
  const size_t count = values.size();
  ASSERT_NE(count % 4, 0u);
  const auto changed = [&](size_t i, uint16_t v) {
    std::string bytes = elements;
    auto* q = reinterpret_cast<uint8_t*>(bytes.data()) + 3 * i / 2;
    const uint16_t word = GetU16(q);
    PutU16(q, i % 2 == 0 ? static_cast<uint16_t>((word & 0xF000) | v) : static_cast<uint16_t>((word & 0x000F) | v << 4));
    return bytes;
  };
  // Whether every paradigm still ascends with element i set to v.
  const auto ascends = [&](size_t i, uint16_t v) {
    std::vector<uint16_t> after = values;
    after[i] = v;
    for (size_t j = 1; j < count; ++j) {
      if (paradigmOf[j] == paradigmOf[j - 1] && after[j] <= after[j - 1]) return false;
    }
    return true;
  };
  ParadigmTable table;
  // With the processor's wide loop (sixteen elements a step) and the baseline's.
  for (const bool baseline : {false, true}) {
    SetBaselineLoops(baseline);
    size_t refused = 0;
    for (size_t i = 0; i < count; ++i) {
      for (const uint16_t v : {uint16_t{4095}, uint16_t{0}, i > 0 ? values[i - 1] : uint16_t{0}}) {
        ASSERT_TRUE(table.LoadRefs(refs));
        const bool loaded = table.LoadElements(changed(i, v));
        EXPECT_EQ(loaded, ascends(i, v)) << v << " at " << i << (baseline ? " (baseline)" : "");
        refused += loaded ? 0 : 1;
      }
    }
    EXPECT_GT(refused, count);  // most changes break an order
  }
  SetBaselineLoops(false);
  ASSERT_TRUE(table.LoadRefs(refs));
  ASSERT_TRUE(table.LoadElements(elements));
  for (size_t p = 0; p < paradigms.size(); ++p) {
    for (uint16_t e : paradigms[p]) EXPECT_TRUE(table.HasEnding(static_cast<uint32_t>(p), e));
  }
}

// A paradigm that shares the elements of two others, as no writer lays it out,
// must still ascend across the second one's first element; sharing within one
// is the writer's layout.
TEST(ParadigmFormat, ASharedParadigmAscendsAcrossTheParadigmsItSpans) {
  std::string refs;
  std::string elements;
  std::string error;
  ASSERT_TRUE(EncodeParadigms({{1, 5}, {3, 7}}, &refs, &elements, &error)) << error;
  const auto withRef = [&](uint16_t start, uint8_t count) {
    std::string bytes = refs + std::string(3, '\0');
    PutU16(reinterpret_cast<uint8_t*>(bytes.data()) + refs.size(), start);
    bytes.back() = static_cast<char>(count);
    return bytes;
  };
  ParadigmTable table;
  ASSERT_TRUE(table.LoadRefs(withRef(0, 4)));
  EXPECT_TRUE(table.RefsInWriterOrder(false));
  EXPECT_FALSE(table.LoadElements(elements));  // 1 5 3 7
  ASSERT_TRUE(table.LoadRefs(withRef(2, 2)));
  EXPECT_TRUE(table.LoadElements(elements));
  EXPECT_TRUE(table.HasEnding(2, 7));
  ASSERT_TRUE(table.LoadRefs(withRef(1, 1)));  // starts inside a paradigm
  EXPECT_FALSE(table.RefsInWriterOrder(true));
  EXPECT_TRUE(table.LoadElements(elements));
  ASSERT_TRUE(table.LoadRefs(withRef(0, 0)));
  EXPECT_TRUE(table.RefsInWriterOrder(true));
  EXPECT_FALSE(table.RefsInWriterOrder(false));
}

TEST(ParadigmFormat, WriterRefusesWhatTheFormatCannotHold) {
  std::string refs;
  std::string elements;
  std::string error;
  const struct {
    const char* what;
    std::vector<std::vector<uint16_t>> paradigms;
  } cases[] = {
      {"ending number of 13 bits", {{4096}}},
      {"not ascending", {{3, 2}}},
      {"repeated", {{2, 2}}},
      {"256 endings", {std::vector<uint16_t>(256)}},
      {"no ending at all", {{}, {}}},
      {"4097 paradigms", std::vector<std::vector<uint16_t>>(4097, std::vector<uint16_t>{1})},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<uint16_t>> paradigms = c.paradigms;
    if (std::string(c.what) == "256 endings") {
      for (size_t i = 0; i < 256; ++i) paradigms[0][i] = static_cast<uint16_t>(i);
    }
    EXPECT_FALSE(EncodeParadigms(paradigms, &refs, &elements, &error)) << c.what;
    EXPECT_EQ(error.rfind("paradigm.yx", 0), 0u) << error;
  }
  // 65535 elements in all fit, one more does not: 257 distinct lists of 255.
  std::vector<std::vector<uint16_t>> many;
  for (int p = 0; p < 257; ++p) {
    std::vector<uint16_t> list;
    for (int k = 0; k < 256; ++k) {
      if (k != p / 16) list.push_back(static_cast<uint16_t>(k * 16 + p % 16));
    }
    many.push_back(list);
  }
  ASSERT_TRUE(EncodeParadigms(many, &refs, &elements, &error)) << error;
  ParadigmTable table;
  ASSERT_TRUE(table.LoadRefs(refs));
  ASSERT_TRUE(table.LoadElements(elements));
  EXPECT_EQ(table.element_count(), 65535u);
  EXPECT_TRUE(table.HasEnding(256, 4080));
  EXPECT_FALSE(table.HasEnding(256, 256));
  many.push_back({1});
  EXPECT_FALSE(EncodeParadigms(many, &refs, &elements, &error));
}

}  // namespace
}  // namespace zelmar
