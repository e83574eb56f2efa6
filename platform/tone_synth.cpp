#include "platform/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace platform {
namespace {

// Time inside the synthesiser is counted in "fine" steps of 1 / (1193180 * 48000) s, so that both a sample
// (1193180 steps) and a timer unit (48000 steps) are whole numbers of them and no edge ever drifts.
constexpr std::uint64_t kFinePerSample = kUnitsPerSecond;
constexpr std::uint64_t kFinePerHalfDivisor = kToneSampleRateHz / 2;

constexpr std::size_t kHalfWidthSamples = ToneSynth::kOutputDelaySamples;
constexpr std::size_t kStepTaps = 2 * kHalfWidthSamples + 2;
// The step is tabulated at kStepPhases fractions of a sample and interpolated linearly between them.
constexpr std::size_t kStepPhases = 256;
constexpr unsigned kInterpolationBits = 10;
constexpr std::int64_t kInterpolationOne = std::int64_t{1} << kInterpolationBits;
constexpr unsigned kTapBits = 15;
constexpr std::int32_t kTapSum = std::int32_t{1} << kTapBits;
constexpr unsigned kOutputShift = kTapBits + kInterpolationBits;

// The low-pass filter: a Kaiser-windowed sinc. With 32 samples of support the transition band runs from about
// 15.7 kHz to 24.3 kHz, so every component the ideal square wave has above the Nyquist frequency is attenuated by
// about 90 dB before it could fold back.
constexpr double kCutoffHz = 20000.0;
constexpr double kKaiserBeta = 9.0;

double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        const double factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;
        if (term < sum * 1e-17) {
            break;
        }
    }
    return sum;
}

double filterImpulse(double xSamples) {
    const double halfWidth = static_cast<double>(kHalfWidthSamples);
    const double ratio = xSamples / halfWidth;
    if (ratio <= -1.0 || ratio >= 1.0) {
        return 0.0;
    }
    const double cutoff = 2.0 * kCutoffHz / kToneSampleRateHz;  // in cycles per two samples
    const double t = std::numbers::pi * cutoff * xSamples;
    const double sinc = t == 0.0 ? 1.0 : std::sin(t) / t;
    return cutoff * sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / besselI0(kKaiserBeta);
}

// stepTable()[p][k]: how much of a unit step placed p / kStepPhases of a sample after sample i is added to sample
// i + k. Each row sums to exactly kTapSum, so a step always settles on exactly its height.
using StepRow = std::array<std::int32_t, kStepTaps>;
using StepTable = std::array<StepRow, kStepPhases + 1>;

StepTable buildStepTable() {
    // The filter's step response on a grid of kStepPhases points per sample across its support.
    constexpr std::size_t kGridPoints = 2 * kHalfWidthSamples * kStepPhases + 1;
    constexpr int kSubsteps = 16;
    std::vector<double> response(kGridPoints, 0.0);
    const double gridStep = 1.0 / kStepPhases;
    const double start = -static_cast<double>(kHalfWidthSamples);
    for (std::size_t j = 1; j < kGridPoints; ++j) {
        const double left = start + static_cast<double>(j - 1) * gridStep;
        double area = 0.0;
        for (int s = 0; s < kSubsteps; ++s) {  // trapezoids
            const double a = left + gridStep * s / kSubsteps;
            const double b = left + gridStep * (s + 1) / kSubsteps;
            area += (filterImpulse(a) + filterImpulse(b)) * (b - a) / 2.0;
        }
        response[j] = response[j - 1] + area;
    }
    const double total = response.back();
    auto responseAt = [&](std::ptrdiff_t index) {
        if (index <= 0) {
            return 0.0;
        }
        if (index >= static_cast<std::ptrdiff_t>(kGridPoints) - 1) {
            return 1.0;
        }
        return response[static_cast<std::size_t>(index)] / total;
    };

    StepTable table{};
    constexpr auto kPhases = static_cast<std::ptrdiff_t>(kStepPhases);
    for (std::size_t p = 0; p <= kStepPhases; ++p) {
        StepRow& row = table[p];
        std::int32_t sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < kStepTaps; ++k) {
            // Output sample i + k shows the filtered wave at time i + k - halfWidth; the step is at i + p / phases.
            const auto kk = static_cast<std::ptrdiff_t>(k);
            const auto pp = static_cast<std::ptrdiff_t>(p);
            const double rise = responseAt(kk * kPhases - pp) - responseAt((kk - 1) * kPhases - pp);
            row[k] = static_cast<std::int32_t>(std::lround(rise * kTapSum));
            sum += row[k];
            if (row[k] > row[largest]) {
                largest = k;
            }
        }
        row[largest] += kTapSum - sum;
    }
    return table;
}

const StepTable& stepTable() {
    static const StepTable table = buildStepTable();
    return table;
}

std::uint64_t halfPeriodFine(std::uint32_t divisor) { return divisor * kFinePerHalfDivisor; }

std::uint32_t effectiveDivisor(std::uint16_t divisor) { return divisor == 0 ? 65536U : divisor; }

}  // namespace

ToneSynth::ToneSynth(std::int16_t amplitude) : amplitude_(amplitude) {
    if (amplitude < 0) {
        throw std::invalid_argument("ToneSynth: the amplitude must not be negative");
    }
    static_cast<void>(stepTable());  // built here rather than in the first audio callback
}

