// The version line, shared by both editions.
#include "desktop/usage_text.h"

namespace usage {

void printVersion(std::ostream& out, std::string_view programName, std::string_view version) {
    out << programName << ' ' << version << '\n';
}

}  // namespace usage
