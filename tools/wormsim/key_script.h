// Key scripts: one key a line, "SECONDS NAME", times never decreasing; blank lines and lines starting with '#'
// are skipped. A line holds at most kMaxKeyScriptLineBytes bytes and only printable ones (0x20 to 0x7E; a line may
// end in "\r\n").
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/virtual_machine.h"

namespace recorder {

// Seconds written as a decimal ("12", "0.5", "3.25") in timer units, round(seconds x 1193180); nullopt when the
// text is not such a number.
[[nodiscard]] std::optional<std::uint64_t> parseSecondsAsUnits(std::string_view text);

inline constexpr std::size_t kMaxKeyScriptLineBytes = 256;

struct KeyScriptParse {
    std::vector<platform::virt::ScriptedKey> keys;
    std::string error;  // "line N: ..." when the script is refused; the line is quoted as in the trace, its start only
};
[[nodiscard]] KeyScriptParse parseKeyScript(std::string_view text);
// The same, read from a stream a block at a time.
[[nodiscard]] KeyScriptParse parseKeyScript(std::istream& in);

// A refused script: the line for the user, which names the file, and the exit status: 1 when it cannot be read
// (with the system's reason), 2 for a bad line.
struct KeyScriptRefused {
    std::string error;
    int status = 0;
};

class KeyScriptParser;

// The script at `path`, read a block at a time as its keys are asked for, so that a script of any length (a pipe
// that never ends) takes no more memory than a block's keys: what is not asked for is never read. A line too long
// is refused as soon as it is seen, never held whole.
class KeyScriptReader {
public:
    explicit KeyScriptReader(std::string path);
    ~KeyScriptReader();
    KeyScriptReader(const KeyScriptReader&) = delete;
    KeyScriptReader& operator=(const KeyScriptReader&) = delete;

    // Opens the script; the refusal when it cannot be opened.
    [[nodiscard]] std::optional<KeyScriptRefused> open();
    // The next key, nullopt after the last; throws KeyScriptRefused when the script cannot be read on or a line
    // is bad.
    [[nodiscard]] std::optional<platform::virt::ScriptedKey> next();

private:
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<KeyScriptParser> parser_;
    std::vector<char> block_ = std::vector<char>(64 * 1024);
    std::size_t taken_ = 0;  // of the parser's keys
    bool ended_ = false;
};

}  // namespace recorder
