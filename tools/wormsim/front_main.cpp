// The front command: finds the recorder built with the program that --program names and runs it with the same
// arguments. Only the four known names are accepted, so the argument can never pick another file to run.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wormsim/recorder.h"

namespace {

constexpr std::array<std::string_view, 4> kPrograms{"worm", "kevrin", "worm2", "kevrin2"};

// Where the recorder builds lie: beside this command in the build tree, or in the library folder when installed.
std::vector<std::filesystem::path> recorderFolders() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path here = self.parent_path();
    return {here, here / ".." / "lib" / "worm", here / ".." / "libexec" / "worm"};
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view program;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "--version") return recorder::runRecorder(argc, argv, recorder::kFrontBuild);
        if (arg == "--program" && i + 1 < argc) program = argv[i + 1];
        if (arg.starts_with("--program=")) program = arg.substr(arg.find('=') + 1);
    }
    bool known = false;
    for (const auto name : kPrograms) known = known || name == program;
    if (!known) return recorder::runRecorder(argc, argv, recorder::kFrontBuild);  // reports the usage error

    const std::string binary = "wormsim-" + std::string(program);
    for (const auto& folder : recorderFolders()) {
        const std::filesystem::path candidate = folder / binary;
        if (::access(candidate.c_str(), X_OK) != 0) continue;
        argv[0] = const_cast<char*>(candidate.c_str());
        ::execv(candidate.c_str(), argv);
        std::cerr << "wormsim: cannot run " << candidate.string() << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::cerr << "wormsim: the recorder for " << program << " (" << binary << ") is not installed\n";
    return 1;
}
