#include "console/music/music_reader.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <string>

namespace console::music {

namespace {

constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Semitones of the letters A to G above C.
constexpr std::array<std::uint8_t, 7> kSemitoneOfLetter{9, 11, 0, 2, 4, 5, 7};

constexpr std::size_t kMostDigits = 4;

}  // namespace

MusicReader::MusicReader(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
                         const MusicVariables* variables, std::string_view text)
    : host_(host), player_(player), rules_(rules), settings_(settings), variables_(variables), source_(text) {}

void MusicReader::fault(FatalMessage message) {
    host_.musicFault(message);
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
        case 'L': settings_.noteLength = static_cast<std::uint8_t>(requireNumber(kLongestNoteLength, kShortestNoteLength)); break;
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
        default: fault(FatalMessage::IllegalFunctionCall);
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
        if (letter == 'E' || letter == 'B') fault(FatalMessage::IllegalFunctionCall);
        ++semitone;
        source_.advance();
    } else if (accidental == '-') {
        // A flat is the sharp of the note below in the same octave; C and F have none.
        if (letter == 'C' || letter == 'F') fault(FatalMessage::IllegalFunctionCall);
        --semitone;
        source_.advance();
    } else {
        source_.rewindTo(beforeBlanks);  // the blanks were not before an accidental; a dot may not follow them
    }
    const auto written = readNumber();
    if (written && *written > kShortestNoteLength) fault(FatalMessage::IllegalFunctionCall);
    const auto length = (!written || *written == 0) ? settings_.noteLength : static_cast<std::uint8_t>(*written);
    const std::size_t dots = readDots();
    return queueSound(requestAtSettings(Pitch{semitone, settings_.octave}, length, dots));
}

MusicReader::Step MusicReader::readMCommand() {
    // The second letter follows the M directly.
    const auto second = source_.peek();
    if (!second) fault(FatalMessage::IllegalFunctionCall);
    switch (upperCase(*second)) {
        case 'N': settings_.articulation = Articulation::Normal; break;
        case 'L': settings_.articulation = Articulation::Legato; break;
        case 'S': settings_.articulation = Articulation::Staccato; break;
        case 'F': settings_.musicMode = MusicMode::Foreground; break;
        case 'B': settings_.musicMode = MusicMode::Background; break;
        default: fault(FatalMessage::IllegalFunctionCall);
    }
    source_.advance();
    return Step::Done;
}

const MusicVariable& MusicReader::referencedVariable() {
    source_.skipBlanks();
    const auto name = source_.takeUpTo(';');
    if (!name || name->empty()) fault(FatalMessage::IllegalFunctionCall);
    const MusicVariable* variable = variables_ == nullptr ? nullptr : variables_->find(*name);
    if (variable == nullptr) fault(FatalMessage::IllegalFunctionCall);
    return *variable;
}

void MusicReader::openReferencedString() {
    const MusicVariable& variable = referencedVariable();
    const auto* text = std::get_if<std::string>(&variable);
    if (text == nullptr) fault(FatalMessage::TypeMismatch);
    if (!source_.open(*text)) fault(FatalMessage::OutOfMemory);
}

std::optional<std::uint16_t> MusicReader::readNumber() {
    const std::size_t beforeBlanks = source_.position();
    source_.skipBlanks();
    if (source_.peek() == '=') {
        source_.advance();
        const auto* value = std::get_if<std::int16_t>(&referencedVariable());
        if (value == nullptr) fault(FatalMessage::TypeMismatch);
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
    if (!number || *number < lowest || *number > highest) fault(FatalMessage::IllegalFunctionCall);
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
    const auto entries = rules_.entriesOf(request);
    if (!entries) fault(FatalMessage::IllegalFunctionCall);
    // Read again after a full queue, a note whose sounding entry went in queues only its silent entry.
    const QueuedParts queued = player_.queueSound(*entries, toneQueued_);
    if (queued == QueuedParts::None) return Step::QueueFull;
    noteQueuedThisCall_ = true;
    toneQueued_ = queued == QueuedParts::SoundingOnly;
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

}  // namespace console::music