void ToneSynth::setToneDivisor(std::uint16_t divisor) { changeTone(speaker_, effectiveDivisor(divisor)); }

void ToneSynth::speakerOn() { changeTone(true, divisor_); }

void ToneSynth::speakerOff() { changeTone(false, divisor_); }

void ToneSynth::changeTone(bool speaker, std::uint32_t divisor) {
    const bool wasSounding = level_ != 0;
    const bool nowSounding = speaker && divisor >= kMinAudibleToneDivisor && amplitude_ > 0;
    const std::uint64_t nowFine = samplePosition_ * kFinePerSample;
    if (!nowSounding) {
        if (wasSounding) {
            addStep(nowFine, -level_);
        }
        level_ = 0;
    } else if (!wasSounding) {
        // A tone out of silence starts a fresh cycle, high first.
        level_ = amplitude_;
        addStep(nowFine, level_);
        nextEdgeFine_ = nowFine + halfPeriodFine(divisor);
    } else if (divisor != divisor_) {
        // A new pitch keeps the wave's place in its half cycle, so the change makes no click.
        const std::uint64_t remaining = nextEdgeFine_ - nowFine;
        nextEdgeFine_ = nowFine + remaining * divisor / divisor_;
    }
    speaker_ = speaker;
    divisor_ = divisor;
}

void ToneSynth::addStep(std::uint64_t timeFine, std::int32_t delta) {
    const std::size_t first = static_cast<std::size_t>(timeFine / kFinePerSample - samplePosition_);
    const std::uint64_t fraction = timeFine % kFinePerSample;
    const std::uint64_t scaled = fraction * (kStepPhases << kInterpolationBits) / kFinePerSample;
    const std::size_t phase = static_cast<std::size_t>(scaled >> kInterpolationBits);
    const auto weight = static_cast<std::int64_t>(scaled & static_cast<std::uint64_t>(kInterpolationOne - 1));
    const StepRow& before = stepTable()[phase];
    const StepRow& after = stepTable()[phase + 1];
    for (std::size_t k = 0; k < kStepTaps; ++k) {
        const std::int64_t tap = before[k] * (kInterpolationOne - weight) + after[k] * weight;
        deltas_[first + k] += delta * tap;
    }
}

void ToneSynth::render(std::span<std::int16_t> out) {
    while (!out.empty()) {
        const std::size_t count = std::min(out.size(), kChunkSamples);
        renderChunk(out.first(count));
        out = out.subspan(count);
    }
}

std::size_t ToneSynth::renderUpTo(std::span<std::int16_t> out, std::uint64_t eventSample) {
    std::size_t count = out.size();
    if (eventSample < samplePosition_ + out.size())
        count = static_cast<std::size_t>(eventSample > samplePosition_ ? eventSample - samplePosition_ : 0);
    render(out.first(count));
    return count;
}

void ToneSynth::renderChunk(std::span<std::int16_t> out) {
    const std::uint64_t endFine = (samplePosition_ + out.size()) * kFinePerSample;
    while (level_ != 0 && nextEdgeFine_ < endFine) {
        addStep(nextEdgeFine_, -2 * level_);
        level_ = -level_;
        nextEdgeFine_ += halfPeriodFine(divisor_);
    }
    constexpr std::int64_t kRounding = std::int64_t{1} << (kOutputShift - 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        integrator_ += deltas_[i];
        const std::int64_t sample = (integrator_ + kRounding) >> kOutputShift;
        out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(sample, std::numeric_limits<std::int16_t>::min(),
                                                                    std::numeric_limits<std::int16_t>::max()));
    }
    const auto used = static_cast<std::ptrdiff_t>(out.size());
    std::copy(deltas_.begin() + used, deltas_.begin() + used + static_cast<std::ptrdiff_t>(kStepTaps), deltas_.begin());
    std::fill(deltas_.begin() + static_cast<std::ptrdiff_t>(kStepTaps), deltas_.end(), 0);
    samplePosition_ += out.size();
}

std::vector<std::int16_t> renderToneEvents(std::span<const ToneSampleEvent> events, std::uint64_t sampleCount,
                                           std::int16_t amplitude) {
    const bool inOrder = std::is_sorted(
        events.begin(), events.end(),
        [](const ToneSampleEvent& a, const ToneSampleEvent& b) { return a.samplePosition < b.samplePosition; });
    if (!inOrder) {
        throw std::invalid_argument("renderToneEvents: the events are not in order of sample position");
    }
    constexpr std::size_t kDelay = ToneSynth::kOutputDelaySamples;
    ToneSynth synth(amplitude);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(sampleCount) + kDelay);
    const std::span<std::int16_t> out(samples);
    std::size_t rendered = 0;
    for (const ToneSampleEvent& event : events) {
        if (event.samplePosition >= sampleCount) {
            break;
        }
        const auto position = static_cast<std::size_t>(event.samplePosition);
        synth.render(out.subspan(rendered, position - rendered));
        rendered = position;
        switch (event.kind) {
        case ToneEventKind::SetToneDivisor: synth.setToneDivisor(event.divisor); break;
        case ToneEventKind::SpeakerOn: synth.speakerOn(); break;
        case ToneEventKind::SpeakerOff: synth.speakerOff(); break;
        }
    }
    synth.render(out.subspan(rendered));
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(kDelay));
    return samples;
}

}  // namespace platform
