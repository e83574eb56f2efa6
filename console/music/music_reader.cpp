#include "console/music/music_reader.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace console::music {

namespace {

constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string upperCase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = upperCase(c);
    return upper;
}

// Semitones of the letters A to G above C.
constexpr std::array<std::uint8_t, 7> kSemitoneOfLetter{9, 11, 0, 2, 4, 5, 7};

constexpr std::size_t kMostDigits = 4;

// The strings a reader is reading: the caller's string and the strings that X opened inside it, at most six open
// at once. Reading goes on in the innermost one; a command never reaches past the end of its string.
class MusicSource {
public:
    static constexpr std::size_t kMostOpenStrings = 6;

    explicit MusicSource(std::string_view text) { open_[0] = {text, 0}; }

    // Opens `text` inside the current string; false when six strings are open already.
    [[nodiscard]] bool open(std::string_view text) {
        if (depth_ == kMostOpenStrings) return false;
        open_[depth_] = {text, 0};
        ++depth_;
        return true;
    }

    // Skips blanks, closing the nested strings that have ended, and tells whether anything is left to read.
    [[nodiscard]] bool nextCommand() {
        for (;;) {
            skipBlanks();
            if (remaining() > 0) return true;
            if (depth_ == 1) return false;
            --depth_;
        }
    }

    void skipBlanks() {
        while (remaining() > 0 && isBlank(*peek())) advance();
    }
    // The next byte of the current string, if any.
    [[nodiscard]] std::optional<char> peek() const {
        if (remaining() == 0) return std::nullopt;
        return current().text[current().position];
    }
    void advance() { ++current().position; }
    // Bytes left in the current string.
    [[nodiscard]] std::size_t remaining() const { return current().text.size() - current().position; }

    // The position in the current string, to read from there again.
    [[nodiscard]] std::size_t position() const { return current().position; }
    void rewindTo(std::size_t position) { current().position = position; }

    // The rest of the current string, up to (without) the next `stop` byte; nothing when there is none. The bytes
    // and the stop are consumed.
    [[nodiscard]] std::optional<std::string_view> takeUpTo(char stop) {
        const std::string_view rest = current().text.substr(current().position);
        const auto end = rest.find(stop);
        if (end == std::string_view::npos) return std::nullopt;
        current().position += end + 1;
        return rest.substr(0, end);
    }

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

// One reader per call of playMusic.
class MusicReader {
public:
    MusicReader(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
                const MusicVariables* variables, std::string_view text);

    void play();

private:
    enum class Step : std::uint8_t { Done, QueueFull };

    Step readCommand();
    Step readNote(char letter);
    Step readMCommand();
    void openReferencedString();
    Step queueSound(const SoundRequest& request);
    void waitForRoom();
    void endOfReading();

    // A number: "=" and a reference, or an optional sign and one to four digits (a fifth when it is the last byte
    // of the string), read as a 16-bit unsigned value; a ";" right after it is consumed. Nothing when no digit (or
    // "=") follows, and then nothing is consumed, not even the blanks.
    [[nodiscard]] std::optional<std::uint16_t> readNumber();
    // A number that must be there and lie in [lowest, highest].
    [[nodiscard]] std::uint16_t requireNumber(std::uint16_t lowest, std::uint16_t highest);
    [[nodiscard]] std::size_t readDots();
    // The variable that "X" or "=" names, after the name and its ";".
    [[nodiscard]] const MusicVariable& referencedVariable();

    [[nodiscard]] SoundRequest requestAtSettings(std::optional<Pitch> pitch, std::uint8_t length,
                                                 std::size_t dots) const;
    [[noreturn]] void fault(MusicFault what);

