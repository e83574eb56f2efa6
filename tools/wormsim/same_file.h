// Whether paths on the command line name the same file.
#pragma once

#include <sys/types.h>

#include <compare>
#include <optional>
#include <string>

namespace recorder {

// Where a path leads once every symbolic link on it is followed, also a link whose file does not exist yet (the
// file that writing to the link would create).
[[nodiscard]] std::string whereLinksLead(const std::string& path);

// What a path names, as far as writing to it goes: an existing regular file by its device and inode; a file that
// does not exist yet by the device and inode of the folder it would be made in and its name there; where that folder
// is missing too, by the path's absolute, normalised form. Two paths name one file when their identities are equal.
struct FileIdentity {
    enum class Kind { ExistingFile, NewFileInFolder, NewFileAtPath };
    Kind kind;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // the name in the folder, or the normalised path
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};
// Nullopt for what is not a file a run could garble: a device or a pipe (two outputs may both go to /dev/null).
[[nodiscard]] std::optional<FileIdentity> identityOf(const std::string& path);

// True when both paths name one regular file (their identities are equal).
[[nodiscard]] bool namesSameFile(const std::string& first, const std::string& second);

}  // namespace recorder
