#include "common/chainread.h"
#include "common/nodetestenv.h"

#include "chain/blockimport.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/pow.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace nodetest;

namespace {

using BlockImportTest = NodeTest;

// Importing the fixture chain file as it is validates and connects every block; the genesis
// record, already known, is skipped.
TEST_F(BlockImportTest, FixtureChainFileImportsWhole)
{
    ASSERT_TRUE(StartNode());
    FILE* file = fopen(FixturePath("testnet-chain.dat").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(LoadExternalBlockFile(file));
    EXPECT_NE(LogSinceStart().find("Loaded 90 blocks from external file\n"), std::string::npos);

    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
    for (const CFixtureBlock& b : vMain) {
        const CBlockIndexEntry* pindex = Entry(b);
        ASSERT_NE(pindex, nullptr);
        EXPECT_EQ(pindex->nHeight, b.line.GetInt("height"));
        for (const CTransaction& tx : b.block.vtx) {
            // The genesis coinbase is never connected.
            EXPECT_EQ(HasTxRecord(tx), pindex->nHeight > 0) << pindex->nHeight;
        }
    }
    ExpectLinksStoredAndConsistent();
}

// The same blocks in shuffled order come out as the same chain, through the orphan blocks.
TEST_F(BlockImportTest, ShuffledBlocksComeOutTheSameChain)
{
    std::vector<CBlock> vBlocks = Blocks(vMain, 1, vMain.size());
    std::mt19937 rng(20131229);
    std::shuffle(vBlocks.begin(), vBlocks.end(), rng);
    ASSERT_NE(vBlocks.front().GetHash(), vMain[1].block.GetHash());

    ASSERT_TRUE(StartNode());
    EXPECT_TRUE(ImportBlocks(vBlocks));
    EXPECT_NE(LogSinceStart().find("ProcessBlock: ORPHAN BLOCK"), std::string::npos);
    EXPECT_NE(LogSinceStart().find("Loaded 90 blocks from external file\n"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 0u);

    std::vector<uint256> vExpected;
    for (const CFixtureBlock& b : vMain)
        vExpected.push_back(b.block.GetHash());
    EXPECT_EQ(BestChainByLinks(), vExpected);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().mapBlockIndex.size()), vMain.size());
    for (const CFixtureBlock& b : vMain) {
        ASSERT_NE(Entry(b), nullptr);
        EXPECT_EQ(Entry(b)->nHeight, b.line.GetInt("height"));
    }
    ExpectLinksStoredAndConsistent();
}

// Junk between the records, broken records and a record of a block already known are skipped; the
// search for the next magic goes on after each.
TEST_F(BlockImportTest, JunkAndBrokenRecordsAreSkipped)
{
    ASSERT_TRUE(StartNode());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    auto Junk = [&](size_t n) {
        std::vector<unsigned char> vch;
        while (vch.size() < n) {
            unsigned char ch = static_cast<unsigned char>(byte(rng));
            if (ch != pchMessageMagic[0]) vch.push_back(ch);
        }
        return vch;
    };
    auto Magic = [&](std::vector<unsigned char> vchAfter) {
        std::vector<unsigned char> vch(pchMessageMagic, pchMessageMagic + 4);
        vch.insert(vch.end(), vchAfter.begin(), vchAfter.end());
        return vch;
    };
    const std::vector<std::vector<unsigned char>> vSeparators = {
        {},
        Junk(1),
        Junk(700),
        // The magic's first bytes without the rest.
        {pchMessageMagic[0], pchMessageMagic[1], pchMessageMagic[2], 0x00, pchMessageMagic[0]},
        // A record of size 0 and one whose size is above the largest block.
        Magic({0, 0, 0, 0}),
        Magic({0x41, 0x42, 0x0f, 0x00}),
        // A record of the genesis block, which the node has already.
        BlockRecord(vMain[0].block, pchMessageMagic),
        Junk(70000),
    };

    std::vector<unsigned char> vch = Junk(3);
    for (int h = 1; h <= 90; h++) {
        std::vector<unsigned char> vchRecord = BlockRecord(vMain[h].block, pchMessageMagic);
        vch.insert(vch.end(), vchRecord.begin(), vchRecord.end());
        const std::vector<unsigned char>& vchSeparator = vSeparators[h % vSeparators.size()];
        vch.insert(vch.end(), vchSeparator.begin(), vchSeparator.end());
    }
    EXPECT_TRUE(ImportBytes(vch));
    EXPECT_NE(LogSinceStart().find("Loaded 90 blocks from external file\n"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    ExpectLinksStoredAndConsistent();
}

TEST_F(BlockImportTest, FileOfEightBytesOrFewerLoadsNothing)
{
    ASSERT_TRUE(StartNode());
    const std::vector<unsigned char> vchRecord = BlockRecord(vMain[1].block, pchMessageMagic);
    for (size_t nSize : {0, 1, 4, 8}) {
        SCOPED_TRACE(nSize);
        std::vector<unsigned char> vch(vchRecord.begin(), vchRecord.begin() + nSize);
        EXPECT_FALSE(ImportBytes(vch));
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 0);
    }
    EXPECT_EQ(CountOccurrences(LogSinceStart(), "Loaded 0 blocks from external file\n"), 4u);
}

// A last record cut short is logged as a read error; the blocks before it stay.
TEST_F(BlockImportTest, TruncatedRecordEndsTheImport)
{
    ASSERT_TRUE(StartNode());
    std::vector<unsigned char> vch;
    for (int h = 1; h <= 3; h++) {
        std::vector<unsigned char> vchRecord = BlockRecord(vMain[h].block, pchMessageMagic);
        if (h == 3) vchRecord.resize(vchRecord.size() - 10);
        vch.insert(vch.end(), vchRecord.begin(), vchRecord.end());
    }
    EXPECT_TRUE(ImportBytes(vch));
    EXPECT_NE(LogSinceStart().find(
                  "bool LoadExternalBlockFile(FILE*)() : Deserialize or I/O error caught during load\n"),
              std::string::npos);
    EXPECT_NE(LogSinceStart().find("Loaded 2 blocks from external file\n"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 2);
}

// A record that does not decode is skipped like a refused one: the records after it still load.
// One claims a transaction count above the largest size, one is cut short by the record after it.
TEST_F(BlockImportTest, BrokenRecordsAreSkippedAndTheImportGoesOn)
{
    ASSERT_TRUE(StartNode());
    auto Record = [&](int nHeight) { return BlockRecord(vMain[nHeight].block, pchMessageMagic); };

    std::vector<unsigned char> vchCountTooLarge(pchMessageMagic, pchMessageMagic + 4);
    const std::vector<unsigned char> vchRecord3 = Record(3);
    const std::vector<unsigned char> vchHeader(vchRecord3.begin() + 8, vchRecord3.begin() + 8 + 80);
    const uint32_t nSize = 85;
    vchCountTooLarge.insert(vchCountTooLarge.end(), reinterpret_cast<const unsigned char*>(&nSize),
                            reinterpret_cast<const unsigned char*>(&nSize) + 4);
    vchCountTooLarge.insert(vchCountTooLarge.end(), vchHeader.begin(), vchHeader.end());
    vchCountTooLarge.insert(vchCountTooLarge.end(), {0xfe, 0xff, 0xff, 0xff, 0xff});

    std::vector<unsigned char> vchCutShort = Record(4);
    vchCutShort.resize(vchCutShort.size() - 10);

    std::vector<unsigned char> vch;
    for (const std::vector<unsigned char>& vchPart :
         {Record(1), Record(2), vchCountTooLarge, Record(3), vchCutShort, Record(4), Record(5)})
        vch.insert(vch.end(), vchPart.begin(), vchPart.end());
    EXPECT_TRUE(ImportBytes(vch));
    EXPECT_NE(LogSinceStart().find(
                  "bool LoadExternalBlockFile(FILE*)() : Deserialize or I/O error caught during load\n"),
              std::string::npos);
    EXPECT_NE(LogSinceStart().find("Loaded 5 blocks from external file\n"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 5);
    ExpectLinksStoredAndConsistent();
}

// The blocks are read ahead and their proofs of work hashed in batches, yet each is checked and
// logged in its turn: a block whose proof of work fails, amid the batch and again right after it,
// is refused with its message between its neighbours' lines, and every block after it loads.
TEST_F(BlockImportTest, BlocksReadAheadAreStillCheckedInTheirTurn)
{
    ASSERT_TRUE(StartNode());
    const auto BadCopy = [&](int nHeight) {
        CBlock block = vMain[nHeight].block;
        do
            block.nNonce++;
        while (CheckProofOfWork(block.GetPoWHash(), block.nBits));
        return block;
    };
    const CBlock bad3 = BadCopy(3), bad8 = BadCopy(8);
    std::vector<CBlock> vBlocks;
    for (int h = 1; h <= 12; h++) {
        if (h == 3) vBlocks.push_back(bad3);
        if (h == 8) vBlocks.push_back(bad8);
        vBlocks.push_back(vMain[h].block);
    }
    std::vector<unsigned char> vch;
    for (const CBlock& block : vBlocks) {
        const std::vector<unsigned char> vchRecord = BlockRecord(block, pchMessageMagic);
        vch.insert(vch.end(), vchRecord.begin(), vchRecord.end());
    }
    EXPECT_TRUE(ImportBytes(vch));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 12);
    const std::string strLog = LogSinceStart();
    EXPECT_EQ(CountOccurrences(strLog, "ERROR: CheckBlock() : proof of work failed\n"), 2u);
    EXPECT_NE(strLog.find("Loaded 12 blocks from external file\n"), std::string::npos);
    // Each refusal comes after the line of the height before it and before the line of its own height.
    for (int h : {3, 8}) {
        const size_t nBefore = strLog.find("height=" + std::to_string(h - 1) + "  ");
        const size_t nRefused = strLog.find("ERROR: CheckBlock() : proof of work failed\n", nBefore);
        const size_t nAfter = strLog.find("height=" + std::to_string(h) + "  ");
        ASSERT_NE(nBefore, std::string::npos);
        ASSERT_NE(nAfter, std::string::npos);
        EXPECT_LT(nBefore, nRefused) << h;
        EXPECT_LT(nRefused, nAfter) << h;
    }
    ExpectLinksStoredAndConsistent();
}

// A file whose blocks are partly known already (imported before) loads the others, in order, as a
// file of only those would: the known blocks are turned away wherever the read-ahead meets them, and
// a file of known blocks alone loads nothing.
TEST_F(BlockImportTest, KnownBlocksAmongTheReadAheadAreSkipped)
{
    ASSERT_TRUE(StartNode());
    EXPECT_TRUE(ImportBlocks(Blocks(vMain, 1, 7)));
    const std::vector<CBlock> vFile = Blocks(vMain, 0, 31);
    EXPECT_TRUE(ImportBlocks(vFile));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 30);
    EXPECT_FALSE(ImportBlocks(vFile));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 30);
    const std::string strLog = LogSinceStart();
    const size_t nSix = strLog.find("Loaded 6 blocks from external file\n");
    const size_t nRest = strLog.find("Loaded 24 blocks from external file\n", nSix);
    ASSERT_NE(nSix, std::string::npos);
    ASSERT_NE(nRest, std::string::npos);
    EXPECT_NE(strLog.find("Loaded 0 blocks from external file\n", nRest), std::string::npos);
    ExpectLinksStoredAndConsistent();
}

TEST_F(BlockImportTest, ShutdownRequestStopsTheImport)
{
    ASSERT_TRUE(StartNode());
    fShutdownRequested = true;
    EXPECT_FALSE(ImportBlocks(Blocks(vMain, 1, 10)));
    fShutdownRequested = false;
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 0);
}

