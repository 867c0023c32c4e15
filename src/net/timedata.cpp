#include "net/timedata.h"

#include "net/netstate.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <cinttypes>
#include <set>
#include <string>
#include <vector>

namespace {

// a - b, held at the ends of the 64-bit range instead of overflowing: the peer's time is whatever
// the peer chose to send.
int64_t SaturatingDifference(int64_t a, int64_t b)
{
    int64_t nResult;
    if (__builtin_sub_overflow(a, b, &nResult)) return b < 0 ? INT64_MAX : INT64_MIN;
    return nResult;
}

// |n| < nLimit for a positive limit, without taking the absolute value of the most negative number.
bool WithinMagnitude(int64_t n, int64_t nLimit)
{
    return n > -nLimit && n < nLimit;
}

} // namespace

void AddTimeSample(const CNetAddr& addr, int64_t nPeerTime)
{
    int64_t nSample = SaturatingDifference(nPeerTime, GetUnixTime());
    std::string strClockWarning;
    {
        LOCK(NetState().cs_timeSamples);
        if (!NetState().setSampledAddresses.insert(addr).second) return;

        NetState().timeSamples.input(nSample);
        WriteDebugLog("Added time data, samples %d, offset %+" PRId64 " (%+" PRId64 " minutes)\n",
                      NetState().timeSamples.size(), nSample, nSample / 60);

        if (NetState().timeSamples.size() < 5 || NetState().timeSamples.size() % 2 == 0) return;

        int64_t nMedian = NetState().timeSamples.median();
        std::vector<int64_t> vSorted = NetState().timeSamples.sorted();
        if (WithinMagnitude(nMedian, 35 * 60)) {
            NetState().nTimeOffset = nMedian;
        } else {
            NetState().nTimeOffset = 0;
            if (!NetState().fClockWarningShown) {
                // A peer whose clock is near ours, but not equal to it, says that ours is right.
                bool fNearPeer = false;
                for (int64_t nOffset : vSorted) {
                    if (nOffset != 0 && WithinMagnitude(nOffset, 5 * 60)) fNearPeer = true;
                }
                if (!fNearPeer) {
                    NetState().fClockWarningShown = true;
                    strClockWarning =
                        TranslateText("Warning: Please check that your computer's date and time are "
                                      "correct.  If your clock is wrong Solvenar will not work "
                                      "properly.");
                    SetWarningText(strClockWarning);
                    WriteDebugLog("*** %s\n", strClockWarning.c_str());
                }
            }
        }
        if (fDebugMode) {
            for (int64_t nOffset : vSorted)
                WriteDebugLog("%+" PRId64 "  ", nOffset);
            WriteDebugLog("|  ");
        }
        int64_t nOffset = NetState().nTimeOffset;
        WriteDebugLog("nTimeOffset = %+" PRId64 "  (%+" PRId64 " minutes)\n", nOffset, nOffset / 60);
    }
    // The handlers of the interface run on this thread; they get no lock of ours.
    if (!strClockWarning.empty()) coreUISignals.ShowMessageBox(strClockWarning + " ", "Solvenar", 0x104);
}
