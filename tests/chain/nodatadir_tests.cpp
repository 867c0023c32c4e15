// A node whose -datadir is unusable has no data directory: its block files, databases and logs go
// nowhere, and above all not into the directory it was started from.

#include "common/chainread.h"
#include "common/commandline.h"
#include "common/tempdir.h"

#include "chain/blockfile.h"
#include "chain/genesis.h"
#include "chain/loadindex.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "db/dbenv.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;

bool IsEmptyDirectory(const std::string& strPath)
{
    return fs::directory_iterator(strPath) == fs::directory_iterator();
}

TEST(NoDataDirectoryTest, NothingLandsInTheWorkingDirectory)
{
    CTempDirectory cwd;
    CTempDirectory side;
    CScopedWorkingDirectory inCwd(cwd.Path());
    WriteWholeFile(side / "a-file", "");
    ParseArguments({"-datadir=" + (side / "a-file")});
    ASSERT_TRUE(GetDataDirectory(true).empty());

    // The database environment and every handle refuse.
    EXPECT_FALSE(bitdb.Open(GetDataDirectory(true)));
    EXPECT_FALSE(bitdb.fStarted);
    EXPECT_THROW(CTxDB("cr"), std::runtime_error);
    EXPECT_THROW(LoadBlockIndex(true), std::runtime_error);

    // No block file is named, opened or written.
    EXPECT_TRUE(GetBlockFilePath(1).empty());
    EXPECT_EQ(OpenBlockFile(1, 0, "rb"), nullptr);
    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    EXPECT_FALSE(UNDER_CS_MAIN(WriteBlockToDisk(BuildGenesisBlock(), nFile, nBlockPos, false)));

    // The free-space check has no volume to look at: the block is refused, the node not stopped.
    EXPECT_FALSE(CheckFreeDiskSpace(0));
    EXPECT_FALSE(fShuttingDown);

    WriteDebugLog("a line with nowhere to go\n");
    EXPECT_TRUE(IsEmptyDirectory(cwd.Path()));
}

} // namespace
