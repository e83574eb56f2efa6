// The saver's language, from the locale: the Dutch edition's texts where the messages' locale is Dutch, the
// English edition's otherwise.
#pragma once

#include <functional>
#include <string_view>

namespace saver {

enum class Language { English, Dutch };

// LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty, as the C library reads them): Dutch when it
// starts with "nl". `variable` gives an environment variable's value, nullptr when it is not set.
[[nodiscard]] Language languageOfLocale(const std::function<const char*(const char*)>& variable);

}  // namespace saver
