#include "engine/topics/topics_catalog.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/topics/atomic_file.h"
#include "engine/topics/file_lock.h"
#include "engine/topics/topics_location.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

constexpr char kDescriptionName[] = "DESCRIPT.ION";
constexpr char kLockName[] = "DESCRIPT.LCK";
// "Тема без названия " in Windows-1251.
constexpr char kDefaultNamePrefix[] =
    "\xD2\xE5\xEC\xE0 \xE1\xE5\xE7 \xED\xE0\xE7\xE2\xE0\xED\xE8\xFF ";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameIgnoringCase(std::string_view s, size_t at, std::string_view upper) {
  for (size_t i = 0; i < upper.size(); ++i) {
    if (Upper(s[at + i]) != upper[i]) return false;
  }
  return true;
}

// The topic number of "BIBL_nnn.LST" at the start of text (either case), or 0.
int FileNumber(std::string_view text) {
  if (text.size() < 12 || !SameIgnoringCase(text, 0, "BIBL_") ||
      !SameIgnoringCase(text, 8, ".LST") || !IsDigit(text[5]) || !IsDigit(text[6]) ||
      !IsDigit(text[7])) {
    return 0;
  }
  return (text[5] - '0') * 100 + (text[6] - '0') * 10 + (text[7] - '0');
}

std::string FileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "BIBL_%3.3d.LST", number);
  return name;
}

bool ReadWholeFile(const std::string& path, std::string* out, bool* exists) {
  out->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  *exists = f != nullptr;
  if (f == nullptr) return errno == ENOENT;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

TopicsCatalog::TopicsCatalog(std::string directory, TopicsCatalogOptions options)
    : directory_(std::move(directory)), options_(options) {
  std::error_code ignored;
  fs::create_directories(directory_, ignored);
  FileLock lock;
  const bool locked = TakeLock(lock);
  const bool stale = ReadFolder();
  // Without the lock (a folder that cannot be written, or one held for too long)
  // the list is still read; only the rewrite waits for a later change.
  if (locked && stale) WriteDescription();
}

std::string TopicsCatalog::DescriptionPath() const { return directory_ + "/" + kDescriptionName; }
std::string TopicsCatalog::LockPath() const { return directory_ + "/" + kLockName; }
std::string TopicsCatalog::TopicPath(int number) const {
  return directory_ + "/" + FileName(number);
}

const char* TopicsCatalog::TopicName(int i) const {
  if (i < 0 || i >= TopicCount()) return nullptr;
  return entries_[i].name.c_str();
}

int TopicsCatalog::TopicNumber(int i) const {
  if (i < 0 || i >= TopicCount()) return -1;
  return entries_[i].number;
}

bool TopicsCatalog::IsAcceptableName(std::string_view name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string TopicsCatalog::DefaultName(int number) {
  return kDefaultNamePrefix + std::to_string(number);
}

bool TopicsCatalog::TakeLock(FileLock& lock) {
  return lock.Acquire(LockPath(), options_.lockTimeout, options_.lockRetry, &lastError_);
}

void TopicsCatalog::Reload() {
  FileLock lock;
  const bool locked = TakeLock(lock);
  if (ReadFolder() && locked) WriteDescription();
}

bool TopicsCatalog::ReadFolder() {
  entries_.clear();
  used_.reset();

  std::string text;
  bool exists = false;
  descriptionUnreadable_ = !ReadWholeFile(DescriptionPath(), &text, &exists);
  if (descriptionUnreadable_) lastError_ = DescriptionPath() + ": " + std::strerror(errno);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int number = FileNumber(line);
    // A second line for a number already taken would make two topics share one
    // file; the first line keeps it.
    if (number == 0 || used_[number]) continue;
    AddEntry(std::string(line.size() > 13 ? line.substr(13) : std::string_view()), number);
  }

  std::bitset<kMaxNumber + 1> present;
  std::error_code error;
  for (fs::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only the exact upper-case names: the ones this catalogue opens.
    if (name.size() != 12 || name.compare(0, 5, "BIBL_") != 0 || name.compare(8, 4, ".LST") != 0) {
      continue;
    }
    const int number = FileNumber(name);
    std::error_code ignored;
    if (number != 0 && it->is_regular_file(ignored)) present[number] = true;
  }

  // Lines without their file go; then every file without a line gets one.
  for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
    if (!present[entries_[i].number]) RemoveEntry(i);
  }
  for (int number = 1; number <= kMaxNumber; ++number) {
    if (!present[number] || used_[number]) continue;
    // A topic may already carry the default name of another number; the file
    // still gets an entry of its own.
    std::string name = DefaultName(number);
    for (int k = 2; FindName(name) >= 0; ++k) name = DefaultName(number) + " (" + std::to_string(k) + ")";
    AddEntry(std::move(name), number);
  }
  // A file that exists but cannot be read is never replaced: its names would be lost.
  return !descriptionUnreadable_ && (!exists || DescriptionText() != text);
}

