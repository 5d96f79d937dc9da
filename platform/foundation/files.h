#pragma once

// File helpers. Writes are atomic: a temporary file beside the target, then a rename, so a crash
// never leaves half a file. What they create is private: files readable and writable by their
// owner only (0600), folders open to their owner only (0700), whatever the process's umask.

#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::files {

Result<Bytes> read(const std::string& path);
Result<std::string> readText(const std::string& path);
Status writeAtomically(const std::string& path, const Bytes& data);
Status writeAtomically(const std::string& path, std::string_view data);
bool exists(const std::string& path);
// Creates the folder and any missing folders above it; those it creates are 0700.
Status makeDirectories(const std::string& path);
// Creates the file empty, with owner-only permissions, unless it is already there (a database
// about to be opened: the library would create it readable by everyone).
Status makePrivateFile(const std::string& path);
Status remove(const std::string& path);  // a file or a whole folder
Status copy(const std::string& from, const std::string& to);
// Modification time, in seconds since 1970; nothing when the file is not there.
Result<double> modificationTime(const std::string& path);
// Sets it (the phone's own clock stamps what it writes, so ages follow the phone's time).
Status setModificationTime(const std::string& path, double secondsSince1970);

}  // namespace fm::files
