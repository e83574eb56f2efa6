/*
 * Opens FFmpeg's four libraries at run time and fills a table of function pointers from them.
 * loadFfmpeg runs load() on its first call and hands out the same result, table or error, from
 * then on.
 */
#include "tools/wormsim/ffmpeg_library.h"

#include <dlfcn.h>

#include <array>

namespace recorder {

namespace {

// WORM_SONAME passes `major` through this second macro so that it is expanded before being quoted:
// a major of 59 gives "libavutil.so.59".
#define WORM_TEXT(x) #x
#define WORM_SONAME(library, major) "lib" library ".so." WORM_TEXT(major)

// In the order of their dependencies; each stays loaded for the process.
constexpr std::array<const char*, 4> kSonames{
    WORM_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), WORM_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    WORM_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), WORM_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};

struct Loaded {
    FfmpegLibrary library;
    std::string error;
};

Loaded load() {
    Loaded result;
    std::array<void*, kSonames.size()> handles{};
    for (std::size_t i = 0; i < kSonames.size(); ++i) {
        // RTLD_LOCAL keeps the symbols out of the global scope, hence the search by handle below.
        handles[i] = ::dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* reason = ::dlerror();
            result.error = reason != nullptr ? reason : kSonames[i];
            return result;
        }
    }
    const auto find = [&](auto& pointer, const char* name) {
        for (void* handle : handles) {
            if (void* symbol = ::dlsym(handle, name); symbol != nullptr) {
                pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
                return;
            }
        }
        // Keeps the first missing name only.
        if (result.error.empty()) result.error = std::string("FFmpeg's libraries have no ") + name;
    };
#define WORM_FFMPEG_FIND(name) find(result.library.name, #name);
    WORM_FFMPEG_FUNCTIONS(WORM_FFMPEG_FIND)
#undef WORM_FFMPEG_FIND
    return result;
}

}  // namespace

const FfmpegLibrary* loadFfmpeg(std::string& error) {
    // A failure is remembered too: later calls do not try again.
    static const Loaded loaded = load();
    error = loaded.error;
    return loaded.error.empty() ? &loaded.library : nullptr;
}

}  // namespace recorder
