/*
 * Bytes go from the stream through a 64 KiB buffer to one descriptor, which is either the special
 * target itself or a temporary file that commit() renames over the final name. open() has to
 * succeed before stream() or rewrite() is used, because it creates the stream and its buffer. The
 * first failure is kept as text in error_, and a non-empty error_ is the failed state that the
 * later steps test. From its creation until it is renamed or unlinked, the temporary file is also
 * noted for removal on a signal.
 */
#include "tools/wormsim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <streambuf>

#include "tools/wormsim/same_file.h"
#include "tools/wormsim/temporary_file_cleanup.h"

namespace recorder {

namespace fs = std::filesystem;

namespace {

// Writes all of `bytes` to `fd`; 0 on success, else the error number.
int writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take fewer bytes than asked: of 65536 bytes with 4096 taken, the next round
        // offers the remaining 61440.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A name for the temporary file beside the final one, hidden, and never longer than a name may be.
std::string temporaryName(const std::string& finalName, unsigned attempt) {
    const std::string suffix = ".wormsim-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // The final name is cut, not the suffix, so attempts still differ. With NAME_MAX 255 and the
    // 15-byte suffix ".wormsim-1234-0", 239 bytes of the name are kept: 1 + 239 + 15 = 255.
    return "." + finalName.substr(0, NAME_MAX - 1 - suffix.size()) + suffix;
}

}  // namespace

// A put area over the file descriptor that remembers the first failed write.
class OutputFile::Buffer final : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd) { setp(bytes_.data(), bytes_.data() + bytes_.size()); }

    [[nodiscard]] int error() const { return error_; }

protected:
    int_type overflow(int_type character) override {
        // Draining first makes room for the character that did not fit.
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        // After a failure nothing more is sent, so the output never continues past a gap; the
        // false return turns the stream bad.
        if (error_ != 0) return false;
        error_ = writeAll(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> bytes_{};
};

OutputFile::OutputFile(std::string description, std::string path)
    : description_(std::move(description)), path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    // The unlink works relative to folderFd_, so the folder is closed last.
    if (!committed_) removeTemporary();
    if (folderFd_ >= 0) ::close(folderFd_);
}

bool OutputFile::open() {
    struct stat existing {};
    std::optional<mode_t> replacedMode;  // a new file gets 0666 less the umask, as any new file does
    // stat follows links, so a link to a device is judged as the device.
    if (::stat(path_.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe cannot be replaced, only written to.
            finalPath_ = path_;
            fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0) failWithSystemError(errno);
        } else if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
            failWithSystemError(errno);  // write-protected, or on a read-only file system
        } else {
            char* resolved = ::realpath(path_.c_str(), nullptr);
            finalPath_ = resolved != nullptr ? resolved : path_;
            std::free(resolved);
            replacedMode = existing.st_mode & 07777;
        }
    } else if (errno == ENOENT) {
        // ENOENT also comes from a link whose target does not exist yet.
        finalPath_ = whereLinksLead(path_);
    } else {
        failWithSystemError(errno);
    }
    // A special target already has its descriptor here and skips both temporary-file steps.
    if (!failed() && fd_ < 0) {
        const fs::path target = finalPath_;
        finalName_ = target.filename().string();
        const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
        folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0) failWithSystemError(errno);
    }
    if (!failed() && fd_ < 0) {
        const SignalsHeld held;  // from the file's creation until it is noted for removal
        for (unsigned attempt = 0; fd_ < 0; ++attempt) {
            temporaryName_ = temporaryName(finalName_, attempt);
            // O_EXCL makes a name already in use fail with EEXIST instead of opening that file;
            // attempts 0 to 100 are tried, and any other error ends the loop at once.
            fd_ = ::openat(folderFd_, temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST || attempt == 100) break;
        }
        if (fd_ < 0) {
            const int error = errno;
            // With the name cleared, removeTemporary() cannot unlink a file that this object did
            // not create.
            temporaryName_.clear();
            failWithSystemError(error);
        } else {
            static_cast<void>(removeOnSignal(folderFd_, temporaryName_.c_str()));
        }
        if (fd_ >= 0 && replacedMode) {
            // fchmod ignores the umask: under umask 022 a new file gets 0644, but a replaced 0664
            // file stays 0664.
            static_cast<void>(::fchmod(fd_, *replacedMode));  // keep the replaced file's permissions where allowed
        }
    }
    if (failed()) return false;
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

std::ostream& OutputFile::stream() { return *stream_; }

void OutputFile::rewrite(std::uint64_t offset, std::span<const unsigned char> bytes) {
    if (failed()) return;
    // The bytes to overwrite may still be in the buffer, and draining them later would undo the
    // change. pwrite leaves the file position alone, so later output still goes on at the end.
    if (!stream_->flush()) {
        failWithSystemError(buffer_->error());
        return;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == ESPIPE) return;  // a pipe: what was sent stays as sent
        if (written < 0) {
            failWithSystemError(errno);
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

void OutputFile::fail(const std::string& reason) {
    // Later failures often only follow from the first, so its reason stays.
    if (error_.empty()) error_ = "cannot write " + description_ + " " + path_ + ": " + reason;
}

void OutputFile::failWithSystemError(int error) { fail(std::strerror(error)); }

bool OutputFile::commit() {
    if (!failed() && !stream_->flush()) failWithSystemError(buffer_->error());
    if (fd_ >= 0) {
        // Some file systems report a failed write only at close, so the rename waits for its
        // result.
        if (::close(fd_) != 0 && !failed()) failWithSystemError(errno);
        fd_ = -1;
    }
    if (!failed() && !temporaryName_.empty()) {
        if (::renameat(folderFd_, temporaryName_.c_str(), folderFd_, finalName_.c_str()) != 0) {
            failWithSystemError(errno);
        } else {
            keepOnSignal(folderFd_, temporaryName_.c_str());
        }
    }
    if (failed()) {
        removeTemporary();
        return false;
    }
    // temporaryName_ is still set after the rename; this flag keeps the destructor from unlinking
    // it.
    committed_ = true;
    return true;
}

void OutputFile::removeTemporary() {
    if (temporaryName_.empty()) return;
    ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
    keepOnSignal(folderFd_, temporaryName_.c_str());  // after the unlink: a signal in between finds nothing to remove
    temporaryName_.clear();
}

}  // namespace recorder
