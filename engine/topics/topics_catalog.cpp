#include "engine/topics/topics_catalog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/topics/change_steps.h"
#include "engine/topics/description_file.h"
#include "engine/base/atomic_file.h"
#include "engine/base/file_lock.h"
#include "engine/base/regular_file.h"
#include "engine/topics/topics_location.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

constexpr char kDescriptionName[] = "DESCRIPT.ION";
constexpr char kLockName[] = "DESCRIPT.LCK";
constexpr char kAsideSuffix[] = ".aside";
constexpr char kTempSuffix[] = ".tmp";
// DESCRIPT.ION holds at most 999 lines; 4 KB a line is far more than any name.
constexpr size_t kMaxDescriptionBytes = size_t{TopicsCatalog::kMaxNumber} * 4096;
// "Тема без названия " in Windows-1251.
constexpr char kDefaultNamePrefix[] =
    "\xD2\xE5\xEC\xE0 \xE1\xE5\xE7 \xED\xE0\xE7\xE2\xE0\xED\xE8\xFF ";

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsUpperTopicFileName(std::string_view name) {
  return name.compare(0, 5, "BIBL_") == 0 && name.compare(8, 4, ".LST") == 0;
}

// Why a verse-set file of size bytes did not load as a set of byteCount bytes.
std::string VerseFileFault(long long size, long long byteCount, bool readError) {
  if (readError) return std::strerror(errno != 0 ? errno : EIO);
  if (size > byteCount) return "longer than a verse set of this text (" + std::to_string(byteCount) + " bytes)";
  if (size == byteCount) return "bits set beyond the last verse of the text";
  if (size % 4 != 0) return "ends inside a verse number (the length is not a multiple of 4)";
  return "holds a verse number outside the text";
}

}  // namespace

const std::string& TopicsCatalog::FolderFiles::File(int number) const {
  static const std::string none;
  const auto at = std::lower_bound(files.begin(), files.end(), number,
                                   [](const std::pair<int, std::string>& f, int n) { return f.first < n; });
  return at != files.end() && at->first == number ? at->second : none;
}

void TopicsCatalog::FolderFiles::SetFile(int number, std::string name) {
  const auto at = std::lower_bound(files.begin(), files.end(), number,
                                   [](const std::pair<int, std::string>& f, int n) { return f.first < n; });
  if (at != files.end() && at->first == number) {
    at->second = std::move(name);
  } else {
    files.emplace(at, number, std::move(name));
  }
}

void TopicsCatalog::FolderFiles::Clear() {
  files.clear();
  regular.reset();
  aside.reset();
  leftovers.clear();
}

TopicsCatalog::TopicsCatalog(std::string directory, TopicsCatalogOptions options)
    : directory_(std::move(directory)), options_(options) {
  ReadFolder();
}

