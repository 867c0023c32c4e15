// The port-mapping thread over a fake gateway: UPnP discovery multicasts on the LAN and never runs
// in a test.
#include "net/portmapping.h"

#include "common/absentgateway.h"
#include "common/logcapture.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/runningthreads.h"
#include "util/args.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

// What the fake gateway was asked, shared with the test after the session is gone.
struct CGatewayRecord
{
    // The mapping thread adds entries while the test thread may be reading them, so each access to
    // vCalls goes through this lock.
    std::mutex mutex;
    std::vector<std::string> vCalls;
    void Add(const std::string& str)
    {
        std::lock_guard<std::mutex> lock(mutex);
        vCalls.push_back(str);
    }
    // Hands back a copy taken under the lock, so a test can walk through the entries while the
    // mapping thread goes on adding more.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return vCalls;
    }
};

// Answers each gateway call with a result fixed at construction and, except for DescribeError,
// writes one text line to the record, so that a test can check both the order and the arguments of
// the calls.
class CFakeGateway : public CUPnPGateway
{
public:
    CFakeGateway(std::shared_ptr<CGatewayRecord> precordIn, int nFindResultIn, std::string strExternalIn,
                 int nExternalResultIn = 0, int nMapResultIn = 0)
        : precord(std::move(precordIn)), nFindResult(nFindResultIn), strExternal(std::move(strExternalIn)),
          nExternalResult(nExternalResultIn), nMapResult(nMapResultIn)
    {
    }
    // The destructor writes too, which is why the record is held by shared_ptr: it has to outlive
    // the gateway for this last entry to be read.
    ~CFakeGateway() override { precord->Add("release"); }

    int FindGateway(int nDelayMillis, std::string& strLanAddr) override
    {
        precord->Add("find " + std::to_string(nDelayMillis));
        // Filled in whatever nFindResult says. The same address has to come back as the internal
        // client in the "add" entry.
        strLanAddr = "192.168.1.20";
        return nFindResult;
    }
    int GetExternalIPAddress(std::string& strExternalAddr) override
    {
        precord->Add("external");
        // Also filled in when the result is an error, so the 501 case shows that an address
        // delivered with an error code is not used.
        strExternalAddr = strExternal;
        return nExternalResult;
    }
    int AddPortMapping(const std::string& strExternalPort, const std::string& strInternalPort,
                       const std::string& strInternalClient, const std::string& strDescription,
                       const std::string& strProtocol, const std::string& strLeaseDuration) override
    {
        precord->Add("add " + strExternalPort + " " + strInternalPort + " " + strInternalClient + " [" +
                     strDescription + "] " + strProtocol + " " + strLeaseDuration);
        return nMapResult;
    }
    int DeletePortMapping(const std::string& strExternalPort, const std::string& strProtocol) override
    {
        precord->Add("delete " + strExternalPort + " " + strProtocol);
        return 0;
    }
    std::string DescribeError(int nCode) override { return "error " + std::to_string(nCode); }

private:
    std::shared_ptr<CGatewayRecord> precord;
    int nFindResult;
    std::string strExternal;
    int nExternalResult;
    int nMapResult;
};

class PortMappingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NetState().fDiscoverLocal = true;
        NetState().fPortMappingEnabled = true;
        // Has to be set before ReadNetOptions, so that the listen port in force is the 33112 the
        // expected calls name.
        mapArgValues["-port"] = "33112";
        SetNetOptions(ReadNetOptions());
    }
    void TearDown() override
    {
        NetState().fPortMappingEnabled = false;
        // Replaces any factory a test installed. Those lambdas capture the fixture, which is gone
        // once the test has ended.
        InstallAbsentUPnPGateway();
        mapArgValues.erase("-port");
        SetNetOptions(ReadNetOptions());
    }

    // Runs the mapping on its own thread with short rounds, until the switch goes off.
    std::string RunUntilSwitchedOff(CFakeGateway& gateway, int nRounds)
    {
        // The gateway is passed to the thread by reference, so the join has to come before the
        // return. With rounds of 1 ms, nRounds serves as the sleeping time in milliseconds and
        // only roughly as the number of rounds.
        return CaptureDebugLog([&] {
            std::thread thread([&] { RunMapPort(gateway, 1); });
            std::this_thread::sleep_for(std::chrono::milliseconds(nRounds));
            // Must come before the join: the thread runs until it sees the switch off, so joining
            // first would wait forever.
            NetState().fPortMappingEnabled = false;
            thread.join();
        });
    }

    std::shared_ptr<CGatewayRecord> precord = std::make_shared<CGatewayRecord>();
};

} // namespace

