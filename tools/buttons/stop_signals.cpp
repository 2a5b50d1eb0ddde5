#include "tools/buttons/stop_signals.h"

#include <csignal>
#include <pthread.h>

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
    // The viewer starts the tool with both signals blocked, so that a stop sent during start-up
    // waits for these handlers instead of killing the tool; a signal held meanwhile arrives now.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
}

} // namespace tarnel::buttons
