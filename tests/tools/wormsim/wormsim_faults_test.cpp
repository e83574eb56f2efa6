// The recorder under bad input and faults: key scripts that cannot be read or are not text, outputs that clash,
// a full disk, a memory limit, costs that would carry the run past its end, answers that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/tone_synth.h"
#include "platform/wav_writer.h"
#include "tests/tools/wormsim/wormsim_fixture.h"

namespace {

using recorder_test::CommandResult;
using recorder_test::Wormsim;
namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::uint64_t wavBytesForSeconds(std::uint64_t seconds) {
    return platform::kWavHeaderBytes + 2 * platform::toneSamplePosition(seconds * platform::kUnitsPerSecond);
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

TEST_F(Wormsim, OptionsTakeTheirValueAfterAnEqualsSignToo) {
    std::ofstream(path("keys")) << "0.5 x\n1 Right\n";
    ASSERT_EQ(run("--program worm --until 2 --start 08:00:00 --read-cost 40 --keys " + path("keys") + " --trace " +
                  path("apart.trace") + " --png-at 1.5=" + path("apart.png"))
                  .status,
              0);
    ASSERT_EQ(run("--program=worm --until=2 --start=08:00:00 --read-cost=40 --keys=" + path("keys") +
                  " --trace=" + path("joined.trace") + " --png-at=1.5=" + path("joined.png"))
                  .status,
              0);
    EXPECT_GT(readFile(path("apart.trace")).size(), 1000u);
    EXPECT_TRUE(readFile(path("apart.trace")) == readFile(path("joined.trace")));
    EXPECT_TRUE(readFile(path("apart.png")) == readFile(path("joined.png")));
}

TEST_F(Wormsim, HelpGivesOneLinePerOption) {
    const CommandResult help = run("--help");
    ASSERT_EQ(help.status, 0);
    const auto helpLines = lines(help.out);
    for (const char* option : {"--program NAME ", "--start HH:MM:SS.hh ", "--keys FILE ", "--until SECONDS ",
                               "--png FILE ", "--png-at SECONDS=FILE ", "--trace FILE ", "--tones FILE ", "--wav FILE ",
                               "--read-cost UNITS ", "--count-cost UNITS ", "--help ", "--version "}) {
        const auto count = std::count_if(helpLines.begin(), helpLines.end(), [&](const std::string& line) {
            return line.rfind(std::string("  ") + option, 0) == 0 && line.size() > 25 && line.size() <= 120;
        });
        EXPECT_EQ(count, 1) << option << "\n" << help.out;
    }
}

TEST_F(Wormsim, AnAnswerThatCannotBeWrittenIsStatusOne) {
    for (const char* option : {"--help", "--version"}) {
        const CommandResult full = run(option, "", "/dev/full");
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
        const CommandResult fine = run(option);
        EXPECT_EQ(fine.status, 0) << option;
        EXPECT_FALSE(fine.out.empty()) << option;
    }
}

TEST_F(Wormsim, TheRunStopsAtItsLimitWhateverACallCosts) {
    struct Case {
        std::string costs;
        std::uint64_t untilSeconds;
    };
    for (const Case& c : {Case{"--read-cost 999999999999", 1}, Case{"--count-cost 999999999999", 5},
                          Case{"--read-cost 100000 --count-cost 100000", 3}, Case{"", 2}}) {
        const CommandResult r = run("--program worm " + c.costs + " --until " + std::to_string(c.untilSeconds) +
                                    " --trace " + path("t") + " --wav " + path("w.wav"));
        ASSERT_EQ(r.status, 0) << c.costs << ": " << r.err;
        const std::string limit = std::to_string(c.untilSeconds * platform::kUnitsPerSecond);
        EXPECT_EQ(lines(readFile(path("t"))).back(), limit + " until") << c.costs;
        EXPECT_EQ(fs::file_size(path("w.wav")), wavBytesForSeconds(c.untilSeconds)) << c.costs;
    }
}

TEST_F(Wormsim, AWavFileTooLongForItsFormatIsRefusedBeforeTheRun) {
    const CommandResult r = run("--program worm --until 50000 --wav " + path("w.wav"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--wav holds at most 44739 seconds"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("w.wav")));
}

using recorder_test::kAddressSpaceLimitWorks;

TEST_F(Wormsim, TheSoundGoesToTheFileAsTheRunGoesWithinAMemoryLimit) {
    if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "an address-space limit does not work under a sanitizer";
    // 20 minutes of sound are 115 MB; the process may take 60 MB of address space. High costs keep the run short.
    const CommandResult r =
        run("--program worm --until 1200 --read-cost 100000 --count-cost 100000 --wav " + path("long.wav"),
            "ulimit -v 60000; ");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(path("long.wav")), wavBytesForSeconds(1200));
}

TEST_F(Wormsim, TheKeyScriptIsReadAsTheRunGoesWithinAMemoryLimit) {
    if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "an address-space limit does not work under a sanitizer";
    // 80 MB of keys from a pipe, all due at once: far more than 200 MB of address space would hold as a list.
    const CommandResult many = run("--program worm --until 5 --keys /dev/stdin --trace " + path("t"),
                                   "ulimit -v 200000; yes '0 x' | head -n 20000000 | ");
    EXPECT_EQ(many.status, 0) << many.err;
    EXPECT_TRUE(readFile(path("t")).ends_with(" until\n"));
    // A pipe that never ends, its keys after the end of the run: the first of them ends the reading.
    const CommandResult endless = run("--program worm --until 5 --keys /dev/stdin --trace " + path("t"),
                                      "ulimit -v 200000; yes '100 x' | timeout 120 ");
    EXPECT_EQ(endless.status, 0) << endless.err;
    // A bad line among the keys of the run is refused, and nothing is written.
    std::ofstream(path("keys")) << "0.5 x\n3 Right\n4 Sideways\n";
    const CommandResult bad = run("--program worm --until 5 --keys " + path("keys") + " --trace " + path("bad-trace"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("wormsim: " + path("keys") + ": line 3: key name: unknown key", 0), 0u) << bad.err;
    EXPECT_FALSE(fs::exists(path("bad-trace")));
}

TEST_F(Wormsim, TheStreamedSoundIsTheToneLogRenderedWhole) {
    std::ofstream(path("keys")) << "0.5 x\n3 Right\n4 Up\n5 Enter\n";
    // The program ends at about 5 s with its closing tune; 9 s is after its end.
    const std::string common = "--program worm --until 9 --keys " + path("keys");
    ASSERT_EQ(run(common + " --tones " + path("tones") + " --wav " + path("file.wav") + " --trace " + path("t")).status,
              0);
    std::vector<platform::ToneSampleEvent> events;
    std::ifstream tones(path("tones"));
    for (std::string line; std::getline(tones, line);) {
        std::istringstream fields(line);
        std::uint64_t atUnits = 0;
        std::string kind, detail;
        fields >> atUnits >> kind >> detail;
        platform::ToneSampleEvent event{platform::toneSamplePosition(atUnits), platform::ToneEventKind::SpeakerOff, 0};
        if (kind == "divisor") {
            event.kind = platform::ToneEventKind::SetToneDivisor;
            event.divisor = static_cast<std::uint16_t>(std::stoul(detail));
        } else if (detail == "on") {
            event.kind = platform::ToneEventKind::SpeakerOn;
        }
        events.push_back(event);
    }
    ASSERT_GT(events.size(), 20u);
    const std::string last = lines(readFile(path("t"))).back();
    const std::uint64_t endUnits = std::stoull(last);
    ASSERT_NE(last.find(" exit 0"), std::string::npos) << last;
    const auto samples = platform::renderToneEvents(events, platform::toneSamplePosition(endUnits));
    const auto header = platform::wavHeader(static_cast<std::uint32_t>(2 * samples.size()));
    std::string expected(header.begin(), header.end());
    for (const std::int16_t sample : samples) {
        expected += static_cast<char>(static_cast<std::uint16_t>(sample) & 0xFFu);
        expected += static_cast<char>(static_cast<std::uint16_t>(sample) >> 8);
    }
    const std::string written = readFile(path("file.wav"));
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);

    // Through a pipe, which cannot be rewritten: the same samples under a header that says "to the end".
    const CommandResult throughPipe = run(common + " --wav /dev/stdout | cat");
    ASSERT_EQ(throughPipe.status, 0);
    const std::string& piped = throughPipe.out;
    ASSERT_EQ(piped.size(), written.size());
    EXPECT_EQ(littleEndian32(piped, 40), static_cast<std::uint32_t>(platform::kWavMaxDataBytes));
    EXPECT_TRUE(piped.substr(platform::kWavHeaderBytes) == written.substr(platform::kWavHeaderBytes));
}

TEST_F(Wormsim, AKeyScriptThatCannotBeReadWholeIsAnErrorWithTheSystemsReason) {
    fs::create_directories(path("folder"));
    struct Case {
        std::string script;
        const char* reason;
    };
    for (const Case& c : {Case{path("folder"), "Is a directory"}, Case{"/proc/self/mem", "Input/output error"},
                          Case{path("nope.txt"), "No such file or directory"}}) {
        const CommandResult r = run("--program worm --until 1 --trace " + path("t") + " --keys " + c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.err, "wormsim: cannot read the key script " + c.script + ": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(path("t"))) << c.script;
    }
}

TEST_F(Wormsim, AKeyScriptWhoseReadFailsPartwayIsAnErrorNotAShorterScript) {
    // Its first read gives "1 Right\n" (a whole, good line), the next one fails.
    std::ofstream(path("keys")) << "1 Right\n2 Left\n3 Up\n";
    const std::string script = fs::canonical(path("keys")).string();
    const CommandResult r = run("--program worm --until 5 --trace " + path("t") + " --keys " + script,
                                "LD_PRELOAD=" + std::string(READ_FAILURE_PATH) + " WORM_TEST_FAILING_READ=" + script +
                                    " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wormsim: cannot read the key script " + script + ": Input/output error\n");
    EXPECT_FALSE(fs::exists(path("t")));
}

TEST_F(Wormsim, AKeyScriptLineIsBoundedAndQuotedAsInTheTrace) {
    // An endless line is refused after its first few hundred bytes, not read to its end.
    const CommandResult zeros = run("--program worm --keys /dev/zero", "timeout 20 ");
    EXPECT_EQ(zeros.status, 2);
    EXPECT_NE(zeros.err.find("/dev/zero: line 1: longer than 256 bytes (\"\\x00\\x00"), std::string::npos) << zeros.err;
    EXPECT_LT(zeros.err.size(), 400u);

    std::ofstream(path("long")) << "# fine\n1 Right\n" << std::string(1 << 20, 'a') << "\n";
    const CommandResult longLine = run("--program worm --keys " + path("long"));
    EXPECT_EQ(longLine.status, 2);
    EXPECT_NE(longLine.err.find("line 3: longer than 256 bytes (\"aaaa"), std::string::npos) << longLine.err;
    EXPECT_LT(longLine.err.size(), 400u);

    for (const std::string& bad : {std::string("1 \x1b]0;title\x07Right"), std::string("1 Ri\0ght", 8),
                                   std::string("2 \xe2\x86\x92"), std::string("1 Sideways \x1b[2J")}) {
        std::ofstream(path("bad"), std::ios::binary) << "0.5 x\n" << bad << "\n";
        const CommandResult r = run("--program worm --keys " + path("bad"));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\x"), std::string::npos) << r.err;
        for (const char c : r.err) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE((byte >= 0x20 && byte <= 0x7E) || byte == '\n') << "byte " << unsigned{byte} << " in " << r.err;
        }
    }
}

TEST_F(Wormsim, OutputsThatAreOneFileAreRefusedBeforeAnythingIsWritten) {
    fs::create_directories(path("sub"));
    std::ofstream(path("keys")) << "0.5 x\n";
    std::ofstream(path("existing")) << "old";
    fs::create_symlink(path("absent"), path("link-to-absent"));
    fs::create_hard_link(path("existing"), path("hard-link"));
    ASSERT_EQ(run("--version").status, 0);  // its own output files are there from now on
    const std::set<std::string> before = namesIn(dir_);
    for (const std::string& outputs :
         {"--png " + path("s") + " --trace " + path("s"), "--trace " + path("keys"),
          "--png " + path("sub/../s") + " --wav " + path("s"),
          "--tones " + path("link-to-absent") + " --png-at 1=" + path("absent"),
          "--wav " + path("hard-link") + " --trace " + path("existing"),
          "--png-at 1=" + path("./s") + " --png-at 2=" + path("s"), "--tones " + path("sub/../keys")}) {
        const CommandResult r = run("--program worm --until 3 --keys " + path("keys") + " " + outputs);
        EXPECT_EQ(r.status, 2) << outputs;
        const bool named = r.err.find("are the same file") != std::string::npos ||
                           r.err.find("is the key script") != std::string::npos;
        EXPECT_TRUE(named) << r.err;
        EXPECT_EQ(namesIn(dir_), before) << outputs;
        EXPECT_EQ(readFile(path("keys")), "0.5 x\n");
        EXPECT_EQ(readFile(path("existing")), "old");
    }
    // Devices are not files that a run could garble: two outputs may both go to /dev/null.
    EXPECT_EQ(run("--program worm --until 1 --trace /dev/null --tones /dev/null --png /dev/null").status, 0);
}

TEST_F(Wormsim, EachOutputsPathIsExaminedOnceHoweverManyThereAre) {
    ASSERT_EQ(std::system("command -v strace >/dev/null"), 0)
        << "strace is not installed (scripts/install-packages --test)";
    // The file examinations (stat and its kin) of a command line with N outputs, the last one naming the one before
    // it again: refused before the run, after every path has been looked at.
    const auto examinations = [this](int outputs) {
        std::string arguments = "--program worm";
        for (int i = 0; i < outputs; ++i)
            arguments += " --png-at " + std::to_string(i + 1) + "=" + path("p" + std::to_string(i));
        arguments += " --trace " + path("p" + std::to_string(outputs - 1));
        // LeakSanitizer cannot work under ptrace: the sanitized build leaves it out here.
        const CommandResult r = run(arguments,
                                    "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 strace -f -qq -e "
                                    "trace=%stat,%lstat,%fstat -o " +
                                        path("calls") + " ");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("are the same file"), std::string::npos) << r.err;
        return lines(readFile(path("calls"))).size();
    };
    const std::size_t few = examinations(10);
    const std::size_t many = examinations(400);
    // A handful for each path, not one for each pair of paths.
    EXPECT_LE(many - few, 10u * 390) << few << " examinations for 10 outputs, " << many << " for 400";
}

TEST_F(Wormsim, TwoPathsThroughABindMountAreOneFileBeforeItExists) {
    if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    fs::create_directories(path("real"));
    fs::create_directories(path("view"));
    if (::mount(path("real").c_str(), path("view").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount a folder: " << std::strerror(errno);
    const CommandResult r =
        run("--program worm --until 2 --trace " + path("real/out") + " --tones " + path("view/out"));
    ::umount(path("view").c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("are the same file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(path("real")));
    // Other names in the one folder are other files.
    EXPECT_EQ(run("--program worm --until 2 --trace " + path("real/a") + " --tones " + path("real/b")).status, 0);
}

// Runs a shell command as an unprivileged user when the test runs as root (who may write any file), else as it is.
std::string asUnprivilegedUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

TEST_F(Wormsim, AWriteProtectedOutputIsRefusedAsAShellRefusesIt) {
    fs::permissions(dir_, fs::perms::all);  // the folder is the user's to write in: only the file is protected
    struct Case {
        std::string option;
        std::string description;
    };
    for (const Case& c : {Case{"--trace ", "the trace"}, Case{"--tones ", "the tone log"},
                          Case{"--wav ", "the WAV file"}, Case{"--png ", "the PNG"}, Case{"--png-at 1=", "the PNG"}}) {
        const std::string target = path("protected");
        std::ofstream(target) << "reference";
        fs::permissions(target, fs::perms(0444));
        // The shell's own verdict first: the user may not write the file.
        ASSERT_NE(std::system((asUnprivilegedUser() + "sh -c ': >" + target + "' 2>/dev/null").c_str()), 0);
        const CommandResult r = run("--program worm --until 2 " + c.option + target, asUnprivilegedUser());
        EXPECT_EQ(r.status, 1) << c.option;
        EXPECT_EQ(r.err, "wormsim: cannot write " + c.description + " " + target + ": Permission denied\n");
        EXPECT_EQ(readFile(target), "reference") << c.option;
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0444));
        EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"err", "out", "protected"})) << c.option;
        fs::remove(target);
    }
}

TEST_F(Wormsim, TheBytesOfOptionsAndPathsReachMessagesEscaped) {
    struct Case {
        std::string arguments;  // in the shell's syntax; printf writes the raw bytes
        std::string expected;   // in the first line of the message
    };
    const std::vector<Case> cases{
        {"\"$(printf -- '--\\033[2Jx')\"", "--\\x1b[2Jx needs a value"},
        {"--program \"$(printf 'w\\033]0;t\\007')\"", "not w\\x1b]0;t\\x07"},
        {"--program worm --trace \"$(printf '" + path("missing") + "/a\\nb')\"",
         "cannot write the trace " + path("missing") + "/a\\x0ab: No such file or directory"},
        {"--program worm --keys \"$(printf '" + path("no-keys") + "\\r\\033')\"",
         "cannot read the key script " + path("no-keys") + "\\x0d\\x1b: No such file or directory"},
        {"--program worm --png \"$(printf '" + path("s") + "\\351')\" --trace \"$(printf '" + path("s") + "\\351')\"",
         "s\\xe9 are the same file"},
    };
    for (const Case& c : cases) {
        const CommandResult r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(lines(r.err).at(0).find(c.expected), std::string::npos) << c.arguments << "\n" << r.err;
        for (const char byte : r.err) {
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE((value >= 0x20 && value <= 0x7E) || value == '\n')
                << "byte " << unsigned{value} << " in " << r.err;
        }
    }
}

TEST_F(Wormsim, AnOutputPathAsLongAsAShellTakesIsWritten) {
    // Folders down to a path of 4080 bytes that ends in a short name: the longest path the system takes is 4095.
    constexpr std::size_t kPathBytes = 4080;
    const std::string name = "trace-of-a-long-path";
    std::string folder = dir_.string();
    while (folder.size() < kPathBytes - 1 - name.size()) {
        const std::size_t left = kPathBytes - 1 - name.size() - folder.size();
        folder += "/" + std::string(std::min<std::size_t>(250, left - 1), 'd');
        fs::create_directory(folder);
    }
    const std::string target = folder + "/" + name;
    ASSERT_EQ(target.size(), kPathBytes);
    // A shell writes it.
    ASSERT_EQ(std::system(("sh -c ': >" + target + "'").c_str()), 0);
    fs::remove(target);
    const CommandResult r = run("--program worm --until 2 --trace " + target);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(target).rfind("0 setScreenMode 12\n", 0), 0u);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{name});
}

