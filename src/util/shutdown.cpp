/*
 * Defines the two shutdown flags; the request function sets neither itself.
 */
#include "util/shutdown.h"

#include "util/uisignals.h"

std::atomic<bool> fShuttingDown{false};
std::atomic<bool> fShutdownRequested{false};

void RequestShutdown()
{
    coreUISignals.RequestQuit();
}
