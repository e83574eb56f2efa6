#include "saver/demo_keys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "program/number_conventions.h"
#include "program/setting_limits.h"

namespace saver {

namespace {

using platform::PcKey;

// The keys as the PC's keyboard buffer holds them: extended keys by their scan code, the others by their character.
constexpr PcKey kLeft{0, 0x4B};
constexpr PcKey kRight{0, 0x4D};
constexpr PcKey kUp{0, 0x48};
constexpr PcKey kDown{0, 0x50};
constexpr PcKey kInsert{0, 0x52};
constexpr PcKey kDelete{0, 0x53};
constexpr PcKey kHome{0, 0x47};
constexpr PcKey kEnd{0, 0x4F};
constexpr PcKey kPageUp{0, 0x49};
constexpr PcKey kPageDown{0, 0x51};
constexpr PcKey kF10{0, 0x44};
constexpr PcKey kF11{0, 0x85};
constexpr PcKey kF12{0, 0x86};
constexpr PcKey kPlus{'+', 0x0D};
constexpr PcKey kMinus{'-', 0x0C};
constexpr PcKey kZero{'0', 0x0B};
constexpr PcKey kFullStop{'.', 0x34};
constexpr PcKey kSpace{' ', 0x39};
constexpr PcKey kEsc{0x1B, 0x01};

// Every key but the speed's, which depend on the delay.
constexpr std::array kChangingKeys{kLeft, kRight, kUp,  kDown, kInsert, kDelete, kPageUp,   kPageDown,
                                   kF10,  kF11,   kF12, kPlus, kMinus,  kZero,   kFullStop, kSpace};
// One change in this many is Esc.
constexpr std::uint32_t kOneEscIn = 12;

// The program's own steps of the delay (key_commands.cpp): Home halves it (rounded to even, at least the shortest),
// End doubles it while it is under the limit.
int halved(int delay) {
    return delay > program::kShortestDelay ? program::toInt16(delay * 0.5) : program::kShortestDelay;
}
int doubled(int delay) { return delay < program::kDelayDoublesBelow ? delay * 2 : delay; }

}  // namespace

DelayRange demoDelayRange(int speed, int defaultDelay, int lowestSpeed, int highestSpeed) {
    const double fastest = std::min(4.0 * speed, static_cast<double>(highestSpeed));
    const double slowest = std::max(speed / 4.0, static_cast<double>(lowestSpeed));
    // rate = speed x defaultDelay / delay
    const double work = static_cast<double>(speed) * defaultDelay;
    DelayRange range;
    range.shortest = std::max(1, static_cast<int>(std::ceil(work / fastest)));
    range.longest = std::max(range.shortest, static_cast<int>(std::floor(work / slowest)));
    return range;
}

DemoKeys::DemoKeys(std::chrono::milliseconds every, std::uint32_t seed, DelayRange delays, int defaultDelay)
    : every_(every), random_(seed), delays_(delays), defaultDelay_(defaultDelay), delay_(defaultDelay) {}

std::optional<PcKey> DemoKeys::next(Clock::time_point now) {
    if (every_.count() <= 0) return std::nullopt;
    if (!due_) {
        due_ = now + every_;
        return std::nullopt;
    }
    if (now < *due_) return std::nullopt;
    // After a long stall (the machine suspended), one key, and the next a whole period later.
    *due_ += every_;
    if (*due_ <= now) *due_ = now + every_;
    return choose();
}

PcKey DemoKeys::choose() {
    if (random_() % kOneEscIn == 0) {
        delay_ = defaultDelay_;
        return kEsc;
    }
    std::vector<PcKey> keys(kChangingKeys.begin(), kChangingKeys.end());
    if (halved(delay_) != delay_ && halved(delay_) >= delays_.shortest) keys.push_back(kHome);
    if (doubled(delay_) != delay_ && doubled(delay_) <= delays_.longest) keys.push_back(kEnd);
    const PcKey key = keys[random_() % keys.size()];
    if (key == kHome) delay_ = halved(delay_);
    if (key == kEnd) delay_ = doubled(delay_);
    return key;
}

}  // namespace saver
