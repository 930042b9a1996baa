/*
 * Writes, parses and reads the checksum manifest and digests the files it describes. WriteManifest
 * digests every database file and stores the formatted list; ReadManifest loads that text and
 * hands it to ParseManifest. Files to digest and the manifest itself are opened through
 * OpenRegular, which sorts failures into a status and a fault. The parser accepts just one
 * spelling of each field, so sizes and digests can be compared directly.
 */
#include "engine/text/manifest_format.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/atomic_file.h"
#include "engine/base/regular_file_open.h"
#include "engine/base/sha256.h"

namespace zelmar {

// WriteManifest lists the files in this order.
const char* const kDatabaseFiles[kDatabaseFileCount] = {
    "closures.yx", "text.d1", "paradigm.yx1", "paradigm.yx", "mcillroy.yx0", "mcillroy.yx", "text.d0",
    "text.d2",     "word.d1", "word.d3",      "nfnd.d2",     "word.d4",      "word.d2"};

namespace {

std::string SystemText(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Opens path for reading only when it is a regular file (a FIFO in its place
// does not wait for a writer). Else -1 with the fault: missing, not regular or
// unreadable.
int OpenRegular(const std::string& path, struct stat* st, Status* status, FileFault* fault) {
  const int fd = OpenRegularFileDescriptor(path.c_str(), st);
  if (fd >= 0) return fd;
  if (errno == EISDIR || errno == kErrorNotRegularFile) {
    *status = Status::Corruption(path + ": not a regular file");
    *fault = FileFault::kNotRegular;
  } else if (errno == ENOENT) {
    *status = Status::NotFound(SystemText(path, errno));
    *fault = FileFault::kMissing;
  } else {
    *status = Status::IoError(SystemText(path, errno));
    *fault = FileFault::kUnreadable;
  }
  return -1;
}

// A blank or control character would break the line format, and a slash or ".." would lead out of
// the folder the name is joined to. Bytes from 0x80 up are accepted.
bool ValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == ' ' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// Digests are compared as strings, so an upper-case spelling of the same value is refused here
// rather than reported later as a difference.
bool ValidDigest(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool ParseSize(std::string_view text, std::uint64_t* size) {
  // "0" is a size but "007" is not, which leaves one spelling for each number.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. At 1844674407370955161 a further digit 5 gives
    // exactly UINT64_MAX and passes; for a 6 the limit drops to 1844674407370955160 and the text
    // is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *size = value;
  return true;
}

}  // namespace

std::string FormatManifest(const std::vector<ManifestEntry>& entries) {
  std::string text = std::string(kManifestHeader) + "\n";
  for (const ManifestEntry& e : entries) text += e.digest + " " + std::to_string(e.size) + " " + e.name + "\n";
  return text;
}

Status ParseManifest(std::string_view text, std::vector<ManifestEntry>* entries) {
  entries->clear();
  int line = 0;
  // Clears the list on every failure, so a caller gets all entries or none. It captures line by
  // reference and therefore names the row being parsed.
  auto fail = [&](const char* reason) {
    entries->clear();
    return Status::Corruption(std::string(kManifestName) + ":" + std::to_string(line) + ": " + reason);
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++line;
    const std::size_t end = text.find('\n', pos);
    // A final row without its line end may have been cut short, so it is refused even if its
    // fields look complete.
    if (end == std::string_view::npos) return fail("the last line has no line end");
    const std::string_view row = text.substr(pos, end - pos);
    pos = end + 1;
    if (line == 1) {
      if (row != kManifestHeader) return fail("not a manifest of this format (the first line is not \"zelmar.sum 1\")");
      continue;
    }
    const std::size_t blank1 = row.find(' ');
    // A missing first blank carries over into blank2, so one test covers both. In "D 12 n" the
    // blanks are at 1 and 4, the size is the 2 characters from 2 and the name starts at 5; any
    // further blank falls into the name, where ValidName refuses it.
    const std::size_t blank2 = blank1 == std::string_view::npos ? blank1 : row.find(' ', blank1 + 1);
    if (blank2 == std::string_view::npos) return fail("a line is not \"DIGEST SIZE NAME\"");
    ManifestEntry entry;
    entry.digest = std::string(row.substr(0, blank1));
    const std::string_view name = row.substr(blank2 + 1);
    if (!ValidDigest(entry.digest)) return fail("the digest is not 64 lower-case hexadecimal digits");
    if (!ParseSize(row.substr(blank1 + 1, blank2 - blank1 - 1), &entry.size)) return fail("the size is not a number");
    if (!ValidName(name)) return fail("the name is not a file name");
    for (const ManifestEntry& e : *entries) {
      if (e.name == name) return fail("a file is listed twice");
    }
    entry.name = std::string(name);
    entries->push_back(std::move(entry));
  }
  if (line == 0) return fail("the file is empty");
  return Status::OK();
}

// With expectedSize null any size is accepted, and fault may be null too. entry->name is left to
// the caller; digest and size are set only after reading has ended without an error.
Status DigestFile(const std::string& path, const std::uint64_t* expectedSize, ManifestEntry* entry,
                  FileFault* fault) {
  FileFault ignored;
  if (fault == nullptr) fault = &ignored;
  *fault = FileFault::kNone;
  struct stat st {};
  Status status;
  const int fd = OpenRegular(path, &st, &status, fault);
  if (fd < 0) return status;
  // A size that already differs settles the matter without reading the file.
  if (expectedSize != nullptr && static_cast<std::uint64_t>(st.st_size) != *expectedSize) {
    ::close(fd);
    *fault = FileFault::kSizeDiffers;
    return Status::Corruption(path + ": " + std::to_string(st.st_size) + " bytes, " + std::to_string(*expectedSize) +
                              " expected");
  }
  Sha256 hash;
  std::uint64_t size = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The status is built before close, which could overwrite errno.
      const Status failed = Status::IoError(SystemText(path, errno));
      ::close(fd);
      *fault = FileFault::kUnreadable;
      return failed;
    }
    if (got == 0) break;
    hash.Update(buffer, static_cast<std::size_t>(got));
    size += static_cast<std::uint64_t>(got);
    // A file that grows while it is read is not the one the manifest describes.
    if (expectedSize != nullptr && size > *expectedSize) break;
  }
  ::close(fd);
  entry->digest = Sha256::Hex(hash.Final());
  entry->size = size;
  // Catches a file whose size changed after fstat. If 100 bytes were expected and the loop stopped
  // at 150, the digest just stored covers only what was read, and this error keeps it from being
  // used.
  if (expectedSize != nullptr && size != *expectedSize) {
    *fault = FileFault::kSizeDiffers;
    return Status::Corruption(path + ": " + std::to_string(size) + " bytes read, " + std::to_string(*expectedSize) +
                              " expected");
  }
  return Status::OK();
}

Status WriteManifest(const std::string& folder) {
  std::vector<ManifestEntry> entries;
  for (const char* name : kDatabaseFiles) {
    ManifestEntry entry;
    // The first file that fails ends the run before ReplaceFile is called, so an existing manifest
    // is not replaced by a partial one.
    if (Status s = DigestFile(folder + "/" + name, nullptr, &entry); !s.ok()) return s;
    entry.name = name;
    entries.push_back(std::move(entry));
  }
  return ReplaceFile(folder + "/" + kManifestName, FormatManifest(entries));
}

Status ReadManifest(const std::string& folder, std::vector<ManifestEntry>* entries) {
  const std::string path = folder + "/" + kManifestName;
  entries->clear();
  struct stat st {};
  Status status;
  FileFault fault;
  const int fd = OpenRegular(path, &st, &status, &fault);
  if (fd < 0) return status;
  // Checked before the buffer is allocated, so the file's size cannot demand more memory than the
  // limit.
  if (static_cast<std::uint64_t>(st.st_size) > kManifestMaxBytes) {
    ::close(fd);
    return Status::Corruption(path + ": larger than a manifest can be");
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  // One read may return less than asked for, so the loop goes on until the size seen by fstat is
  // reached or the file ends.
  while (have < text.size()) {
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Drops the zero bytes left at the end when the file proved shorter than fstat said; the parser
  // would otherwise take them for text.
  text.resize(have);
  return ParseManifest(text, entries);
}

}  // namespace zelmar
