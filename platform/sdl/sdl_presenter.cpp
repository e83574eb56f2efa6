#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/palette.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/window_icon.h"

namespace platform::sdl {

namespace {

constexpr int kRefreshHzWhenUnknown = 60;
// More than any test needs, so that a mistyped value cannot stall the window for minutes.
constexpr long kLongestTestFrameCostMs = 1000;

std::chrono::milliseconds testFrameCost() {
    const char* value = std::getenv("WORM_TEST_FRAME_COST_MS");
    if (value == nullptr) return std::chrono::milliseconds(0);
    const long ms = std::strtol(value, nullptr, 10);
    return std::chrono::milliseconds(ms <= 0 ? 0 : std::min(ms, kLongestTestFrameCostMs));
}

std::string sdlFailure(std::string_view pattern) { return fillIn(pattern, {SDL_GetError()}); }

// The scale for a new window: what the desktop holds once its panels are taken off.
int startScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return wholeScaleFitting(usable.w, usable.h);
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return wholeScaleFitting(mode.w, mode.h);
    return 1;
}

}  // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::open(std::string_view title, const BackendTexts& texts,
                                                 std::string& error) {
    std::unique_ptr<SdlPresenter> presenter(new SdlPresenter());
    const int scale = startScale();
    const std::string titleText(title);
    presenter->window_ = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (presenter->window_ == nullptr) {
        error = sdlFailure(texts.cannotCreateWindow);
        return nullptr;
    }
    setWindowIcon(presenter->window_);
    // No vsync: the event loop paces the frames itself.
    presenter->renderer_ = SDL_CreateRenderer(presenter->window_, -1, 0);
    if (presenter->renderer_ == nullptr) {
        error = sdlFailure(texts.cannotCreateRenderer);
        return nullptr;
    }
    presenter->texture_ = SDL_CreateTexture(presenter->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (presenter->texture_ == nullptr) {
        error = sdlFailure(texts.cannotCreateTexture);
        return nullptr;
    }
    SDL_SetTextureScaleMode(presenter->texture_, SDL_ScaleModeNearest);
    presenter->testFrameCost_ = testFrameCost();
    for (std::size_t colour = 0; colour < kPalette.size(); ++colour) {
        const Rgb& rgb = kPalette[colour];
        presenter->paletteArgb_[colour] = 0xFF000000u | (std::uint32_t{rgb.red} << 16) |
                                          (std::uint32_t{rgb.green} << 8) | std::uint32_t{rgb.blue};
    }
    return presenter;
}

SdlPresenter::~SdlPresenter() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlPresenter::takeChangedFrame(ScreenBuffer& screen) {
    auto lock = screen.lock();
    if (frameChangeCount_ == screen.changeCount) return false;
    frame_ = screen.pixels;
    frameChangeCount_ = screen.changeCount;
    return true;
}

void SdlPresenter::uploadFrame() {
    void* texturePixels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(texture_, nullptr, &texturePixels, &pitchBytes) != 0) return;
    auto* rowBytes = static_cast<unsigned char*>(texturePixels);
    std::array<std::uint32_t, kScreenWidth> row{};
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint8_t* indexed = &frame_[ScreenBuffer::indexOf(0, y)];
        for (int x = 0; x < kScreenWidth; ++x) {
            row[static_cast<std::size_t>(x)] = paletteArgb_[indexed[x] & 0x0Fu];
        }
        std::memcpy(rowBytes + static_cast<std::ptrdiff_t>(y) * pitchBytes, row.data(), sizeof row);
    }
    SDL_UnlockTexture(texture_);
}

bool SdlPresenter::presentIfChanged(ScreenBuffer& screen, bool graphicsShown) {
    bool changed = stale_ || graphicsShown != shownGraphics_;
    if (graphicsShown && takeChangedFrame(screen)) {
        uploadFrame();
        changed = true;
    }
    if (!changed) return false;
    stale_ = false;
    shownGraphics_ = graphicsShown;

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (graphicsShown) {
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
        const PictureRect rect = pictureRectIn(outputWidth, outputHeight);
        const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
    if (testFrameCost_.count() > 0) std::this_thread::sleep_for(testFrameCost_);
    return true;
}

void SdlPresenter::toggleFullscreen() {
    const bool wanted = !fullscreen_;
    const Uint32 mode = wanted ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0};
    if (SDL_SetWindowFullscreen(window_, mode) == 0) fullscreen_ = wanted;
    // The pointer has nothing to point at on the screen: hidden in full screen, back in a window.
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    stale_ = true;
}

int SdlPresenter::refreshHz() const {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode{};
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return kRefreshHzWhenUnknown;
}

}  // namespace platform::sdl
