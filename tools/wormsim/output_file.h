// One output file of the recorder, written whole or not at all.
//
// The bytes go to a temporary file beside the target, which is renamed into place only when everything has been
// written and closed; until then a file already at the target is untouched, and on failure only the temporary file
// is removed. A target that is a symbolic link is written through: the temporary file lies beside the file the link
// leads to (or would lead to), so the link stays and its file is replaced, as writing to the link's name in a shell
// would do. A target that exists and is not a regular file (a terminal, a pipe, /dev/null) is written directly. A
// regular file that the user may not write is refused ("Permission denied") and left as it is, as a shell's `>`
// would refuse it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

namespace recorder {

class OutputFile {
public:
    // `description` names the output in messages: "the trace", "the PNG", ...
    OutputFile(std::string description, std::string path);
    ~OutputFile();  // removes the temporary file of an output that was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file (or opens a special target); false with error() when it cannot.
    [[nodiscard]] bool open();
    // Where the bytes go, buffered. After a failed write the stream is bad and further bytes are dropped.
    [[nodiscard]] std::ostream& stream();
    // Overwrites bytes already written, from `offset` on (a header whose sizes are known at the end). A target that
    // cannot seek (a pipe) keeps what it was sent first.
    void rewrite(std::uint64_t offset, std::span<const unsigned char> bytes);
    // Records a failure that is not the system's (the output would be too large, say); commit() then fails.
    void fail(const std::string& reason);
    // Writes out what is buffered, closes and renames the file into place; on failure removes the temporary file.
    [[nodiscard]] bool commit();

    [[nodiscard]] bool failed() const { return !error_.empty(); }
    // "cannot write the trace PATH: REASON" once something failed.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    class Buffer;

    void failWithSystemError(int error);
    void removeTemporary();

    std::string description_;
    std::string path_;
    std::string finalPath_;  // the file that ends up with the bytes: the path, or where its link leads
    // The temporary file and the final one by their names in the final file's folder, held open: a path as long as
    // the system takes for the target works for the temporary file too.
    int folderFd_ = -1;
    std::string finalName_;
    std::string temporaryName_;  // empty when writing directly
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
    bool committed_ = false;
};

}  // namespace recorder