std::string TopicsCatalog::DescriptionPath() const { return directory_ + "/" + kDescriptionName; }
std::string TopicsCatalog::LockPath() const { return directory_ + "/" + kLockName; }
std::string TopicsCatalog::TopicPath(int number) const {
  const std::string& onDisk = files_.File(number);
  return directory_ + "/" + (onDisk.empty() ? TopicFileName(number) : onDisk);
}
std::string TopicsCatalog::AsidePath(int number) const {
  return directory_ + "/" + TopicFileName(number) + kAsideSuffix;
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
  if (name.size() > kMaxNameBytes) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string TopicsCatalog::DefaultName(int number) {
  return kDefaultNamePrefix + std::to_string(number);
}

void TopicsCatalog::Reload() { ReadFolder(); }

void TopicsCatalog::ReadFolder() {
  // DESCRIPT.ION is read before and after the listing: a change committed in
  // between would pair its new list with the old names (or the reverse); read
  // again then. Writers hold the lock and see no such change.
  for (int attempt = 0; attempt < 5; ++attempt) {
    ReadFolderOnce();
    if (!folderError_.empty() || !descriptionExists_) return;
    std::string again;
    if (ReadRegularFile(DescriptionPath(), kMaxDescriptionBytes, &again).ok() && again == descriptionText_) {
      return;
    }
  }
}

void TopicsCatalog::ReadFolderOnce() {
  entries_.clear();
  used_.reset();
  files_.Clear();
  descriptionText_.clear();
  descriptionExists_ = false;
  folderError_.clear();
  problems_.clear();

  std::error_code error;
  const fs::file_status status = fs::status(directory_, error);
  if (!fs::exists(status)) return;  // made by the first change
  if (!fs::is_directory(status)) {
    folderError_ = directory_ + ": not a folder, so topics cannot be kept in it";
    return;
  }

  const Status read = ReadRegularFile(DescriptionPath(), kMaxDescriptionBytes, &descriptionText_);
  if (read.ok()) {
    descriptionExists_ = true;
  } else if (!read.IsNotFound()) {
    folderError_ = read.message() + " (the topic names cannot be read)";
    descriptionText_.clear();
  }

  for (fs::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == std::string(kDescriptionName) + kTempSuffix) files_.leftovers.push_back(name);
    const int number = TopicFileNumber(name);
    if (number == 0) continue;
    if (name.size() == 12) {
      // Both BIBL_002.LST and bibl_002.lst on a folder that tells them apart: the
      // usual name is the topic's.
      if (!files_.File(number).empty() && !IsUpperTopicFileName(name)) {
        problems_.push_back(directory_ + "/" + name + ": ignored beside " + files_.File(number));
        continue;
      }
      if (!files_.File(number).empty()) {
        problems_.push_back(directory_ + "/" + files_.File(number) + ": ignored beside " + name);
      }
      files_.SetFile(number, name);
      std::error_code ignored;
      files_.regular[number] = it->is_regular_file(ignored);
    } else if (name.size() == 12 + std::strlen(kAsideSuffix) && EndsWith(name, kAsideSuffix) &&
               IsUpperTopicFileName(name)) {
      files_.aside[number] = true;
    } else if (EndsWith(name, kTempSuffix)) {
      files_.leftovers.push_back(name);
    }
  }
  if (error) folderError_ = directory_ + ": " + error.message();

  for (DescriptionLine& line : ParseDescription(descriptionText_)) {
    const std::string file = TopicFileName(line.number);
    // A second line for a number already taken would make two topics share one
    // file; the first line keeps it.
    if (used_[line.number]) {
      problems_.push_back(DescriptionPath() + ": a second line for " + file + " is ignored");
      continue;
    }
    if (AddEntry(line.name, line.number) < 0) {
      problems_.push_back(DescriptionPath() + ": the line for " + file + " repeats a name");
    }
  }
  for (const Entry& e : entries_) {
    const int n = e.number;
    if (files_.File(n).empty() && !files_.aside[n]) {
      problems_.push_back(DescriptionPath() + ": names " + TopicFileName(n) + ", which is not in the folder");
    } else if (!files_.File(n).empty() && !files_.regular[n]) {
      problems_.push_back(TopicPath(n) + ": not a regular file");
    }
  }
  for (const auto& [number, onDisk] : files_.files) {
    if (used_[number]) continue;
    // A topic may already carry the default name of another number; the file
    // still gets an entry of its own.
    std::string name = DefaultName(number);
    for (int k = 2; FindName(name) >= 0; ++k) name = DefaultName(number) + " (" + std::to_string(k) + ")";
    AddEntry(std::move(name), number);
    problems_.push_back(TopicPath(number) + ": has no line in " + kDescriptionName +
                        ", listed under a default name");
  }
}

std::string TopicsCatalog::DescriptionText() const {
  std::string text;
  for (const Entry& e : entries_) text += FormatDescriptionLine(e.number, e.name);
  return text;
}

// A replacement the system refused is an I/O error whatever its errno (a folder
// gone under the catalogue is no missing topic); each of its steps is one of the
// change.
Status TopicsCatalog::WriteDescription() {
  const Status written = ReplaceFile(DescriptionPath(), DescriptionText(), ChangeStepDone);
  return written.ok() ? written : Status::IoError(written.message());
}

Status TopicsCatalog::WriteVerses(const std::string& path, const BitVector& verses) {
  const Status written =
      ReplaceFile(path, [&](std::FILE* f) { return verses.Save(f) != BitVector::kFailure; }, ChangeStepDone);
  return written.ok() ? written : Status::IoError(written.message());
}

Status TopicsCatalog::Renamed(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Status::IoError(from + ": " + std::strerror(errno));
  SyncFolderOf(to);
  ChangeStepDone();
  return Status::OK();
}

Status TopicsCatalog::Removed(const std::string& path) {
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return Status::IoError(path + ": " + std::strerror(errno));
  SyncFolderOf(path);
  ChangeStepDone();
  return Status::OK();
}

