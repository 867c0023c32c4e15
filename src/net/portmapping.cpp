/*
 * Keeps a TCP mapping of the listening port on the LAN's gateway for as long as KeepMapping()
 * holds. StartPortMapping claims the THREAD_UPNP counter and starts ThreadMapPort, which obtains a
 * gateway session and passes it to RunMapPort. The counter doubles as the lock against a second
 * thread, so it has to come down again when the thread ends or fails to start.
 */
#include "net/portmapping.h"

#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/threadname.h"
#include "util/version.h"

#include <exception>


namespace {

void MapPort(CUPnPGateway& gateway, const std::string& strPort, const std::string& strLanAddr)
{
    const int nResult =
        gateway.AddPortMapping(strPort, strPort, strLanAddr, GetPortMappingDescription(), "TCP", "0");
    // A failure is only logged; RunMapPort carries on and tries again at its next renewal.
    if (nResult != 0) {
        WriteDebugLog("AddPortMapping(%s, %s, %s) failed with code %d (%s)\n", strPort.c_str(),
                      strPort.c_str(), strLanAddr.c_str(), nResult, gateway.DescribeError(nResult).c_str());
    } else {
        WriteDebugLog("UPnP Port Mapping successful.\n");
    }
}

bool KeepMapping()
{
    return !fShuttingDown && NetState().fPortMappingEnabled;
}

} // namespace

std::string GetPortMappingDescription()
{
    return "Solvenar " + GetBuildVersionString();
}

void RunMapPort(CUPnPGateway& gateway, int nRoundMillis)
{
    WriteDebugLog("ThreadMapPort started\n");
    const std::string strPort = std::to_string(GetListenPortNumber());

    std::string strLanAddr;
    const int nResult = gateway.FindGateway(2000, strLanAddr);
    if (nResult != 1) {
        WriteDebugLog("No valid UPnP IGDs found\n");
        // Idling keeps the counter raised, so further StartPortMapping calls do not repeat the
        // search while the switch stays on.
        while (KeepMapping())
            SleepUnlessShuttingDown(nRoundMillis);
        return;
    }

    if (NetState().fDiscoverLocal) {
        std::string strExternalAddr;
        const int nExternal = gateway.GetExternalIPAddress(strExternalAddr);
        if (nExternal != 0) {
            WriteDebugLog("UPnP: GetExternalIPAddress() returned %d\n", nExternal);
        } else if (!strExternalAddr.empty()) {
            WriteDebugLog("UPnP: ExternalIPAddress = %s\n", strExternalAddr.c_str());
            // The gateway's answer is read as an address text, never resolved.
            AddLocal(CNetAddr(strExternalAddr, false), LOCAL_SCORE_UPNP);
        } else {
            WriteDebugLog("UPnP: GetExternalIPAddress failed.\n");
        }
    }

    MapPort(gateway, strPort, strLanAddr);
    // Counting starts at 1 because the port has just been mapped. At 2000 ms a round, the first
    // renewal comes after 599 sleeps, about 20 minutes.
    for (int nRound = 1; KeepMapping(); nRound++) {
        if (nRound % 600 == 0) MapPort(gateway, strPort, strLanAddr);
        SleepUnlessShuttingDown(nRoundMillis);
    }

    const int nDeleted = gateway.DeletePortMapping(strPort, "TCP");
    WriteDebugLog("UPNP_DeletePortMapping() returned : %d\n", nDeleted);
}

void ThreadMapPort(void*)
{
    SetThreadName("talvern-UPnP");
    // StartPortMapping has raised the counter for this thread already.
    try {
        std::unique_ptr<CUPnPGateway> pgateway = MakeUPnPGateway();
        RunMapPort(*pgateway);
        vnRunningThreads[THREAD_UPNP]--;
        WriteDebugLog("ThreadMapPort exited\n");
    } catch (const std::exception& e) {
        // Lowered before the rethrow, which does not come back here; a counter left at 1 would
        // block every later start.
        vnRunningThreads[THREAD_UPNP]--;
        ReportExceptionAndRethrow(&e, "ThreadMapPort()");
    } catch (...) {
        vnRunningThreads[THREAD_UPNP]--;
        ReportExceptionAndRethrow(nullptr, "ThreadMapPort()");
    }
}

void StartPortMapping()
{
    if (!NetState().fPortMappingEnabled) return;
    int nExpected = 0;
    // Test and claim are one atomic step from 0 to 1, so of two simultaneous callers one gets the
    // thread and the other returns.
    if (!vnRunningThreads[THREAD_UPNP].compare_exchange_strong(nExpected, 1)) return;
    if (!StartNodeThread(ThreadMapPort)) {
        // No thread exists to give the claim back, so it is undone here.
        vnRunningThreads[THREAD_UPNP]--;
        WriteDebugLog("Error: ThreadMapPort(ThreadMapPort) failed\n");
    }
}
