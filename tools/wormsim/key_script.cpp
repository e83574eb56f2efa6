#include "tools/wormsim/key_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/wormsim/trace_format.h"

namespace recorder {

std::optional<std::uint64_t> parseSecondsAsUnits(std::string_view text) {
    // Digits, optionally a point and more digits; read exactly, so that "0.1" is 119318 units and not one off.
    std::uint64_t whole = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (whole > 1'000'000'000ull) return std::nullopt;
        whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
        anyDigit = true;
    }
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (scale < 1'000'000'000'000ull) {
                fraction = fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
                scale *= 10;
            }
            anyDigit = true;
        }
    }
    if (!anyDigit || i != text.size()) return std::nullopt;
    // round((whole + fraction / scale) * units) with halves rounded up, in integers.
    const std::uint64_t units = platform::kUnitsPerSecond;
    // At most twelve fraction digits are kept, so fraction x units stays well within 64 bits.
    const std::uint64_t rounded = (fraction * units + scale / 2) / scale;
    return whole * units + rounded;
}

namespace {

constexpr std::size_t kQuotedBytes = 40;

// The start of a line for a message, in the trace's quoting, so that no byte of it can upset a terminal.
std::string quotedStart(std::string_view line) {
    return quoteBytes(line.substr(0, kQuotedBytes)) + (line.size() > kQuotedBytes ? "..." : "");
}

}  // namespace

// Takes the script in pieces of any size and parses it line by line, holding at most one line.
class KeyScriptParser {
public:
    // False once the script is refused (result.error).
    bool feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t newline = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, newline);
            // One byte more than the limit, for the '\r' of a line ending in "\r\n".
            if (partial_.size() + piece.size() > kMaxKeyScriptLineBytes + 1) {
                partial_.append(piece.substr(0, kQuotedBytes + 1));
                return fail(number_ + 1, partial_, "longer than " + std::to_string(kMaxKeyScriptLineBytes) + " bytes");
            }
            partial_.append(piece);
            if (newline == std::string_view::npos) return true;
            bytes.remove_prefix(newline + 1);
            if (!takeLine()) return false;
        }
        return true;
    }
    // The last line, when the script does not end in a newline.
    bool finish() { return partial_.empty() || takeLine(); }

    KeyScriptParse result;

private:
    bool takeLine() {
        std::string line = std::move(partial_);
        partial_.clear();
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxKeyScriptLineBytes)
            return fail(number_, line, "longer than " + std::to_string(kMaxKeyScriptLineBytes) + " bytes");
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7E) return fail(number_, line, "a byte outside 0x20 to 0x7E");
        }
        if (line.empty() || line.front() == '#') return true;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            return fail(number_, line, "expected a time in seconds, a space and a key name");
        const auto units = parseSecondsAsUnits(std::string_view(line).substr(0, space));
        if (!units) return fail(number_, line, "the time is not a number of seconds");
        if (*units < previousUnits_) return fail(number_, line, "the time is earlier than the line before");
        previousUnits_ = *units;
        const auto parsed = platform::parseKeyName(std::string_view(line).substr(space + 1));
        if (!parsed.stroke) return fail(number_, line, parsed.error);
        const platform::KeyEffect effect = platform::effectOf(*parsed.stroke);
        if (effect.kind == platform::KeyEffect::Kind::Nothing)
            return fail(number_, line, "a PC keyboard gives no code for this key");
        result.keys.push_back({*units, effect});
        return true;
    }

    bool fail(std::size_t number, std::string_view line, const std::string& why) {
        result.keys.clear();
        result.error = "line " + std::to_string(number) + ": " + why + " (" + quotedStart(line) + ")";
        return false;
    }

    std::string partial_;
    std::size_t number_ = 0;
    std::uint64_t previousUnits_ = 0;
};

KeyScriptParse parseKeyScript(std::string_view text) {
    KeyScriptParser parser;
    if (parser.feed(text)) static_cast<void>(parser.finish());
    return std::move(parser.result);
}

KeyScriptParse parseKeyScript(std::istream& in) {
    KeyScriptParser parser;
    std::vector<char> block(64 * 1024);
    bool refused = false;
    while (!refused && in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        refused = !parser.feed({block.data(), static_cast<std::size_t>(in.gcount())});
    }
    if (!refused) static_cast<void>(parser.finish());
    return std::move(parser.result);
}

KeyScriptReader::KeyScriptReader(std::string path)
    : path_(std::move(path)), parser_(std::make_unique<KeyScriptParser>()) {}

KeyScriptReader::~KeyScriptReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<KeyScriptRefused> KeyScriptReader::open() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return KeyScriptRefused{"cannot read the key script " + path_ + ": " + std::strerror(errno), 1};
    return std::nullopt;
}

std::optional<platform::virt::ScriptedKey> KeyScriptReader::next() {
    std::vector<platform::virt::ScriptedKey>& keys = parser_->result.keys;
    while (taken_ == keys.size() && !ended_) {
        // Every key parsed so far is taken: the next block's lines replace them.
        keys.clear();
        taken_ = 0;
        const ssize_t got = ::read(fd_, block_.data(), block_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw KeyScriptRefused{"cannot read the key script " + path_ + ": " + std::strerror(errno), 1};
        const bool good = got == 0 ? parser_->finish() : parser_->feed({block_.data(), static_cast<std::size_t>(got)});
        ended_ = got == 0;
        if (!good) throw KeyScriptRefused{path_ + ": " + parser_->result.error, 2};
    }
    if (taken_ == keys.size()) return std::nullopt;
    return keys[taken_++];
}

}  // namespace recorder
