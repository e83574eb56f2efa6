// The two variants' bundles.
#include "console/music/entry_queue.h"
#include "console/music/first_variant_rules.h"
#include "console/music/music_variant.h"
#include "console/music/note_queue.h"
#include "console/music/second_variant_rules.h"

namespace console::music {

namespace {

class FirstMusicVariant final : public MusicVariant {
public:
    [[nodiscard]] const MusicRules& rules() const override { return firstVariantRules(); }
    [[nodiscard]] std::unique_ptr<SoundQueue> makeQueue() const override { return std::make_unique<EntryQueue>(); }
    // playerBusy: true unless both pendingNotes and ticksLeft are at most 1. The last note, with its silent
    // part, then sounds after playMusic has returned.
    [[nodiscard]] bool foregroundWaits(const PlayerState& state) const override {
        return state.pendingNotes > 1 || state.ticksLeft > 1;
    }
};

class SecondMusicVariant final : public MusicVariant {
public:
    [[nodiscard]] const MusicRules& rules() const override { return secondVariantRules(); }
    [[nodiscard]] std::unique_ptr<SoundQueue> makeQueue() const override { return std::make_unique<NoteQueue>(); }
    [[nodiscard]] bool foregroundWaits(const PlayerState& state) const override {
        return state.queuedEntries > 0 || state.soundingTicksLeft > kMostSoundingTicksLeftOnReturn;
    }

private:
    static constexpr std::uint16_t kMostSoundingTicksLeftOnReturn = 10;
};

}  // namespace

const MusicVariant& firstMusicVariant() {
    static const FirstMusicVariant variant;
    return variant;
}

const MusicVariant& secondMusicVariant() {
    static const SecondMusicVariant variant;
    return variant;
}

}  // namespace console::music
