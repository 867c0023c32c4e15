// Linked into every test program: each test starts as in a process of its own, with the options
// map empty, no data directory worked out yet (the first use under the test's own -datadir
// computes it), the debug log closed (the next write opens it there), the log switches, warning
// text and the clock's override at their defaults (the network time offset is the network state's,
// which a test of the network layer gets fresh: freshnetstate.h). CTest runs one test a process; a
// program run whole, or in a shuffled order, passes the same way.
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/time.h"

#include <gtest/gtest.h>

namespace {

class CFreshProcessState : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        mapArgValues.clear();
        mapArgMultiValues.clear();
        ForgetDataDirectory();
        CloseDebugLogFile();
        fDebugMode = false;
        fLogToConsole = false;
        fLogToDebugger = false;
        fLogWithTimestamps = false;
        SetWarningText("");
        SetTimeOverride(0);
    }
};

const bool fFreshStateInstalled =
    (testing::UnitTest::GetInstance()->listeners().Append(new CFreshProcessState), true);

} // namespace
