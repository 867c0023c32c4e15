// Linked into every test program of the network layer and those above it: each test gets a
// network state of its own (freshnetstate.h).
#include "common/freshnetstate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CNetState> pstateOfTest;

// Builds the state before each test and destroys it after the test's fixture is gone.
class CFreshNetStateListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { StartFreshNetState(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        InstallNetState(nullptr);
        pstateOfTest.reset();
    }
};

const bool fListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshNetStateListener);
    return true;
}();

} // namespace

void StartFreshNetState()
{
    InstallNetState(nullptr);
    pstateOfTest = std::make_unique<CNetState>();
    InstallNetState(pstateOfTest.get());
}
