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
    // Below 640x480 the status line would be the first to go; a smaller output (full screen on a small display)
    // shows the picture scaled down instead (picture_fit.h). Set once the renderer is made: making an OpenGL
    // renderer makes the window anew on X11, without this hint.
    SDL_SetWindowMinimumSize(presenter->window_, kScreenWidth, kScreenHeight);
    presenter->texture_ = SDL_CreateTexture(presenter->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            kScreenWidth, kScreenHeight);
    if (presenter->texture_ == nullptr) {
        error = sdlFailure(texts.cannotCreateTexture);
        return nullptr;
    }
    SDL_SetTextureScaleMode(presenter->texture_, SDL_ScaleModeNearest);
    SDL_RendererInfo info{};
    presenter->drawingStays_ =
        SDL_GetRendererInfo(presenter->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    presenter->testFrameCost_ = testFrameCost();
    for (std::size_t colour = 0; colour < kPalette.size(); ++colour) {
        const Rgb& rgb = kPalette[colour];
        presenter->paletteArgb_[colour] =
            0xFF000000u | (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | std::uint32_t{rgb.blue};
    }
    return presenter;
}

SdlPresenter::~SdlPresenter() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlPresenter::takeChangedRows(ScreenBuffer& screen) {
    auto lock = screen.lock();
    if (frameChangeCount_ == screen.changeCount) return false;
    // The first frame fills the whole texture, whatever frame_ holds.
    const bool everyRow = !frameChangeCount_.has_value();
    frameChangeCount_ = screen.changeCount;
    bool anyRow = false;
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* const shown = &frame_[ScreenBuffer::indexOf(0, y)];
        const std::uint8_t* const drawn = &screen.pixels[ScreenBuffer::indexOf(0, y)];
        if (everyRow || std::memcmp(shown, drawn, kScreenWidth) != 0) {
            std::memcpy(shown, drawn, kScreenWidth);
            changedRows_[static_cast<std::size_t>(y)] = true;
            anyRow = true;
        }
    }
    return anyRow;
}

void SdlPresenter::uploadChangedRows() {
    // Runs a few rows apart go up as one: an upload call costs more than a few rows of pixels.
    constexpr int kJoinedGapRows = 8;
    std::array<std::uint32_t, kScreenWidth> row{};
    uploadedRuns_.clear();
    int y = 0;
    while (y < kScreenHeight) {
        if (!changedRows_[static_cast<std::size_t>(y)]) {
            ++y;
            continue;
        }
        const int first = y;
        int end = y + 1;  // one past the run's last changed row
        for (int next = end; next < kScreenHeight && next < end + kJoinedGapRows; ++next) {
            if (changedRows_[static_cast<std::size_t>(next)]) end = next + 1;
        }
        const SDL_Rect rows{0, first, kScreenWidth, end - first};
        void* texturePixels = nullptr;
        int pitchBytes = 0;
        if (SDL_LockTexture(texture_, &rows, &texturePixels, &pitchBytes) == 0) {
            auto* rowBytes = static_cast<unsigned char*>(texturePixels);
            for (int at = first; at < end; ++at) {
                const std::uint8_t* indexed = &frame_[ScreenBuffer::indexOf(0, at)];
                for (int x = 0; x < kScreenWidth; ++x) {
                    row[static_cast<std::size_t>(x)] = paletteArgb_[indexed[x] & 0x0Fu];
                }
                std::memcpy(rowBytes + static_cast<std::ptrdiff_t>(at - first) * pitchBytes, row.data(), sizeof row);
                changedRows_[static_cast<std::size_t>(at)] = false;
            }
            SDL_UnlockTexture(texture_);
            uploadedRuns_.push_back({first, end});
        }
        y = end;
    }
}

bool SdlPresenter::presentIfChanged(ScreenBuffer& screen, bool graphicsShown) {
    const bool wholeWindow = stale_ || graphicsShown != shownGraphics_;
    bool rowsChanged = false;
    if (graphicsShown && takeChangedRows(screen)) {
        uploadChangedRows();
        rowsChanged = true;
    }
    if (!wholeWindow && !rowsChanged) return false;
    stale_ = false;
    shownGraphics_ = graphicsShown;

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureRect rect = pictureRectIn(outputWidth, outputHeight);
    // Whole-number scales keep every pixel sharp; a picture scaled down is smoothed, so no row of text is lost.
    SDL_SetTextureScaleMode(texture_, rect.scale == 0 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (!wholeWindow && drawingStays_ && rect.scale > 0) {
        // The rest of the window still shows what it showed: only the new rows are drawn over it.
        for (const RowRun& run : uploadedRuns_) {
            const SDL_Rect source{0, run.first, kScreenWidth, run.end - run.first};
            const SDL_Rect target{rect.x, rect.y + run.first * rect.scale, rect.width,
                                  (run.end - run.first) * rect.scale};
            SDL_RenderCopy(renderer_, texture_, &source, &target);
        }
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (graphicsShown) {
            const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
            SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        }
    }
    SDL_RenderPresent(renderer_);
    if (testFrameCost_.count() > 0) std::this_thread::sleep_for(testFrameCost_);
    return true;
}

void SdlPresenter::toggleFullscreen() {
    const bool wanted = !fullscreen_;
    const Uint32 mode = wanted ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0};
    // A window manager holds a full-screen window to its minimum size too, which on a display smaller than 640x480
    // would cut the picture; in full screen the picture is scaled down to the display instead.
    if (wanted) SDL_SetWindowMinimumSize(window_, 1, 1);
    if (SDL_SetWindowFullscreen(window_, mode) == 0) fullscreen_ = wanted;
    if (!fullscreen_) SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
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