    MusicHost& host_;
    MusicPlayer& player_;
    const MusicRules& rules_;
    MusicSettings& settings_;
    const MusicVariables* variables_;
    MusicSource source_;
    // The tone of the note being read is queued; only its silent part is still to go.
    bool toneQueued_ = false;
    // This call has queued at least one entry of kind 1.
    bool noteQueuedThisCall_ = false;
};

MusicReader::MusicReader(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
                         const MusicVariables* variables, std::string_view text)
    : host_(host), player_(player), rules_(rules), settings_(settings), variables_(variables), source_(text) {}

void MusicReader::fault(MusicFault what) {
    host_.musicFault(what);
    std::abort();  // a host whose musicFault returned has broken its promise
}

void MusicReader::play() {
    while (source_.nextCommand()) {
        const std::size_t commandStart = source_.position();
        if (readCommand() == Step::QueueFull) {
            source_.rewindTo(commandStart);
            waitForRoom();
        }
    }
    endOfReading();
}

MusicReader::Step MusicReader::readCommand() {
    const char command = upperCase(*source_.peek());
    source_.advance();
    switch (command) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G': return readNote(command);
    case 'L':
        settings_.noteLength = static_cast<std::uint8_t>(requireNumber(kLongestNoteLength, kShortestNoteLength));
        break;
    case 'O': settings_.octave = static_cast<std::uint8_t>(requireNumber(0, kHighestOctave)); break;
    case '<':
        if (settings_.octave > 0) --settings_.octave;
        break;
    case '>':
        if (settings_.octave < kHighestOctave) ++settings_.octave;
        break;
    case 'T': settings_.tempo = static_cast<std::uint8_t>(requireNumber(kLowestTempo, kHighestTempo)); break;
    case 'P': {
        const auto length = static_cast<std::uint8_t>(requireNumber(0, kShortestNoteLength));
        const std::size_t dots = readDots();
        if (length == 0) break;  // P0 does nothing
        return queueSound(requestAtSettings(std::nullopt, length, dots));
    }
    case 'N': {
        const std::uint16_t number = requireNumber(0, kHighestNoteNumber);
        const std::size_t dots = readDots();
        if (number == 0) return queueSound(requestAtSettings(std::nullopt, settings_.noteLength, dots));
        const Pitch pitch{static_cast<std::uint8_t>((number - 1) % kSemitonesPerOctave),
                          static_cast<std::uint8_t>((number - 1) / kSemitonesPerOctave)};
        return queueSound(requestAtSettings(pitch, settings_.noteLength, dots));
    }
    case 'M': return readMCommand();
    case 'X': openReferencedString(); break;
    default: fault(MusicFault::Malformed);
    }
    return Step::Done;
}

MusicReader::Step MusicReader::readNote(char letter) {
    const std::size_t letterIndex = static_cast<std::size_t>(letter - 'A');
    std::uint8_t semitone = kSemitoneOfLetter[letterIndex];
    const std::size_t beforeBlanks = source_.position();
    source_.skipBlanks();
    const auto accidental = source_.peek();
    if (accidental == '#' || accidental == '+') {
        // E and B have no sharp of their own.
        if (letter == 'E' || letter == 'B') fault(MusicFault::Malformed);
        ++semitone;
        source_.advance();
    } else if (accidental == '-') {
        // A flat is the sharp of the note below in the same octave; C and F have none.
        if (letter == 'C' || letter == 'F') fault(MusicFault::Malformed);
        --semitone;
        source_.advance();
    } else {
        source_.rewindTo(beforeBlanks);  // the blanks were not before an accidental; a dot may not follow them
    }
    const auto written = readNumber();
    if (written && *written > kShortestNoteLength) fault(MusicFault::Malformed);
    const auto length = (!written || *written == 0) ? settings_.noteLength : static_cast<std::uint8_t>(*written);
    const std::size_t dots = readDots();
    return queueSound(requestAtSettings(Pitch{semitone, settings_.octave}, length, dots));
}

MusicReader::Step MusicReader::readMCommand() {
    // The second letter follows the M directly.
    const auto second = source_.peek();
    if (!second) fault(MusicFault::Malformed);
    switch (upperCase(*second)) {
    case 'N': settings_.articulation = Articulation::Normal; break;
    case 'L': settings_.articulation = Articulation::Legato; break;
    case 'S': settings_.articulation = Articulation::Staccato; break;
    case 'F': settings_.musicMode = MusicMode::Foreground; break;
    case 'B': settings_.musicMode = MusicMode::Background; break;
    default: fault(MusicFault::Malformed);
    }
    source_.advance();
    return Step::Done;
}

const MusicVariable& MusicReader::referencedVariable() {
    source_.skipBlanks();
    const auto name = source_.takeUpTo(';');
    if (!name || name->empty()) fault(MusicFault::Malformed);
    const MusicVariable* variable = variables_ == nullptr ? nullptr : variables_->find(*name);
    if (variable == nullptr) fault(MusicFault::Malformed);
    return *variable;
}

