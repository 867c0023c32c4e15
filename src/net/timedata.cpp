#include "net/timedata.h"

#include "util/log.h"
#include "util/runningmedian.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <cinttypes>
#include <set>
#include <string>
#include <vector>

namespace {

// Guards the samples, the addresses they came from and the warning flag: every peer's message
// thread adds samples.
CRecursiveMutex cs_timeSamples;
// The samples, starting with 0 for this node's own clock.
CRunningMedian<int64_t> timeSamples GUARDED_BY(cs_timeSamples)(200, 0);
std::set<CNetAddr> setSampledAddresses GUARDED_BY(cs_timeSamples);
bool fClockWarningShown GUARDED_BY(cs_timeSamples) = false;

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

void ResetTimeSamples()
{
    LOCK(cs_timeSamples);
    timeSamples = CRunningMedian<int64_t>(200, 0);
    setSampledAddresses.clear();
    fClockWarningShown = false;
}

void AddTimeSample(const CNetAddr& addr, int64_t nPeerTime)
{
    int64_t nSample = SaturatingDifference(nPeerTime, GetUnixTime());
    std::string strClockWarning;
    {
        LOCK(cs_timeSamples);
        if (!setSampledAddresses.insert(addr).second) return;

        timeSamples.input(nSample);
        WriteDebugLog("Added time data, samples %d, offset %+" PRId64 " (%+" PRId64 " minutes)\n",
                      timeSamples.size(), nSample, nSample / 60);

        if (timeSamples.size() < 5 || timeSamples.size() % 2 == 0) return;

        int64_t nMedian = timeSamples.median();
        std::vector<int64_t> vSorted = timeSamples.sorted();
        if (WithinMagnitude(nMedian, 35 * 60)) {
            nNetworkTimeOffset = nMedian;
        } else {
            nNetworkTimeOffset = 0;
            if (!fClockWarningShown) {
                // A peer whose clock is near ours, but not equal to it, says that ours is right.
                bool fNearPeer = false;
                for (int64_t nOffset : vSorted) {
                    if (nOffset != 0 && WithinMagnitude(nOffset, 5 * 60)) fNearPeer = true;
                }
                if (!fNearPeer) {
                    fClockWarningShown = true;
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
        int64_t nOffset = nNetworkTimeOffset;
        WriteDebugLog("nTimeOffset = %+" PRId64 "  (%+" PRId64 " minutes)\n", nOffset, nOffset / 60);
    }
    // The handlers of the interface run on this thread; they get no lock of ours.
    if (!strClockWarning.empty()) coreUISignals.ShowMessageBox(strClockWarning + " ", "Solvenar", 0x104);
}
