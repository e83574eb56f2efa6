// A platform whose music tick comes from a thread of its own, as on the real backend, and whose tick lock is a
// mutex that the ticking thread holds around every musicTick. Nothing else of the platform is real: the screen,
// the keys and the clock are idle. Waits yield the processor for a moment.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/console/music/inert_platform.h"

namespace music_test {

class ThreadedPlatform final : public InertPlatform {
public:
    ~ThreadedPlatform() override { stopMusicTicks(); }

    void waitForEvent() override { std::this_thread::sleep_for(std::chrono::microseconds(20)); }
    platform::ToneOutput& toneOutput() override { return tones_; }

    void startMusicTicks(platform::MusicTickSink& sink) override {
        // A ticker that stopped itself from inside a tick may still be on its way out; one that still runs is
        // replaced, as the virtual machine replaces its sink.
        stopMusicTicks();
        {
            const std::lock_guard<std::mutex> hold(tickMutex_);
            sink_ = &sink;
        }
        ticker_ = std::thread([this] { tickUntilStopped(); });
    }

    void stopMusicTicks() override {
        if (insideTick) {
            sink_ = nullptr;  // the tick lock is held by this very thread
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(tickMutex_);
            sink_ = nullptr;
        }
        if (ticker_.joinable()) ticker_.join();
    }

    // Every divisor the tone output was given, in order, and the number of ticks delivered.
    [[nodiscard]] std::vector<std::uint16_t> divisors() {
        const std::lock_guard<std::mutex> hold(tones_.mutex);
        return tones_.divisors;
    }
    [[nodiscard]] std::uint64_t ticksDelivered() const { return ticks_.load(); }
    // How often the player was started.
    [[nodiscard]] std::size_t speakerOns() const { return tones_.speakerOns.load(); }

protected:
    void holdTicks() override { tickMutex_.lock(); }
    void releaseTicks() override { tickMutex_.unlock(); }

private:
    struct RecordingToneOutput final : platform::ToneOutput {
        void setToneDivisor(std::uint16_t divisor) override {
            const std::lock_guard<std::mutex> hold(mutex);
            divisors.push_back(divisor);
        }
        void speakerOn() override { speakerOns.fetch_add(1); }
        void speakerOff() override {}
        std::atomic<std::size_t> speakerOns{0};
        std::mutex mutex;
        std::vector<std::uint16_t> divisors;
    };

    void tickUntilStopped() {
        for (;;) {
            {
                const std::lock_guard<std::mutex> hold(tickMutex_);
                if (sink_ == nullptr) return;
                insideTick = true;
                static_cast<void>(sink_->musicTick());
                insideTick = false;
                ticks_.fetch_add(1);
            }
            std::this_thread::yield();
        }
    }

    static inline thread_local bool insideTick = false;

    RecordingToneOutput tones_;
    std::mutex tickMutex_;
    platform::MusicTickSink* sink_ = nullptr;  // guarded by tickMutex_
    std::thread ticker_;                       // touched by the program's thread only
    std::atomic<std::uint64_t> ticks_{0};
};

}  // namespace music_test
