/*
 * Decides whether two paths would write to one file by reducing each to an identity and comparing
 * the two. An existing file is known by its inode, a new one by its folder's inode and its name,
 * and the normalised path serves when neither can be had.
 */
#include "tools/wormsim/same_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace recorder {

namespace fs = std::filesystem;

namespace {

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
        // A relative target counts from the link's own folder: /a/link pointing to b/f leads to
        // /a/b/f.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at.string();
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) return std::nullopt;
        return FileIdentity{FileIdentity::Kind::ExistingFile, status.st_dev, status.st_ino, {}};
    }
    if (errno != ENOENT) return FileIdentity{FileIdentity::Kind::NewFileAtPath, 0, 0, normalised(path)};
    // Not there yet: the folder it would be made in, whatever the path to it (links, "..", a bind mount), and the
    // name in it.
    const fs::path target = whereLinksLead(path);
    const std::string name = target.filename().string();
    if (!name.empty() && name != "." && name != "..") {
        // A bare name belongs to the current folder, so "out.wav" and "./out.wav" get equal
        // identities.
        const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
        if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return FileIdentity{FileIdentity::Kind::NewFileInFolder, status.st_dev, status.st_ino, name};
    }
    return FileIdentity{FileIdentity::Kind::NewFileAtPath, 0, 0, normalised(path)};
}

bool namesSameFile(const std::string& first, const std::string& second) {
    const auto a = identityOf(first);
    // Two empty optionals compare equal, so without the first test two devices would count as one
    // file.
    return a && a == identityOf(second);
}

}  // namespace recorder
