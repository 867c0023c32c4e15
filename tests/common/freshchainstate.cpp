// Linked into every test program of the chain layer and those above it: each test gets a chain
// state of its own (freshchainstate.h), and the options of the chain, database and script layers
// at their defaults (a test that sets options reads them anew through the layer's reader).
#include "common/freshchainstate.h"

#include "chain/chainoptions.h"
#include "chain/peerhooks.h"
#include "chain/walletregistry.h"
#include "db/dbenv.h"
#include "script/scriptoptions.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CChainState> pstateOfTest;

void ResetChainNeighbours()
{
    {
        LOCK(cs_setpwalletRegistered);
        setpwalletRegistered.clear();
    }
    SetMainWallet(nullptr);
    SetPeerHooks(nullptr);
    SetTimeOverride(0);
    fShuttingDown = false;
    fShutdownRequested = false;
}

// Builds the state before each test and destroys it after the test's fixture is gone.
class CFreshChainStateListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        SetChainOptions(CChainOptions());
        bitdb.options = CDBOptions();
        SetScriptOptions(CScriptOptions());
        StartFreshChainState();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ResetChainNeighbours();
        InstallChainState(nullptr);
        pstateOfTest.reset();
    }
};

const bool fListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshChainStateListener);
    return true;
}();

} // namespace

void StartFreshChainState()
{
    ResetChainNeighbours();
    InstallChainState(nullptr);
    pstateOfTest.reset();
    pstateOfTest = std::make_unique<CChainState>();
    InstallChainState(pstateOfTest.get());
}
