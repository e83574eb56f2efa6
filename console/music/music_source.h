// The strings a music reader is reading: the caller's string and the strings that X opened inside it, at most six
// open at once. Reading goes on in the innermost one; a command never reaches past the end of its string.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace console::music {

class MusicSource {
public:
    static constexpr std::size_t kMostOpenStrings = 6;

    explicit MusicSource(std::string_view text) { open_[0] = {text, 0}; }

    // Opens `text` inside the current string; false when six strings are open already.
    [[nodiscard]] bool open(std::string_view text);
    // Skips blanks, closing the nested strings that have ended, and tells whether anything is left to read.
    [[nodiscard]] bool nextCommand();

    void skipBlanks();
    // The next byte of the current string, if any.
    [[nodiscard]] std::optional<char> peek() const;
    void advance() { ++current().position; }
    // Bytes left in the current string.
    [[nodiscard]] std::size_t remaining() const { return current().text.size() - current().position; }

    // The position in the current string, to read a command again.
    [[nodiscard]] std::size_t position() const { return current().position; }
    void rewindTo(std::size_t position) { current().position = position; }
    // The rest of the current string, up to (without) the next `stop` byte; nothing when there is none. The bytes
    // and the stop are consumed.
    [[nodiscard]] std::optional<std::string_view> takeUpTo(char stop);

private:
    struct OpenString {
        std::string_view text;
        std::size_t position = 0;
    };
    [[nodiscard]] OpenString& current() { return open_[depth_ - 1]; }
    [[nodiscard]] const OpenString& current() const { return open_[depth_ - 1]; }

    std::array<OpenString, kMostOpenStrings> open_{};
    std::size_t depth_ = 1;
};

}  // namespace console::music
