#pragma once
// SIGINT and SIGTERM stop the tool: their handler does nothing but clear the process's run flag.

#include "tools/buttons/tool_clock.h"

namespace tarnel::buttons
{

// The process-wide run flag, set at start, cleared by SIGINT or SIGTERM.
RunFlag &processRunFlag();

// Installs the handler for SIGINT and SIGTERM, without SA_RESTART so that a blocking call returns,
// then unblocks both (a signal that arrived while they were blocked is handled at once).
void installStopSignalHandlers();

} // namespace tarnel::buttons
