// Whether two paths on the command line name the same file.
#pragma once

#include <string>

namespace recorder {

// Where a path leads once every symbolic link on it is followed, also a link whose file does not exist yet (the
// file that writing to the link would create).
[[nodiscard]] std::string whereLinksLead(const std::string& path);

// True when both paths name one regular file: by the file's identity when it exists, else by the identity of the
// folder it would be made in and its name (the paths' absolute, normalised forms where that folder is missing). Devices and pipes never count as the same: two outputs may well both go to /dev/null.
[[nodiscard]] bool namesSameFile(const std::string& first, const std::string& second);

}  // namespace recorder
