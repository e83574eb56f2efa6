// The window and how the indexed screen gets into it. Main thread only.
//
// SDL 2 has no palettized textures, so each changed frame is converted through the palette into a streaming
// texture; the texture is drawn at the largest whole-number scale the window holds, nearest-neighbour, centred on
// black. Nothing is converted or presented while nothing has changed.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace platform::sdl {

class SdlPresenter {
public:
    // Opens the window, black, sized for the largest whole-number scale the desktop holds (1 on a desktop smaller
    // than 640x480). Needs SDL's video subsystem. Empty, with `error` set, when the window cannot be made.
    static std::unique_ptr<SdlPresenter> open(std::string_view title, std::string& error);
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
    // Copies the screen when it has changed since the last copy; true when it did.
    bool takeChangedFrame(ScreenBuffer& screen);
    void uploadFrame();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::array<std::uint32_t, 16> paletteArgb_{};
    IndexedPixels frame_{};  // the screen as last copied, so the screen's lock is held only for a copy
    std::optional<std::uint64_t> frameChangeCount_;
    bool shownGraphics_ = false;
    bool stale_ = true;
    bool fullscreen_ = false;
};

}  // namespace platform::sdl