//
// The magic search
//

class MagicSearchTest : public ::testing::Test
{
protected:
    fs::path path;

    void SetUp() override
    {
        std::memcpy(pchMessageMagic, TEST_MESSAGE_MAGIC, 4);
        std::string strTemplate = (fs::temp_directory_path() / "solvenar-import-XXXXXX").string();
        std::vector<char> vch(strTemplate.begin(), strTemplate.end());
        vch.push_back('\0');
        ASSERT_NE(mkdtemp(vch.data()), nullptr);
        path = fs::path(vch.data()) / "search.dat";
    }

    void TearDown() override
    {
        boost::system::error_code ec;
        fs::remove_all(path.parent_path(), ec);
        std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);
    }

    // Searches a fresh handle on the file from nStart.
    bool Search(uint64_t nStart, uint64_t& nPosRet)
    {
        FILE* file = fopen(path.string().c_str(), "rb");
        if (!file) throw std::runtime_error("cannot open the search file");
        nPosRet = nStart;
        bool fFound = SeekNextBlockMagic(file, nPosRet);
        fclose(file);
        return fFound;
    }
};

TEST_F(MagicSearchTest, FindsTheMagicWhereverItLies)
{
    const std::vector<unsigned char> vchMagic(pchMessageMagic, pchMessageMagic + 4);
    const struct
    {
        size_t nOffset;
        size_t nFileSize;
    } cases[] = {
        {0, 100},
        {17, 100},
        // Across the end of the first 64 KiB window.
        {65533, 70000},
        {65534, 70000},
        {65535, 70000},
        {65536, 70000},
        // Near the end of the file, with room for the size after it.
        {200000 - 12, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nOffset);
        std::vector<unsigned char> vch(c.nFileSize, 0x00);
        // A false start just before the magic.
        if (c.nOffset >= 2 && (c.nOffset < 65000 || c.nOffset > 70000))
            vch[c.nOffset - 2] = pchMessageMagic[0];
        std::copy(vchMagic.begin(), vchMagic.end(), vch.begin() + c.nOffset);
        WriteBytes(path, vch);
        uint64_t nPos = 0;
        ASSERT_TRUE(Search(0, nPos));
        EXPECT_EQ(nPos, c.nOffset + 4);
    }
}

