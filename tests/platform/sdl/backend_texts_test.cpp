// The backend's messages in both languages: two tables that fit the same calls (a place lost in one language would
// drop the reason from its message). Which language a program gets is its build's (tests/desktop/program_tests.py
// reads each program's messages).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/backend_texts.h"

namespace platform::sdl {
namespace {

std::size_t placesIn(std::string_view pattern) {
    std::size_t places = 0;
    for (std::size_t at = pattern.find("%s"); at != std::string_view::npos; at = pattern.find("%s", at + 2)) ++places;
    return places;
}

TEST(BackendTexts, BothLanguagesHaveEveryTextWithTheSamePlaces) {
    using Text = std::string_view BackendTexts::*;
    const std::vector<std::pair<const char*, Text>> texts = {
        {"noWindow", &BackendTexts::noWindow},
        {"xDisplaySilent", &BackendTexts::xDisplaySilent},
        {"waylandDisplaySilent", &BackendTexts::waylandDisplaySilent},
        {"noDisplaySet", &BackendTexts::noDisplaySet},
        {"namedDriverFailed", &BackendTexts::namedDriverFailed},
        {"videoCannotStart", &BackendTexts::videoCannotStart},
        {"cannotCreateWindow", &BackendTexts::cannotCreateWindow},
        {"cannotCreateRenderer", &BackendTexts::cannotCreateRenderer},
        {"cannotCreateTexture", &BackendTexts::cannotCreateTexture},
        {"internalError", &BackendTexts::internalError},
        {"unknownException", &BackendTexts::unknownException},
        {"displayWentAway", &BackendTexts::displayWentAway},
        {"noSound", &BackendTexts::noSound},
        {"audioCannotStart", &BackendTexts::audioCannotStart},
        {"dummyAudioDriver", &BackendTexts::dummyAudioDriver},
        {"noAudioDevice", &BackendTexts::noAudioDevice},
        {"noMatchingAudioOutput", &BackendTexts::noMatchingAudioOutput},
        {"audioDeviceRemoved", &BackendTexts::audioDeviceRemoved},
        {"audioDeviceStopped", &BackendTexts::audioDeviceStopped},
        {"audioDeviceSilent", &BackendTexts::audioDeviceSilent},
    };
    ASSERT_EQ(texts.size() * sizeof(std::string_view), sizeof(BackendTexts)) << "a text is missing from this list";
    const BackendTexts& english = backendTexts(MessageLanguage::English);
    const BackendTexts& dutch = backendTexts(MessageLanguage::Dutch);
    for (const auto& [name, text] : texts) {
        EXPECT_FALSE((english.*text).empty()) << name;
        EXPECT_NE(english.*text, dutch.*text) << name << " is not translated";
        EXPECT_EQ(placesIn(english.*text), placesIn(dutch.*text)) << name;
    }
}

TEST(BackendTexts, FillInPutsTheValuesInOrder) {
    EXPECT_EQ(fillIn("%s: no %s here", {"worm", "window"}), "worm: no window here");
    EXPECT_EQ(fillIn("left %s, %s", {"one"}), "left one, ");  // a place without a value stays empty
    EXPECT_EQ(fillIn("100%", {"x"}), "100%");
    EXPECT_EQ(fillIn("%s", {"%s"}), "%s");  // a value is not read for places
}

}  // namespace
}  // namespace platform::sdl