Status TopicsCatalog::LoadVerses(int number, BitVector& verses) const {
  Status opened;
  verses.Clear();
  // Its own file, else the set-aside copy of a change stopped half-way, which is
  // then the topic's; a change under way may move it in between, so look twice.
  std::FILE* f = nullptr;
  std::string path;
  for (int attempt = 0; attempt < 2 && f == nullptr; ++attempt) {
    for (const std::string& candidate : {TopicPath(number), AsidePath(number)}) {
      f = OpenRegularFile(candidate, &opened);
      if (f != nullptr || !opened.IsNotFound()) {
        path = candidate;
        break;
      }
    }
  }
  if (f == nullptr) {
    if (opened.IsNotFound()) {
      return Status::NotFound(TopicPath(number) +
                              ": missing (the topic is named in DESCRIPT.ION, but its file is not in the folder)");
    }
    return Status::IoError(opened.message());
  }
  errno = 0;
  const bool loaded = verses.Load(f) != BitVector::kFailure;
  const bool readError = std::ferror(f) != 0;
  struct stat st {};
  const long long size = ::fstat(::fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  const bool closed = std::fclose(f) == 0;
  if (!loaded) {
    const std::string message = path + ": " + VerseFileFault(size, verses.ByteCount(), readError);
    verses.Clear();
    return readError ? Status::IoError(message) : Status::Corruption(message);
  }
  if (!closed) return Status::IoError(path + ": " + std::strerror(errno));
  return Status::OK();
}

Status TopicsCatalog::LoadTopic(int i, Topic& topic) const {
  if (i < 0 || i >= TopicCount()) return Status::NotFound("no topic " + std::to_string(i));
  topic.Clear();
  topic.Occurrences().Clear();
  if (Status loaded = LoadVerses(entries_[i].number, topic.Verses()); !loaded.ok()) return loaded;
  // The list was read earlier: another process may since have deleted this
  // topic and given its number to another, whose verses were just read.
  if (!StillNamed(entries_[i].number, entries_[i].name)) {
    topic.Clear();
    return Status::NotFound(TopicPath(entries_[i].number) + ": the topics were changed by another program meanwhile");
  }
  topic.SetName(entries_[i].name);
  return Status::OK();
}

bool TopicsCatalog::StillNamed(int number, const std::string& name) const {
  std::string text;
  if (const Status read = ReadRegularFile(DescriptionPath(), kMaxDescriptionBytes, &text); !read.ok()) {
    return read.IsNotFound() && !descriptionExists_;
  }
  if (text == descriptionText_) return true;
  // Changed: the number's line must give this name (or, for a file listed under
  // a default name, there must still be no line for it).
  auto lineOf = [number](std::string_view description) -> std::optional<std::string> {
    for (const DescriptionLine& line : ParseDescription(description)) {
      if (line.number == number) return line.name;
    }
    return std::nullopt;
  };
  const std::optional<std::string> now = lineOf(text);
  return now ? *now == name : !lineOf(descriptionText_);
}

Status TopicsCatalog::BeginChange(FileLock& lock) {
  std::error_code error;
  const fs::file_status status = fs::status(directory_, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    ReadFolder();  // says what is in the way
    return Status::IoError(folderError_);
  }
  if (!fs::exists(status) && !fs::create_directories(directory_, error) && !fs::is_directory(directory_)) {
    return Status::IoError(directory_ + ": " + error.message());
  }
  if (Status locked = lock.Acquire(LockPath(), options_.lockTimeout, options_.lockRetry); !locked.ok()) {
    return locked;
  }
  ReadFolder();
  if (!folderError_.empty()) return Status::IoError(folderError_);
  return Recover();
}

Status TopicsCatalog::Recover() {
  bool changed = false;
  // Temporary files are never read; one that cannot be removed is removed again
  // before its name is next written.
  for (const std::string& name : files_.leftovers) changed = Removed(directory_ + "/" + name).ok() || changed;
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!files_.aside[n]) continue;
    // Named and without its own file: the set-aside verses are the topic's (a
    // change stopped after its commit, or before it while moving the file away).
    // Otherwise they belong to no topic and are never read: one that cannot be
    // removed (a folder that stood in a topic file's place) only keeps its
    // number from being used again.
    if (used_[n] && files_.File(n).empty()) {
      if (Status renamed = Renamed(AsidePath(n), directory_ + "/" + TopicFileName(n)); !renamed.ok()) {
        return renamed;
      }
    } else {
      (void)Removed(AsidePath(n));
    }
    changed = true;
  }
  if (changed) ReadFolder();
  return Status::OK();
}

