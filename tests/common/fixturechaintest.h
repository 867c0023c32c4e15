#ifndef SOLVENAR_TESTS_COMMON_FIXTURECHAINTEST_H
#define SOLVENAR_TESTS_COMMON_FIXTURECHAINTEST_H

// Tests on the fixture chains of the test network in an empty data directory: the fixture blocks
// and keys are loaded, and every test starts from the chain state of a process that has not
// started yet and leaves the main network's state behind.

#include "common/blockfixtures.h"
#include "common/freshchainstate.h"
#include "common/dbtestenv.h"

#include "chain/blockindexrecord.h"
#include "chain/chainparams.h"
#include "chain/txdb.h"
#include "util/network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

class FixtureChainTest : public dbtest::DbEnvTest, protected CFixtureChain
{
protected:
    void SetUp() override
    {
        DbEnvTest::SetUp();
        fTestNetwork = true;
        StartFreshChainState();
        static_cast<CFixtureChain&>(*this) = LoadFixtureChain();
    }

    void TearDown() override
    {
        StartFreshChainState();
        DbEnvTest::TearDown();
        // Back to the main network, as a process starts.
        fTestNetwork = false;
        std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, sizeof(pchMessageMagic));
    }

    // Every record of the block-index database, raw.
    static std::vector<std::pair<std::string, std::string>> DumpIndexDatabase()
    {
        CTxDB txdb("r");
        return dbtest::DumpRecords(txdb);
    }

    // The stored index record of the block; false when there is none.
    static bool ReadBlockRecord(const uint256& hash, CBlockIndexRecord& record)
    {
        CTxDB txdb("r");
        return txdb.Read(std::make_pair(std::string("blockindex"), hash), record);
    }

    // The stored index record of the block; a default record when there is none.
    static CBlockIndexRecord ReadBlockRecord(const uint256& hash)
    {
        CBlockIndexRecord record;
        ReadBlockRecord(hash, record);
        return record;
    }
};

#endif // SOLVENAR_TESTS_COMMON_FIXTURECHAINTEST_H
