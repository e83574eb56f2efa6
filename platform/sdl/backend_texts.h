// The backend's own messages on standard error, in the language of the program's edition: the one place for them.
// The reasons SDL and the system give are quoted as they give them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::sdl {

// The language of the program's edition; the program's build says which (desktop/CMakeLists.txt).
enum class MessageLanguage { English, Dutch };

// Each "%s" is a place for a value, filled in order by fillIn(); the comments name the values.
struct BackendTexts {
    std::string_view noWindow;              // program, what failed
    std::string_view xDisplaySilent;        // DISPLAY
    std::string_view waylandDisplaySilent;  // WAYLAND_DISPLAY
    std::string_view noDisplaySet;
    std::string_view namedDriverFailed;     // SDL_VIDEODRIVER, SDL's error
    std::string_view videoCannotStart;      // SDL's error
    std::string_view cannotCreateWindow;    // SDL's error
    std::string_view cannotCreateRenderer;  // SDL's error
    std::string_view cannotCreateTexture;   // SDL's error
    std::string_view internalError;         // program, the error
    std::string_view unknownException;
    std::string_view displayWentAway;   // program
    std::string_view noSound;           // the reason
    std::string_view audioCannotStart;  // SDL's error
    std::string_view dummyAudioDriver;
    std::string_view noAudioDevice;  // SDL's error
    std::string_view noMatchingAudioOutput;
    std::string_view audioDeviceRemoved;
    std::string_view audioDeviceStopped;
    std::string_view audioDeviceSilent;
};

[[nodiscard]] const BackendTexts& backendTexts(MessageLanguage language);

// `pattern` with its "%s" places filled by `values` in order; a place without a value stays empty.
[[nodiscard]] std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace platform::sdl