TEST_F(MagicSearchTest, EndOfDataWithoutMagic)
{
    for (size_t nSize : {0, 8, 9, 65536, 200000}) {
        SCOPED_TRACE(nSize);
        std::vector<unsigned char> vch(nSize, 0x00);
        // Three of the four bytes at the very end.
        if (nSize >= 3) std::copy(pchMessageMagic, pchMessageMagic + 3, vch.end() - 3);
        WriteBytes(path, vch);
        uint64_t nPos = 0;
        EXPECT_FALSE(Search(0, nPos));
    }
}

// A shutdown request ends the search after the window it is in, where the search stands; a magic
// in that window is still found.
TEST_F(MagicSearchTest, ShutdownRequestEndsTheSearchAfterOneWindow)
{
    const struct
    {
        size_t nMagicAt;
        uint64_t nExpected;
    } cases[] = {
        {100, 104},
        {65530, 65534},
        // Not in the first window: the search stops where the next window would begin.
        {70000, 65533},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMagicAt);
        std::vector<unsigned char> vch(200000, 0x00);
        std::copy(pchMessageMagic, pchMessageMagic + 4, vch.begin() + c.nMagicAt);
        WriteBytes(path, vch);
        fShutdownRequested = true;
        uint64_t nPos = 0;
        const bool fFound = Search(0, nPos);
        fShutdownRequested = false;
        EXPECT_TRUE(fFound);
        EXPECT_EQ(nPos, c.nExpected);
    }
}

