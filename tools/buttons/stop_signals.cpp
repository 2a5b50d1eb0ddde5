#include "tools/buttons/stop_signals.h"

#include <csignal>

namespace tarnel::buttons
{
namespace
{

RunFlag g_running{true};

extern "C" void onStopSignal(int)
{
    g_running.store(false);
}

} // namespace

RunFlag &processRunFlag()
{
    return g_running;
}

void installStopSignalHandlers()
{
    struct sigaction action {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace tarnel::buttons
