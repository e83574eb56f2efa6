// Runs the whole worm program, as one of the four programs builds it, on the virtual machine with a key script, and
// gives its trace as entries; and the parameters of the suites that every program passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"
#include "tools/wormsim/key_script.h"
#include "tools/wormsim/recorded_programs.h"
#include "tools/wormsim/tracing_console.h"

namespace program_test {

// The program a test runs when it does not say: worm, the Dutch edition on the first variant.
inline const recorder::ProgramBuild& defaultProgram() { return *recorder::findProgramBuild("worm"); }

struct TraceEntry {
    std::uint64_t atUnits;
    std::string call;  // the line without its time: "printUsing \"L =###\" 9"
};

struct ProgramRun {
    std::vector<TraceEntry> trace;
    bool ended = false;
    int exitStatus = 0;
    platform::IndexedPixels screen{};
    std::vector<platform::ToneEvent> tones;

    // The index of the first entry at or after `from` whose call starts with `prefix`, or trace.size().
    [[nodiscard]] std::size_t find(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < trace.size(); ++i)
            if (trace[i].call.rfind(prefix, 0) == 0) return i;
        return trace.size();
    }
    // The calls from `from` on that are not clock readings, random draws, drawing or empty key readings: what the
    // key commands do.
    [[nodiscard]] std::vector<std::string> commandCalls(std::size_t from, std::size_t count) const {
        std::vector<std::string> calls;
        for (std::size_t i = from; i < trace.size() && calls.size() < count; ++i) {
            const std::string& call = trace[i].call;
            if (call.rfind("clockSeconds", 0) == 0 || call.rfind("randomUnit", 0) == 0 ||
                call.rfind("drawCircle", 0) == 0 || call.rfind("plotPoint", 0) == 0 || call == "readKey = \"\"")
                continue;
            calls.push_back(call);
        }
        return calls;
    }
};

// `script` is a key script; the run stops at `untilSeconds` of virtual time unless the program ends first. The
// machine's costs are the settings' own, not the recorder's defaults for the program.
inline ProgramRun runProgram(const recorder::ProgramBuild& build, const std::string& script, double untilSeconds,
                             platform::virt::VirtualMachineSettings settings = {}) {
    std::istringstream in(script);
    auto keys = recorder::parseKeyScript(in);
    if (!keys.error.empty()) throw std::runtime_error(keys.error);
    settings.keys = keys.keys;
    settings.untilUnits = static_cast<std::uint64_t>(untilSeconds * platform::kUnitsPerSecond);
    platform::virt::VirtualMachine machine(settings);
    console::Console console(machine, build.variant, build.moduleName);
    std::ostringstream out;
    recorder::TracingConsole traced(console, out, [&] { return machine.nowUnits(); });
    ProgramRun run;
    try {
        run.exitStatus = console::runToExitStatus([&] { program::runWormProgram(traced, build.edition); });
        run.ended = true;
    } catch (const platform::virt::VirtualTimeLimitReached&) {}
    traced.flush();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        run.trace.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
    }
    run.screen = machine.pixels();
    run.tones = machine.toneLog();
    return run;
}

inline ProgramRun runProgram(const std::string& script, double untilSeconds,
                             platform::virt::VirtualMachineSettings settings = {}) {
    return runProgram(defaultProgram(), script, untilSeconds, std::move(settings));
}

// A suite every program passes: TEST_P(Suite, ...) over `class Suite : public EachProgram {}`, instantiated with
// INSTANTIATE_TEST_SUITE_P(Programs, Suite, kAllPrograms, programName).
class EachProgram : public testing::TestWithParam<const char*> {
protected:
    [[nodiscard]] const recorder::ProgramBuild& build() const { return *recorder::findProgramBuild(GetParam()); }
    [[nodiscard]] bool secondVariant() const { return &build().variant == &console::secondVariant(); }
    [[nodiscard]] ProgramRun runScript(const std::string& script, double untilSeconds,
                                       platform::virt::VirtualMachineSettings settings = {}) const {
        return runProgram(build(), script, untilSeconds, std::move(settings));
    }
};

inline const auto kAllPrograms = testing::Values("worm", "kevrin", "worm2", "kevrin2");

inline std::string programName(const testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace program_test