void MusicReader::openReferencedString() {
    const MusicVariable& variable = referencedVariable();
    const auto* text = std::get_if<std::string>(&variable);
    if (text == nullptr) fault(MusicFault::WrongType);
    if (!source_.open(*text)) fault(MusicFault::TooDeep);
}

std::optional<std::uint16_t> MusicReader::readNumber() {
    const std::size_t beforeBlanks = source_.position();
    source_.skipBlanks();
    if (source_.peek() == '=') {
        source_.advance();
        const auto* value = std::get_if<std::int16_t>(&referencedVariable());
        if (value == nullptr) fault(MusicFault::WrongType);
        return static_cast<std::uint16_t>(*value);
    }
    const auto sign = source_.peek();
    const bool negative = sign == '-';
    if (sign == '+' || sign == '-') source_.advance();
    const auto first = source_.peek();
    if (!first || !isDigit(*first)) {
        // No number: a sign alone is none, and the blanks belonged to no number either, so what follows them (a
        // dot, say) is read as the next command.
        source_.rewindTo(beforeBlanks);
        return std::nullopt;
    }
    std::uint16_t value = 0;
    const auto takeDigit = [&] {
        value = static_cast<std::uint16_t>(value * 10U + static_cast<unsigned>(*source_.peek() - '0'));
        source_.advance();
    };
    std::size_t digits = 0;
    while (digits < kMostDigits && source_.peek() && isDigit(*source_.peek())) {
        takeDigit();
        ++digits;
    }
    // A fifth digit only when it ends the string; otherwise it is read as the next command.
    if (digits == kMostDigits && source_.remaining() == 1 && isDigit(*source_.peek())) takeDigit();
    if (negative) value = static_cast<std::uint16_t>(0U - value);
    if (source_.peek() == ';') source_.advance();
    return value;
}

std::uint16_t MusicReader::requireNumber(std::uint16_t lowest, std::uint16_t highest) {
    const auto number = readNumber();
    if (!number || *number < lowest || *number > highest) fault(MusicFault::Malformed);
    return *number;
}

std::size_t MusicReader::readDots() {
    std::size_t dots = 0;
    // The dots follow the note, its length or each other directly.
    for (;;) {
        if (source_.peek() != '.') return dots;
        source_.advance();
        if (dots < std::numeric_limits<std::size_t>::max()) ++dots;
    }
}

SoundRequest MusicReader::requestAtSettings(std::optional<Pitch> pitch, std::uint8_t length, std::size_t dots) const {
    return {pitch, length, dots, settings_.tempo, settings_.articulation};
}

MusicReader::Step MusicReader::queueSound(const SoundRequest& request) {
    const auto sound = rules_.soundOf(request);
    if (!sound) fault(MusicFault::Malformed);
    // Read again after a full queue, a note whose tone went in queues only its silent part.
    const QueuedParts queued = player_.queueSound(*sound, toneQueued_);
    if (queued == QueuedParts::None) return Step::QueueFull;
    noteQueuedThisCall_ = true;
    toneQueued_ = queued == QueuedParts::ToneOnly;
    return toneQueued_ ? Step::QueueFull : Step::Done;
}

void MusicReader::waitForRoom() {
    if (noteQueuedThisCall_) player_.startIfStopped();
    while (!player_.hasRoom()) {
        host_.watchBreak();
        host_.platform().waitForEvent();
    }
}

void MusicReader::endOfReading() {
    if (noteQueuedThisCall_) player_.startIfStopped();
    if (settings_.musicMode == MusicMode::Background) return;
    // The variant's rule says how much of the last note is left to sound after the return.
    while (player_.playerBusy()) {
        host_.watchBreak();
        host_.platform().waitForEvent();
    }
}

}  // namespace

void MusicVariables::setString(std::string_view name, std::string value) {
    variables_.insert_or_assign(upperCase(name), MusicVariable{std::move(value)});
}

void MusicVariables::setNumber(std::string_view name, std::int16_t value) {
    variables_.insert_or_assign(upperCase(name), MusicVariable{value});
}

const MusicVariable* MusicVariables::find(std::string_view name) const {
    const auto found = variables_.find(upperCase(name));
    return found == variables_.end() ? nullptr : &found->second;
}

void readMusic(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
               const MusicVariables* variables, std::string_view text) {
    MusicReader(host, player, rules, settings, variables, text).play();
}

}  // namespace console::music