int TopicsCatalog::AddEntry(std::string name, int number) {
  // From the end backwards: the list is sorted, and new names often sort last.
  size_t at = entries_.size();
  while (at > 0) {
    const int order = entries_[at - 1].name.compare(name);
    if (order == 0) return -1;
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
  // Free: named by no line and with nothing of that number in the folder.
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!used_[n] && files_.File(n).empty() && !files_.aside[n]) return n;
  }
  return -1;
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

Status TopicsCatalog::CheckName(std::string_view name) const {
  if (!IsAcceptableName(name)) return Status::InvalidArgument("the name holds a control character or is too long");
  if (FindName(name) >= 0) return Status::InvalidArgument("a topic of that name exists");
  return Status::OK();
}

Status TopicsCatalog::NoFreeNumber() const {
  return Status::IoError("all " + std::to_string(kMaxNumber) + " topic numbers are in use");
}

Status TopicsCatalog::Finish(int number, int* index) {
  ReadFolder();
  const int at = IndexOfNumber(number);
  // The change is done; only a folder that can no longer be read loses it from the list.
  if (at < 0) {
    return Status::IoError(!folderError_.empty() ? folderError_
                                                 : TopicPath(number) + ": not in the folder after the change");
  }
  if (index != nullptr) *index = at;
  return Status::OK();
}

Status TopicsCatalog::CreateTopic(const Topic& topic, int* index) {
  FileLock lock;
  if (Status begun = BeginChange(lock); !begun.ok()) return begun;
  return CreateLocked(topic, index);
}

Status TopicsCatalog::CreateLocked(const Topic& topic, int* index) {
  if (Status name = CheckName(topic.Name()); !name.ok()) return name;
  const int number = FirstFreeNumber();
  if (number < 0) return NoFreeNumber();
  // The verses first, set aside under a name no topic reads yet; then the line
  // that names them (the commit); then they take their own name.
  if (Status written = WriteVerses(AsidePath(number), topic); !written.ok()) return written;
  AddEntry(topic.Name(), number);
  if (Status committed = WriteDescription(); !committed.ok()) {
    std::remove(AsidePath(number).c_str());
    ReadFolder();
    return committed;
  }
  // Committed: if the last rename fails, the set-aside file is read as the
  // topic's and the next change puts it in place.
  (void)Renamed(AsidePath(number), directory_ + "/" + TopicFileName(number));
  return Finish(number, index);
}

Status TopicsCatalog::SaveInPlaceLocked(int index, const BitVector& verses, int* newIndex) {
  const int number = entries_[index].number;
  // One rename replaces the verses; DESCRIPT.ION is mended after when it
  // disagreed with the folder.
  if (Status written = WriteVerses(TopicPath(number), verses); !written.ok()) {
    ReadFolder();
    return written;
  }
  if (DescriptionText() != descriptionText_) (void)WriteDescription();
  return Finish(number, newIndex);
}

Status TopicsCatalog::RenameLocked(int index, const std::string& newName, int* newIndex) {
  if (Status name = CheckName(newName); !name.ok()) return name;
  const int number = entries_[index].number;
  RemoveEntry(index);
  AddEntry(newName, number);
  // Only the name changes: the rewrite of DESCRIPT.ION is the whole change.
  if (Status committed = WriteDescription(); !committed.ok()) {
    ReadFolder();
    return committed;
  }
  return Finish(number, newIndex);
}

Status TopicsCatalog::MoveLocked(int index, const Topic& topic, int* newIndex) {
  if (Status name = CheckName(topic.Name()); !name.ok()) return name;
  const int oldNumber = entries_[index].number;
  const int number = FirstFreeNumber();
  if (number < 0) return NoFreeNumber();
  // New name and new verses: the new verses are set aside under a fresh number,
  // the old file is set aside (still the old topic's while its line stands),
  // the new DESCRIPT.ION commits, then the files take their places.
  if (Status written = WriteVerses(AsidePath(number), topic); !written.ok()) {
    ReadFolder();
    return written;
  }
  const bool hadFile = !files_.File(oldNumber).empty();
  if (hadFile) {
    if (Status moved = Renamed(TopicPath(oldNumber), AsidePath(oldNumber)); !moved.ok()) {
      std::remove(AsidePath(number).c_str());
      ReadFolder();
      return moved;
    }
  }
  RemoveEntry(index);
  AddEntry(topic.Name(), number);
  if (Status committed = WriteDescription(); !committed.ok()) {
    if (hadFile) std::rename(AsidePath(oldNumber).c_str(), TopicPath(oldNumber).c_str());
    std::remove(AsidePath(number).c_str());
    ReadFolder();
    return committed;
  }
  (void)Renamed(AsidePath(number), directory_ + "/" + TopicFileName(number));
  if (hadFile) (void)Removed(AsidePath(oldNumber));
  return Finish(number, newIndex);
}

