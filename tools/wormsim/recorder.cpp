#include "tools/wormsim/recorder.h"

#include <iostream>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"
#include "tools/wormsim/command_line.h"
#include "tools/wormsim/key_script.h"
#include "tools/wormsim/recorded_programs.h"
#include "tools/wormsim/run_outputs.h"
#include "tools/wormsim/trace_format.h"
#include "tools/wormsim/tracing_console.h"

namespace recorder {

int runRecorder(int argc, const char* const* argv) {
    Options options;
    if (const std::optional<int> answered = readCommandLine(argc, argv, options)) return *answered;
    // readCommandLine has checked that --program names one of the four.
    const ProgramBuild& build = *findProgramBuild(options.program);

    platform::virt::VirtualMachineSettings settings;
    settings.startTimeOfDayUnits = options.startUnits;
    settings.untilUnits = options.untilUnits;
    settings.readCostUnits = options.readCostUnits.value_or(build.defaultReadCostUnits);
    settings.countCostUnits = options.countCostUnits.value_or(build.defaultCountCostUnits);
    // The key script is read as the run comes to its keys; a bad line on the way ends the run, and no output is
    // committed.
    std::optional<KeyScriptReader> script;
    if (!options.keysPath.empty()) {
        script.emplace(options.keysPath);
        if (const auto refused = script->open()) {
            std::cerr << "wormsim: " << escapeUnprintable(refused->error) << '\n';
            return refused->status;
        }
        settings.keySource = [&script] { return script->next(); };
    }

    RunOutputs outputs(options);
    // The messages name the files as given: escaped, so that a name's bytes never reach a terminal as they are.
    if (!outputs.open()) {
        for (const auto& error : outputs.errors()) std::cerr << "wormsim: " << escapeUnprintable(error) << '\n';
        return 1;
    }
    std::ostream& trace = outputs.trace();

    platform::virt::VirtualMachine machine(settings);
    machine.setEchoDiagnostics(true);
    if (outputs.recordsTones()) machine.setToneObserver([&](const auto& event) { outputs.addToneEvent(event); });
    // The run pays only for what was asked: the observer watches the call starts only for timed screenshots, and
    // the program goes through the tracing console only for a trace.
    if (outputs.takesTimedScreenshots()) {
        machine.setCallStartObserver(
            [&](std::uint64_t nowUnits) { return outputs.atCallStart(nowUnits, machine.pixels()); });
    }

    console::Console console(machine, build.variant, build.moduleName);
    std::optional<TracingConsole> traced;
    if (outputs.tracing()) traced.emplace(console, trace, [&] { return machine.nowUnits(); });
    console::ConsoleServices& services = traced ? static_cast<console::ConsoleServices&>(*traced) : console;

    int exitStatus = 0;
    bool reachedTimeLimit = false;
    try {
        exitStatus = console::runToExitStatus([&] { program::runWormProgram(services, build.edition); });
    } catch (const platform::virt::VirtualTimeLimitReached&) {
        reachedTimeLimit = true;
    } catch (const KeyScriptRefused& refused) {
        std::cerr << "wormsim: " << escapeUnprintable(refused.error) << '\n';
        return refused.status;  // the outputs' temporary files go with them
    }
    if (traced) {
        traced->flush();
        if (reachedTimeLimit)
            trace << machine.nowUnits() << " until\n";
        else
            trace << machine.nowUnits() << " exit " << exitStatus << '\n';
    }

    if (!outputs.finish(machine.nowUnits(), machine.pixels())) {
        for (const auto& error : outputs.errors()) std::cerr << "wormsim: " << escapeUnprintable(error) << '\n';
        return 1;
    }
    return exitStatus;
}

}  // namespace recorder
