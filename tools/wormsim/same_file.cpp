#include "tools/wormsim/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace recorder {

namespace fs = std::filesystem;

namespace {

std::optional<struct stat> statusOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

std::string normalised(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(whereLinksLead(path), error);
    if (error) return path;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

}  // namespace

std::string whereLinksLead(const std::string& path) {
    fs::path at = path;
    for (int hop = 0; hop < 40; ++hop) {  // the system's own limit on links followed
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) break;
        const fs::path target = fs::read_symlink(at, error);
        if (error) break;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at.string();
}

bool namesSameFile(const std::string& first, const std::string& second) {
    const auto a = statusOf(first);
    const auto b = statusOf(second);
    if (a && b) return S_ISREG(a->st_mode) && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
    if (a || b) return false;  // one file exists and the other does not
    // Neither exists yet: one file once made when the names are one and the folders they would be made in are one
    // folder by its identity, which every path to it shares (through links, "..", a bind mount).
    const fs::path firstTarget = whereLinksLead(first);
    const fs::path secondTarget = whereLinksLead(second);
    const auto folderOf = [](const fs::path& target) {
        return target.has_parent_path() ? target.parent_path().string() : std::string(".");
    };
    const fs::path firstName = firstTarget.filename();
    const fs::path secondName = secondTarget.filename();
    const bool plainNames = !firstName.empty() && firstName != "." && firstName != ".." && !secondName.empty() &&
                            secondName != "." && secondName != "..";
    if (plainNames) {
        const auto firstFolder = statusOf(folderOf(firstTarget));
        const auto secondFolder = statusOf(folderOf(secondTarget));
        if (firstFolder && secondFolder) {
            return firstName == secondName && firstFolder->st_dev == secondFolder->st_dev &&
                   firstFolder->st_ino == secondFolder->st_ino;
        }
    }
    return normalised(first) == normalised(second);
}

}  // namespace recorder