// A file read through a counter of the bytes the search asks for.
class CCountingFile
{
public:
    explicit CCountingFile(std::vector<unsigned char> vchIn) : vch(std::move(vchIn)) {}

    FILE* Open()
    {
        cookie_io_functions_t functions{};
        functions.read = [](void* p, char* pch, size_t nSize) -> ssize_t {
            auto* self = static_cast<CCountingFile*>(p);
            const size_t nLeft = self->nPos < self->vch.size() ? self->vch.size() - self->nPos : 0;
            const size_t n = std::min(nSize, nLeft);
            std::memcpy(pch, self->vch.data() + self->nPos, n);
            self->nPos += n;
            self->nBytesRead += n;
            return static_cast<ssize_t>(n);
        };
        functions.seek = [](void* p, off64_t* pnOffset, int nWhence) -> int {
            auto* self = static_cast<CCountingFile*>(p);
            const off64_t nBase = nWhence == SEEK_SET   ? 0
                                  : nWhence == SEEK_CUR ? static_cast<off64_t>(self->nPos)
                                                        : static_cast<off64_t>(self->vch.size());
            if (nBase + *pnOffset < 0) return -1;
            self->nPos = static_cast<size_t>(nBase + *pnOffset);
            *pnOffset = static_cast<off64_t>(self->nPos);
            return 0;
        };
        return fopencookie(this, "rb", functions);
    }

    uint64_t nBytesRead = 0;

private:
    std::vector<unsigned char> vch;
    size_t nPos = 0;
};

// Bytes that only begin the magic are looked at once each: a file full of them is read about once,
// not once per false start.
TEST_F(MagicSearchTest, FalseStartsAreNotReadAgain)
{
    const size_t nSize = 20000;
    std::vector<unsigned char> vch(nSize, pchMessageMagic[0]);
    std::copy(pchMessageMagic, pchMessageMagic + 4, vch.end() - 8);
    CCountingFile counting(vch);
    FILE* file = counting.Open();
    ASSERT_NE(file, nullptr);
    uint64_t nPos = 0;
    EXPECT_TRUE(SeekNextBlockMagic(file, nPos));
    EXPECT_EQ(nPos, nSize - 4);
    EXPECT_LE(counting.nBytesRead, 2 * nSize);
    fclose(file);
}

// Positions past 4 GiB: the file is sparse, so only its last windows hold data.
TEST_F(MagicSearchTest, PositionsPastFourGibibytes)
{
    const uint64_t nFourGiB = uint64_t(1) << 32;
    const uint64_t nMagicAt = nFourGiB + 1000;
    {
        FILE* file = fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fseeko(file, static_cast<off_t>(nMagicAt), SEEK_SET), 0);
        ASSERT_EQ(fwrite(pchMessageMagic, 1, 4, file), 4u);
        const std::vector<unsigned char> vchTail(100, 0x00);
        ASSERT_EQ(fwrite(vchTail.data(), 1, vchTail.size(), file), vchTail.size());
        fclose(file);
    }
    uint64_t nPos = 0;
    ASSERT_TRUE(Search(nFourGiB - 70000, nPos));
    EXPECT_EQ(nPos, nMagicAt + 4);
    ASSERT_FALSE(Search(nMagicAt + 4, nPos));
}

} // namespace
