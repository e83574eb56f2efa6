// The window and how the indexed screen gets into it. Main thread only.
//
// SDL 2 has no palettized textures, so the rows of the screen that changed since the last frame are converted
// through the palette into a streaming texture, and only they are uploaded; the texture is drawn at the largest
// whole-number scale the window holds, nearest-neighbour, centred on black (scaled down, smoothed, in an output
// smaller than 640x480). Nothing is converted or presented while nothing has changed. With SDL's software
// renderer, whose drawing stays in the window's surface from one frame to the next, only the changed rows are drawn
// again as well; the other renderers draw the whole window every frame.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/sdl/backend_texts.h"

namespace platform::sdl {

class SdlPresenter {
public:
    // Opens the window, black, sized for the largest whole-number scale the desktop holds (1 on a desktop smaller
    // than 640x480). Needs SDL's video subsystem. Empty, with `error` set (in `texts`' language), when the window
    // cannot be made.
    static std::unique_ptr<SdlPresenter> open(std::string_view title, const BackendTexts& texts, std::string& error);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Shows the screen when `graphicsShown`, black otherwise, if that differs from what the window shows. True
    // when a frame was presented.
    bool presentIfChanged(ScreenBuffer& screen, bool graphicsShown);
    // The screen's change count in the last frame taken from it (for the measuring log).
    [[nodiscard]] std::uint64_t shownChangeCount() const { return frameChangeCount_.value_or(0); }
    [[nodiscard]] bool showsGraphics() const { return shownGraphics_; }
    // The window needs drawing again (exposed, resized, shown).
    void markStale() { stale_ = true; }
    void toggleFullscreen();
    // The refresh rate of the display the window is on; 60 when the display reports none.
    [[nodiscard]] int refreshHz() const;

private:
    SdlPresenter() = default;
    // Copies the rows of the screen that differ from the last copy, when it has changed since; true when any did.
    bool takeChangedRows(ScreenBuffer& screen);
    // Converts and uploads the rows marked in changedRows_, in runs, and keeps the runs in uploadedRuns_.
    void uploadChangedRows();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::array<std::uint32_t, 16> paletteArgb_{};
    IndexedPixels frame_{};  // the screen as last copied, so the screen's lock is held only for a copy
    std::array<bool, kScreenHeight> changedRows_{};  // rows of frame_ not yet in the texture
    struct RowRun {
        int first = 0;
        int end = 0;  // one past the last row
    };
    std::vector<RowRun> uploadedRuns_;  // the rows this frame brought into the texture
    bool drawingStays_ = false;         // the renderer keeps what it drew between frames (SDL's software one)
    std::optional<std::uint64_t> frameChangeCount_;
    bool shownGraphics_ = false;
    bool stale_ = true;
    bool fullscreen_ = false;
    // For the tests of slow displays only: WORM_TEST_FRAME_COST_MS adds that many milliseconds to every presented
    // frame, spent on this thread as a present that blocks would spend them. Zero, and no cost, when unset.
    std::chrono::milliseconds testFrameCost_{0};
};

}  // namespace platform::sdl