std::string TopicsCatalog::DescriptionText() const {
  std::string text;
  for (const Entry& e : entries_) text += FileName(e.number) + " " + e.name + "\r\n";
  return text;
}

bool TopicsCatalog::WriteDescription() {
  if (descriptionUnreadable_) {
    lastError_ = DescriptionPath() + ": could not be read, so it is not replaced";
    return false;
  }
  const std::string text = DescriptionText();
  return ReplaceFileContents(
      DescriptionPath(),
      [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); },
      &lastError_);
}

bool TopicsCatalog::WriteVerses(int number, const BitVector& verses) {
  return ReplaceFileContents(
      TopicPath(number), [&](std::FILE* f) { return verses.Save(f) != BitVector::kFailure; },
      &lastError_);
}

int TopicsCatalog::AddEntry(std::string name, int number) {
  // From the end backwards: the list is sorted, and new names often sort last.
  size_t at = entries_.size();
  while (at > 0) {
    const int order = entries_[at - 1].name.compare(name);
    if (order == 0) return kEntryRefused;
    if (order < 0) break;
    --at;
  }
  entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(at), Entry{std::move(name), number});
  used_[number] = true;
  return static_cast<int>(at);
}

void TopicsCatalog::RemoveEntry(int index) {
  used_[entries_[index].number] = false;
  entries_.erase(entries_.begin() + index);
}

int TopicsCatalog::FirstFreeNumber() const {
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!used_[n]) return n;
  }
  return -4;
}

