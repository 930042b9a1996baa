#include "engine/search/unanalysed_stems_file.h"

#include <algorithm>
#include <cstring>

#include "engine/search/entry_keys.h"
#include "engine/base/file_bytes.h"

namespace zelmar {

bool EncodeUnanalysedStems(const std::vector<std::string>& stems, std::string* bytes, std::string* error) {
  if (stems.size() > static_cast<size_t>(kUnanalysedStemLimit)) {
    return FormatError(error, "nfnd.d2: " + std::to_string(stems.size()) + " stems, at most " +
                                  std::to_string(kUnanalysedStemLimit));
  }
  std::string out;
  for (size_t i = 0; i < stems.size(); ++i) {
    const std::string& s = stems[i];
    if (s.empty() || s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return FormatError(error, "nfnd.d2: stem " + std::to_string(i) + " is empty or holds CR, LF or NUL");
    }
    if (i > 0 && !(stems[i - 1] < s)) return FormatError(error, "nfnd.d2: the stems do not strictly ascend");
    out += s;
    out += "\r\n";
  }
  *bytes = std::move(out);
  return true;
}

bool UnanalysedStems::Load(std::string text) {
  // A NUL anywhere lies in some line or in a last line without its CR LF: either
  // is refused, so one search over the whole text answers for every line.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return false;
  std::vector<uint32_t> starts;
  // A line takes 3 bytes at least: room the lines cannot outgrow, of which only
  // what they use is touched.
  starts.reserve(text.size() / 3 + 1);
  char* const data = text.data();
  const size_t size = text.size();
  size_t from = 0;
  size_t previousFrom = 0;
  size_t previousLength = 0;
  while (from < size) {
    const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', size - from));
    if (lf == nullptr) return false;
    const size_t at = static_cast<size_t>(lf - data);
    if (at == from || data[at - 1] != '\r' || at - 1 == from) return false;
    const size_t length = at - 1 - from;
    data[at - 1] = '\0';
    if (!starts.empty()) {
      // Without NULs in the lines, byte order is the order of their bytes, a
      // line before the lines it begins.
      const int order = std::memcmp(data + previousFrom, data + from, std::min(previousLength, length));
      if (order > 0 || (order == 0 && previousLength >= length)) return false;
    }
    starts.push_back(static_cast<uint32_t>(from));
    previousFrom = from;
    previousLength = length;
    from = at + 1;
  }
  text_ = std::move(text);
  starts_ = std::move(starts);
  return true;
}

void UnanalysedStems::Clear() {
  text_.clear();
  starts_.clear();
}

std::string_view UnanalysedStems::Line(int n) const {
  if (n < 0 || n >= count()) return {};
  return std::string_view(text_.c_str() + starts_[static_cast<size_t>(n)]);
}

int UnanalysedStems::Find(const char* word, int length) const {
  if (length < 0) return -1;
  const auto L = static_cast<size_t>(length);
  int lo = 0;
  int hi = count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view line = Line(mid);
    // Compare the first min(L, line length + 1) bytes; all equal: smaller when the
    // key is shorter than the line, else equal.
    const size_t m = std::min(L, line.size() + 1);
    int order = 0;
    for (size_t i = 0; i < m && order == 0; ++i) {
      const auto a = static_cast<uint8_t>(word[i]);
      const auto b = i < line.size() ? static_cast<uint8_t>(line[i]) : uint8_t{0};
      if (a != b) order = a < b ? -1 : 1;
    }
    if (order == 0 && L < line.size()) order = -1;
    if (order == 0) return mid;
    if (order < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

}  // namespace zelmar
