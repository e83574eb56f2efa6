// The indexed screen: 640x480 colour numbers, written by the console and presented by a backend.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

using IndexedPixels = std::array<std::uint8_t, static_cast<std::size_t>(kScreenWidth) * kScreenHeight>;

class ScreenBuffer {
public:
    enum class Sharing : std::uint8_t { BetweenThreads, OneThreadOnly };
    // A screen that only one thread ever touches (the virtual machine's) has nothing to lock out.
    explicit ScreenBuffer(Sharing sharing = Sharing::BetweenThreads) : sharing_(sharing) {}

    // Writers and the presenter hold the lock while they touch `pixels`; a writer bumps `changeCount` so the
    // presenter can skip frames in which nothing changed.
    [[nodiscard]] std::unique_lock<std::mutex> lock() {
        return sharing_ == Sharing::BetweenThreads ? std::unique_lock<std::mutex>(mutex_)
                                                   : std::unique_lock<std::mutex>();
    }

    IndexedPixels pixels{};
    std::uint64_t changeCount = 0;

    [[nodiscard]] static constexpr std::size_t indexOf(int x, int y) {
        return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
    }

private:
    Sharing sharing_;
    std::mutex mutex_;
};

}  // namespace platform