int TopicsCatalog::FindName(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int TopicsCatalog::FindEntry(int number, std::string_view name) const {
  const int i = IndexOfNumber(number);
  return i >= 0 && entries_[i].name == name ? i : -1;
}

int TopicsCatalog::IndexOfNumber(int number) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

int TopicsCatalog::LoadTopic(int i, Topic& topic) const {
  if (i < 0 || i >= TopicCount()) return kFileError;
  topic.Clear();
  topic.Occurrences().Clear();
  std::FILE* f = std::fopen(TopicPath(entries_[i].number).c_str(), "rb");
  if (f == nullptr) return kFileError;
  const bool loaded = topic.Load(f) != BitVector::kFailure;
  const bool closed = std::fclose(f) == 0;
  if (!loaded || !closed) return kFileError;
  topic.SetName(entries_[i].name);
  return 0;
}

int TopicsCatalog::CreateTopic(const Topic& topic) {
  FileLock lock;
  if (!TakeLock(lock)) return kEntryRefused;
  if (ReadFolder()) WriteDescription();
  return CreateLocked(topic);
}

int TopicsCatalog::CreateLocked(const Topic& topic) {
  if (!IsAcceptableName(topic.Name())) {
    lastError_ = "the name holds a control character";
    return kEntryRefused;
  }
  const int number = FirstFreeNumber();
  if (number < 0) {
    lastError_ = "all " + std::to_string(kMaxNumber) + " topic numbers are in use";
    return kEntryRefused;
  }
  const int index = AddEntry(topic.Name(), number);
  if (index < 0) {
    lastError_ = "a topic of that name exists";
    return kEntryRefused;
  }
  // The file first, so that the entry written next always has one.
  std::FILE* f = std::fopen(TopicPath(number).c_str(), "wb");
  if (f == nullptr || std::fclose(f) != 0) {
    lastError_ = TopicPath(number) + ": " + std::strerror(errno);
    RemoveEntry(index);
    return kEntryRefused;
  }
  if (!WriteDescription()) {
    RemoveEntry(index);
    std::remove(TopicPath(number).c_str());
    return kEntryRefused;
  }
  if (topic.Count() > 0 && !WriteVerses(number, topic)) return kFileError;
  return IndexOfNumber(number);
}

int TopicsCatalog::SaveTopic(int i, const Topic& topic) {
  if (i < 0 || i >= TopicCount()) return kFileError;
  const Entry old = entries_[i];
  FileLock lock;
  if (!TakeLock(lock)) return topic.Name() == old.name ? kFileError : kEntryRefused;
  if (ReadFolder()) WriteDescription();
  const int current = FindEntry(old.number, old.name);

  if (topic.Name() == old.name) {
    if (current < 0) return CreateLocked(topic);  // removed meanwhile: keep the verses
    return WriteVerses(old.number, topic) ? current : kFileError;
  }

  // A new name. Nothing changes until the new name is known to be free.
  if (!IsAcceptableName(topic.Name()) || FindName(topic.Name()) >= 0) {
    lastError_ = "the new name is used or holds a control character";
    return kEntryRefused;
  }
  if (current < 0) return CreateLocked(topic);
  const std::vector<Entry> before = entries_;
  const auto usedBefore = used_;
  auto restore = [&] {
    entries_ = before;
    used_ = usedBefore;
  };
  RemoveEntry(current);
  const int number = FirstFreeNumber();  // the old one when no lower one is free
  AddEntry(topic.Name(), number);
  // The verses are written first but put in place only after the new list, and
  // the old file goes last: a failure on the way leaves the old topic whole.
  PendingFile verses;
  if (!verses.Write(TopicPath(number), [&](std::FILE* f) { return topic.Save(f) != BitVector::kFailure; },
                    &lastError_)) {
    restore();
    return kFileError;
  }
  if (!WriteDescription()) {
    restore();
    return kEntryRefused;
  }
  if (!verses.Commit(&lastError_)) {
    restore();
    WriteDescription();
    return kFileError;
  }
  if (number != old.number) std::remove(TopicPath(old.number).c_str());
  return IndexOfNumber(number);
}

int TopicsCatalog::DeleteTopic(int i) {
  if (i < 0 || i >= TopicCount()) return kFileError;
  const Entry old = entries_[i];
  FileLock lock;
  if (!TakeLock(lock)) return kFileError;
  if (ReadFolder()) WriteDescription();
  const int current = FindEntry(old.number, old.name);
  if (current < 0) return 0;  // already gone
  if (std::remove(TopicPath(old.number).c_str()) != 0 && (errno == EACCES || errno == EPERM)) {
    lastError_ = TopicPath(old.number) + ": " + std::strerror(errno);
    return kFileError;
  }
  RemoveEntry(current);
  return WriteDescription() ? 0 : kFileError;
}

namespace {
std::unique_ptr<TopicsCatalog> theCatalog;
}  // namespace

TopicsCatalog* Topics() { return theCatalog.get(); }

bool OpenTopicsCatalog(const char* path) {
  // An installed database is not the user's to write: topics go to the user's folder then.
  theCatalog = std::make_unique<TopicsCatalog>(TopicsDirectoryFor(path != nullptr ? path : "DATA"));
  return true;
}

void CloseTopicsCatalog() { theCatalog.reset(); }

}  // namespace zelmar
