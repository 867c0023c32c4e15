// The main of every test program of the network layer and above: the absent UPnP gateway is
// installed before any test runs (no test ever searches the LAN for one), and each test starts with
// the network's options at their defaults (a test that sets options reads them anew with
// SetNetOptions(ReadNetOptions())); then GoogleTest.
#include "common/absentgateway.h"
#include "net/netoptions.h"

#include <gtest/gtest.h>

namespace {

class CDefaultNetOptionsListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { SetNetOptions(CNetOptions()); }
};

} // namespace

int main(int argc, char** argv)
{
    InstallAbsentUPnPGateway();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CDefaultNetOptionsListener);
    return RUN_ALL_TESTS();
}
