#pragma once
// zelmar.sum: the checksum manifest of a database folder. The builder writes it
// beside the database files once they are complete; only the check of the
// database (database_check.h) reads it, never the opening, which stays as fast as
// without it. Readers of the database files ignore it.
//
// Text, lines ended by LF, at most kManifestMaxBytes:
//   line 1        "zelmar.sum 1": the format's name and version
//   then per file "<digest> <size> <name>": the file's SHA-256 (sha256.h) in 64
//                 lower-case hexadecimal digits, its size in bytes in decimal, and
//                 its bare name in the data directory; the database files in the
//                 order of opening, each once.
// Nothing else: no blank lines, single blanks between the fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/status.h"

namespace zelmar {

inline constexpr char kManifestName[] = "zelmar.sum";
inline constexpr char kManifestHeader[] = "zelmar.sum 1";
inline constexpr std::size_t kManifestMaxBytes = 64 * 1024;

// The database files, in the order of opening (database.cpp), without DATA: the
// topics are the user's, and change.
inline constexpr int kDatabaseFileCount = 13;
extern const char* const kDatabaseFiles[kDatabaseFileCount];

struct ManifestEntry {
  std::string digest;  // 64 lower-case hexadecimal digits
  std::uint64_t size = 0;
  std::string name;
  bool operator==(const ManifestEntry&) const = default;
};

std::string FormatManifest(const std::vector<ManifestEntry>& entries);
// A corruption "zelmar.sum:LINE: reason" when text is not in the format above.
Status ParseManifest(std::string_view text, std::vector<ManifestEntry>* entries);

// What is wrong with a database file, measured against its manifest entry.
enum class FileFault {
  kNone,
  kMissing,
  kNotRegular,     // a folder, a FIFO, a device, a link to one: refused unread
  kUnreadable,
  kSizeDiffers,    // found without reading the file
  kDigestDiffers,
  kNotListed,      // a database file the manifest does not name
};

// The digest and size of a regular file, read to its end. With expectedSize, a
// file of another size is refused (kSizeDiffers) before a byte is read. Else a
// status naming the file (not found for a missing file, corruption for one not
// regular or of another size, an I/O error for a failed read) and, when fault is
// given, which fault it is.
Status DigestFile(const std::string& path, const std::uint64_t* expectedSize, ManifestEntry* entry,
                  FileFault* fault = nullptr);

// Writes folder/zelmar.sum for the database files in folder, through a temporary
// file renamed into place. The status names the file.
Status WriteManifest(const std::string& folder);

// Reads folder/zelmar.sum: not found when it is not there, corruption when it
// cannot be parsed or is too large, an I/O error when it cannot be read.
Status ReadManifest(const std::string& folder, std::vector<ManifestEntry>* entries);

}  // namespace zelmar
