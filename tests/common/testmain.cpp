// The main of every test program of the network layer and above: the absent UPnP gateway is
// installed before any test runs (no test ever searches the LAN for one), then GoogleTest.
#include "common/absentgateway.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    InstallAbsentUPnPGateway();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
