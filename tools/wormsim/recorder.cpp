#include "tools/wormsim/recorder.h"

#include <iostream>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/virtual/virtual_machine.h"
#include "program/run_program.h"
#include "tools/wormsim/command_line.h"
#include "tools/wormsim/key_script.h"
#include "tools/wormsim/run_outputs.h"
#include "tools/wormsim/tracing_console.h"

namespace recorder {

int runRecorder(int argc, const char* const* argv, const ProgramBuild& build) {
    Options options;
    if (const std::optional<int> answered = readCommandLine(argc, argv, build, options)) return *answered;

    platform::virt::VirtualMachineSettings settings;
    settings.startTimeOfDayUnits = options.startUnits;
    settings.untilUnits = options.untilUnits;
    settings.readCostUnits = options.readCostUnits.value_or(build.defaultReadCostUnits);
    settings.countCostUnits = options.countCostUnits.value_or(build.defaultCountCostUnits);
    if (!options.keysPath.empty()) {
        KeyScriptRead script = readKeyScript(options.keysPath);
        if (!script.error.empty()) {
            std::cerr << "wormsim: " << script.error << '\n';
            return script.status;
        }
        settings.keys = std::move(script.keys);
    }

    RunOutputs outputs(options);
    if (!outputs.open()) {
        for (const auto& error : outputs.errors()) std::cerr << "wormsim: " << error << '\n';
        return 1;
    }
    std::ostream& trace = outputs.trace();

    platform::virt::VirtualMachine machine(settings);
    machine.setEchoDiagnostics(true);
    if (outputs.recordsTones()) machine.setToneObserver([&](const auto& event) { outputs.addToneEvent(event); });
    machine.setCallStartObserver([&](std::uint64_t nowUnits) { outputs.atCallStart(nowUnits, machine.pixels()); });

    console::Console console(machine, build.moduleName);
    TracingConsole traced(console, trace, [&] { return machine.nowUnits(); });

    int exitStatus = 0;
    try {
        exitStatus = program::runToExitStatus(traced);
        if (outputs.tracing()) trace << machine.nowUnits() << " exit " << exitStatus << '\n';
    } catch (const platform::virt::VirtualTimeLimitReached&) {
        if (outputs.tracing()) trace << machine.nowUnits() << " until\n";
    }

    if (!outputs.finish(machine.nowUnits(), machine.pixels())) {
        for (const auto& error : outputs.errors()) std::cerr << "wormsim: " << error << '\n';
        return 1;
    }
    return exitStatus;
}

}  // namespace recorder
