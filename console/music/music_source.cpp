/*
 * Keeps a stack of string views, each with its own read position, so an outer string resumes where
 * it stopped once the inner one ends.
 */
#include "console/music/music_source.h"

namespace console::music {

bool MusicSource::open(std::string_view text) {
    if (depth_ == kMostOpenStrings) return false;
    // Only a view is stored, so the caller's bytes must outlive the reading.
    open_[depth_] = {text, 0};
    ++depth_;
    return true;
}

bool MusicSource::nextCommand() {
    for (;;) {
        skipBlanks();
        if (remaining() > 0) return true;
        if (depth_ == 1) return false;
        --depth_;
    }
}

void MusicSource::skipBlanks() {
    while (remaining() > 0) {
        const char c = current().text[current().position];
        if (c != ' ' && c != '\t') return;
        advance();
    }
}

std::optional<char> MusicSource::peek() const {
    if (remaining() == 0) return std::nullopt;
    return current().text[current().position];
}

std::optional<std::string_view> MusicSource::takeUpTo(char stop) {
    const std::string_view rest = current().text.substr(current().position);
    const auto end = rest.find(stop);
    if (end == std::string_view::npos) return std::nullopt;
    // For "AB;C" at position 0, end is 2 and the position becomes 3, past the stop.
    current().position += end + 1;
    return rest.substr(0, end);
}

}  // namespace console::music