TEST_F(PortMappingTest, MapsTheListenPortAddsTheExternalAddressAndRemovesTheMappingWhenSwitchedOff)
{
    CFakeGateway gateway(precord, 1, "203.0.114.9");
    std::string strLog = RunUntilSwitchedOff(gateway, 50);
    const std::vector<std::string> vCalls = precord->Calls();
    // An ASSERT, because the indexing below needs the entries: find, external, add and delete make
    // four.
    ASSERT_GE(vCalls.size(), 4u);
    EXPECT_EQ(vCalls[0], "find 2000");
    EXPECT_EQ(vCalls[1], "external");
    EXPECT_EQ(vCalls[2], "add 33112 33112 192.168.1.20 [Solvenar v0.7.1.0-unk-beta] TCP 0");
    // The gateway is still alive when the calls are copied, so no "release" follows and the delete
    // is the last entry.
    EXPECT_EQ(vCalls.back(), "delete 33112 TCP");
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("203.0.114.9", false)), LOCAL_SCORE_UPNP);
    EXPECT_THAT(strLog, HasSubstr("UPnP: ExternalIPAddress = 203.0.114.9\n"));
    EXPECT_THAT(strLog, HasSubstr("UPnP Port Mapping successful.\n"));
    EXPECT_THAT(strLog, HasSubstr("UPNP_DeletePortMapping() returned : 0\n"));
}

