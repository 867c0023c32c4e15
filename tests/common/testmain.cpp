// The main of every test program of the network layer and above: the absent UPnP gateway is
// installed before any test runs (no test ever searches the LAN for one); then GoogleTest. Each
// test starts with the network's options at their defaults, since it gets a fresh network state
// (common/freshnetstate.cpp); a test that sets options reads them anew with
// SetNetOptions(ReadNetOptions()).
#include "common/absentgateway.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    InstallAbsentUPnPGateway();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