Status TopicsCatalog::SaveTopic(int i, const Topic& topic, int* index) {
  if (i < 0 || i >= TopicCount()) return Status::NotFound("no topic " + std::to_string(i));
  const Entry old = entries_[i];
  const bool sameName = topic.Name() == old.name;
  FileLock lock;
  if (Status begun = BeginChange(lock); !begun.ok()) return begun;
  const int current = FindEntry(old.number, old.name);
  if (current < 0) return CreateLocked(topic, index);  // removed meanwhile: keep the verses
  if (sameName) return SaveInPlaceLocked(current, topic, index);
  if (Status name = CheckName(topic.Name()); !name.ok()) return name;
  BitVector onDisk(topic.BitCount());
  if (LoadVerses(old.number, onDisk).ok() && onDisk == topic.Verses()) {
    return RenameLocked(current, topic.Name(), index);
  }
  return MoveLocked(current, topic, index);
}

Status TopicsCatalog::RenameTopic(int i, const std::string& newName, int* index) {
  if (i < 0 || i >= TopicCount()) return Status::NotFound("no topic " + std::to_string(i));
  const Entry old = entries_[i];
  FileLock lock;
  if (Status begun = BeginChange(lock); !begun.ok()) return begun;
  const int current = FindEntry(old.number, old.name);
  if (current < 0) return Status::NotFound("the topic was deleted or renamed meanwhile");
  if (newName == old.name) {
    if (index != nullptr) *index = current;
    return Status::OK();
  }
  return RenameLocked(current, newName, index);
}

Status TopicsCatalog::DeleteTopic(int i) {
  if (i < 0 || i >= TopicCount()) return Status::NotFound("no topic " + std::to_string(i));
  const Entry old = entries_[i];
  FileLock lock;
  if (Status begun = BeginChange(lock); !begun.ok()) return begun;
  const int current = FindEntry(old.number, old.name);
  if (current < 0) return Status::OK();  // already gone
  const int n = old.number;
  // The file is set aside first (still the topic's while its line stands), the
  // line goes with the commit, the set-aside file last.
  const bool hadFile = !files_.File(n).empty();
  if (hadFile) {
    if (Status moved = Renamed(TopicPath(n), AsidePath(n)); !moved.ok()) {
      ReadFolder();
      return moved;
    }
  }
  RemoveEntry(current);
  if (Status committed = WriteDescription(); !committed.ok()) {
    if (hadFile) std::rename(AsidePath(n).c_str(), TopicPath(n).c_str());
    ReadFolder();
    return committed;
  }
  if (hadFile) (void)Removed(AsidePath(n));
  ReadFolder();
  return Status::OK();
}

Status TopicsCatalog::UpdateTopic(Topic& topic, bool readOldVerses, const TopicChange& change, int* index) {
  FileLock lock;
  if (Status begun = BeginChange(lock); !begun.ok()) return begun;
  const int existing = FindName(topic.Name());
  topic.Clear();
  topic.Occurrences().Clear();
  if (existing >= 0 && readOldVerses) {
    if (Status loaded = LoadVerses(entries_[existing].number, topic.Verses()); !loaded.ok()) return loaded;
  }
  if (Status changed = change(topic, existing >= 0); !changed.ok()) return changed;
  return existing >= 0 ? SaveInPlaceLocked(existing, topic, index) : CreateLocked(topic, index);
}

std::unique_ptr<TopicsCatalog> MakeTopicsCatalog(const char* path) {
  // An installed database is not the user's to write: topics go to the user's folder then.
  return std::make_unique<TopicsCatalog>(TopicsDirectoryFor(path != nullptr ? path : "DATA"));
}

namespace {
TopicsCatalog* (*defaultSource)() = nullptr;
}  // namespace

TopicsCatalog* Topics() { return defaultSource != nullptr ? defaultSource() : nullptr; }

void SetDefaultTopicsSource(TopicsCatalog* (*source)()) { defaultSource = source; }

}  // namespace zelmar