TEST_F(PortMappingTest, RenewsTheMappingEvery600Rounds)
{
    CFakeGateway gateway(precord, 1, "203.0.114.9");
    // Counts by the "add " prefix, so the ports and the description do not matter. It is called
    // while the thread is running and relies on the copy that Calls() returns.
    auto CountAdds = [this]() {
        size_t nAdds = 0;
        for (const std::string& str : precord->Calls())
            if (str.compare(0, 4, "add ") == 0) nAdds++;
        return nAdds;
    };
    CaptureDebugLog([&] {
        // The polling below stops as soon as a second "add" shows up. Its upper bound is 3000
        // sleeps of 10 ms, which is 30 seconds.
        std::thread thread([&] { RunMapPort(gateway, 1); });
        // A hang guard, not a speed goal: 600 rounds of 1 ms take well under a second.
        for (int i = 0; i < 3000 && CountAdds() < 2; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        NetState().fPortMappingEnabled = false;
        thread.join();
    });
    EXPECT_GE(CountAdds(), 2u) << "the first mapping and one renewal";
}

TEST_F(PortMappingTest, GatewayAnswersThatGiveNoAddress)
{
    struct Case
    {
        int nExternalResult;
        std::string strExternal;
        const char* pszLine;
    } cases[] = {
        {501, "203.0.114.9", "UPnP: GetExternalIPAddress() returned 501\n"},
        {0, "", "UPnP: GetExternalIPAddress failed.\n"},
    };
    for (const Case& c : cases) {
        // The previous case ended by turning the switch off, so it has to be turned on again for
        // each case.
        NetState().fPortMappingEnabled = true;
        // The mapping is made to fail as well, with 718, which shows that it is still attempted
        // after the address query gave nothing.
        CFakeGateway gateway(precord, 1, c.strExternal, c.nExternalResult, 718);
        std::string strLog = RunUntilSwitchedOff(gateway, 20);
        EXPECT_THAT(strLog, HasSubstr(c.pszLine));
        EXPECT_THAT(
            strLog,
            HasSubstr("AddPortMapping(33112, 33112, 192.168.1.20) failed with code 718 (error 718)\n"));
        EXPECT_EQ(GetLocalAddressScore(CNetAddr("203.0.114.9", false)), -1);
    }
}

TEST_F(PortMappingTest, WithoutAValidGatewayNothingIsMappedAndTheThreadIdles)
{
    for (int nFind : {0, 2, 3}) {
        NetState().fPortMappingEnabled = true;
        // A fresh record for each result. The gateway of the previous round wrote its "release"
        // into the old one, which would spoil the exact comparison below.
        precord = std::make_shared<CGatewayRecord>();
        CFakeGateway gateway(precord, nFind, "203.0.114.9");
        std::string strLog = RunUntilSwitchedOff(gateway, 20);
        EXPECT_THAT(strLog, HasSubstr("No valid UPnP IGDs found\n"));
        // Exactly one entry: no external address query, no mapping, and no delete at the end
        // because nothing was mapped.
        EXPECT_EQ(precord->Calls(), std::vector<std::string>{"find 2000"}) << nFind;
    }
}

TEST_F(PortMappingTest, WithDiscoveryOffTheExternalAddressIsNotAsked)
{
    NetState().fDiscoverLocal = false;
    CFakeGateway gateway(precord, 1, "203.0.114.9");
    RunUntilSwitchedOff(gateway, 20);
    for (const std::string& str : precord->Calls())
        EXPECT_NE(str, "external");
}

TEST_F(PortMappingTest, StartPortMappingStartsOneThreadOnlyAndItEndsAtShutdown)
{
    SetUPnPGatewayFactory([this]() { return std::make_unique<CFakeGateway>(precord, 1, "203.0.114.9"); });
    NetState().fPortMappingEnabled = true;
    // Taken as a baseline, so the check below counts just the threads these two calls add.
    const int nLiveBefore = GetLiveNodeThreadCount();
    CaptureDebugLog([&] {
        StartPortMapping();
        StartPortMapping();
        // Read right after the calls, so the thread must already be counted when StartPortMapping
        // returns. That count is what shows the second call started no other thread.
        EXPECT_EQ(vnRunningThreads[THREAD_UPNP], 1);
        EXPECT_EQ(GetLiveNodeThreadCount(), nLiveBefore + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set before the wake-up, so that a woken sleeper finds the flag. The other way round it
        // could go back to sleep and use up the 5 second deadline.
        fShuttingDown = true;
        WakeNodeSleepers();
        EXPECT_TRUE(WaitForNodeThreads(GetUnixTimeMillis() + 5000));
    });
    // The flag is global and would tell the threads of later tests to stop at once.
    fShuttingDown = false;
    EXPECT_EQ(vnRunningThreads[THREAD_UPNP], 0);
    size_t nFinds = 0;
    for (const std::string& str : precord->Calls())
        if (str.compare(0, 5, "find ") == 0) nFinds++;
    // One search means one session, although StartPortMapping was called twice.
    EXPECT_EQ(nFinds, 1u);
    // The thread owns the gateway the factory made, and has destroyed it by the time it is no
    // longer counted.
    EXPECT_EQ(precord->Calls().back(), "release");
}

TEST_F(PortMappingTest, StartPortMappingDoesNothingWhenSwitchedOff)
{
    // A working factory is installed on purpose: even a gateway that was made and dropped unused
    // would leave a "release" in the record.
    SetUPnPGatewayFactory([this]() { return std::make_unique<CFakeGateway>(precord, 1, "203.0.114.9"); });
    NetState().fPortMappingEnabled = false;
    StartPortMapping();
    EXPECT_EQ(vnRunningThreads[THREAD_UPNP], 0);
    EXPECT_TRUE(precord->Calls().empty());
}
