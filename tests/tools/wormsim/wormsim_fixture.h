// Runs the built recorder as a user would, in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace recorder_test {

// Under AddressSanitizer or ThreadSanitizer the process reserves terabytes of address space for its shadow memory, so
// a limit on the address space cannot be tried there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
constexpr bool kAddressSpaceLimitWorks = !(__has_feature(address_sanitizer) || __has_feature(thread_sanitizer));
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

namespace fs = std::filesystem;

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

class Wormsim : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wormsim_test_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // Runs wormsim with `arguments` (in the shell's syntax) after `prefix` (shell commands such as a ulimit), its
    // standard output going to `out` (by default a file that the result holds).
    CommandResult run(const std::string& arguments, const std::string& prefix = "", std::string out = "") const {
        if (out.empty()) out = path("out");
        std::error_code ignored;
        fs::remove(path("out"), ignored);
        const std::string command =
            prefix + std::string(WORMSIM_PATH) + " " + arguments + " >" + out + " 2>" + path("err");
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(path("out")), readFile(path("err"))};
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    fs::path dir_;
};

}  // namespace recorder_test