TEST_F(Wormsim, AnOutputNamedByALinkReplacesTheFileTheLinkLeadsTo) {
    std::ofstream(path("file")) << "old";
    fs::permissions(path("file"), fs::perms(0640));
    fs::create_symlink("file", path("link"));
    fs::create_symlink("made", path("dangling"));
    ASSERT_EQ(run("--program worm --until 3 --trace " + path("link") + " --tones " + path("dangling")).status, 0);
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(readFile(path("file")).rfind("0 setScreenMode 12\n", 0), 0u);
    EXPECT_EQ(fs::status(path("file")).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_NE(readFile(path("made")).find(" speaker on\n"), std::string::npos);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"dangling", "err", "file", "link", "made", "out"}));
}

TEST_F(Wormsim, ASpecialFileIsWrittenDirectly) {
    const CommandResult null = run("--program worm --until 1 --trace /dev/null --wav /dev/null");
    EXPECT_EQ(null.status, 0) << null.err;
    const CommandResult full = run("--program worm --until 1 --png /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "wormsim: cannot write the PNG /dev/full: No space left on device\n");
    struct stat status {};
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// Starts the recorder in `folder` with every signal at its default action and none blocked, as a terminal starts a
// command (a shell's background job would ignore SIGINT and SIGQUIT); gives its process id.
pid_t startWormsim(const fs::path& folder, const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};  // a core dump would be a file left in the folder too
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(WORMSIM_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(WORMSIM_PATH, argv.data());
    ::_exit(127);
}

// Kills and reaps a child that is still there when the scope ends (an assertion that returned early).
struct ChildReaper {
    explicit ChildReaper(pid_t child) : pid(child) {}
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    ~ChildReaper() {
        if (::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid;
};

// Waits up to 20 s for the child to end; a child that outlives that is killed, so that a run of
// --until 100000 that ignored its signal does not go on writing for hours after the test has failed.
bool waitForEnd(pid_t pid, int& status) {
    for (int i = 0; i < 2000; ++i) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return true;
        if (ended < 0) return false;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

TEST_F(Wormsim, ARunEndedByASignalLeavesNoPartialFile) {
    fs::create_directories(path("outputs"));
    std::ofstream(path("outputs/trace")) << "old";
    // Every signal that ends a process and can be caught: the terminal's, kill's, the timers' and the limits'.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGPIPE, SIGVTALRM,
                             SIGPROF, SIGABRT, SIGRTMIN}) {
        // The run is far longer than the test: the signal comes while the trace's temporary file is being written.
        const pid_t pid = startWormsim(
            path("outputs"), {"--program", "worm", "--until", "100000", "--trace", "trace", "--tones", "tones"});
        ASSERT_GT(pid, 0);
        // Whatever happens below, the child does not outlive this round.
        const ChildReaper reaper{pid};
        bool writing = false;
        for (int i = 0; i < 1000 && !writing; ++i) {
            for (const std::string& name : namesIn(path("outputs")))
                writing |= name.find(".wormsim-") != std::string::npos;
            if (!writing) ::usleep(10000);
        }
        EXPECT_TRUE(writing) << "no temporary file came, signal " << signal;
        ::kill(pid, signal);
        int status = 0;
        ASSERT_TRUE(waitForEnd(pid, status)) << "still running 20 s after signal " << signal;
        // Ended by the signal itself, as before, and nothing left but the old file.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
        EXPECT_EQ(namesIn(path("outputs")), std::set<std::string>{"trace"}) << "signal " << signal;
        EXPECT_EQ(readFile(path("outputs/trace")), "old") << "signal " << signal;
    }
}

TEST_F(Wormsim, AFileSizeLimitIsAWriteErrorThatLeavesNothingBehind) {
    fs::create_directories(path("outputs"));
    std::ofstream(path("outputs/trace")) << "old";
    // A trace of many minutes is far beyond 1000 blocks of 1024 bytes.
    for (const char* target : {"trace", "new-trace"}) {
        const CommandResult r =
            run("--program worm --until 600 --trace " + path(std::string("outputs/") + target), "ulimit -f 1000; ");
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(r.err,
                  "wormsim: cannot write the trace " + path(std::string("outputs/") + target) + ": File too large\n");
        EXPECT_EQ(namesIn(path("outputs")), std::set<std::string>{"trace"}) << target;
        EXPECT_EQ(readFile(path("outputs/trace")), "old");
    }
}

// A small file system that the test fills up, mounted over a folder of its own (as root only).
class WormsimOnAFullDisk : public Wormsim {
protected:
    void SetUp() override {
        Wormsim::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        full_ = dir_ / "full";
        fs::create_directories(full_);
        if (::mount("tmpfs", full_.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(full_.c_str());
        Wormsim::TearDown();
    }
    // Fills what is left of the file system.
    void fill() {
        std::ofstream filler(full_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }

    fs::path full_;
    bool mounted_ = false;
};

TEST_F(WormsimOnAFullDisk, EachOutputLeavesTheFileAtItsTargetAsItWas) {
    struct Case {
        const char* option;
        const char* description;
        const char* existing;  // a file already at the target
    };
    const std::vector<Case> cases{{"--png", "the PNG", "old.png"},
                                  {"--png-at 0.5=", "the PNG", "old-at.png"},
                                  {"--trace", "the trace", "old trace"},
                                  {"--tones", "the tone log", "old tones"},
                                  {"--wav", "the WAV file", "old.wav"}};
    for (const Case& c : cases) std::ofstream(full_ / c.existing) << "old " << c.option;
    fs::create_symlink("old trace", full_ / "link");
    fill();
    const std::set<std::string> before = namesIn(full_);
    for (const Case& c : cases) {
        for (const std::string& name : {std::string(c.existing), std::string("new"), std::string("link")}) {
            const std::string target = (full_ / name).string();
            const std::string separator = std::string(c.option).back() == '=' ? "" : " ";
            const CommandResult r =
                run("--program worm --until 2 " + std::string(c.option) + separator + "'" + target + "'");
            EXPECT_EQ(r.status, 1) << c.option << " " << name;
            EXPECT_EQ(r.err, "wormsim: cannot write " + std::string(c.description) + " " + target +
                                 ": No space left on device\n");
            EXPECT_EQ(namesIn(full_), before) << c.option << " " << name;  // nothing new, no temporary file left
            EXPECT_TRUE(fs::is_symlink(full_ / "link"));
        }
        EXPECT_EQ(readFile((full_ / c.existing).string()), "old " + std::string(c.option));
    }
}

}  // namespace
