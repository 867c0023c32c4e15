/*
 * Checks the file that carries the address manager from one run to the next: network magic, the
 * serialized manager, then a double SHA-256 over both. Most tests write a manager prepared by
 * Fill, often damage the file, and read it into a second manager holding a marker address. The
 * marker shows what a failed read did, which depends on how far it got: a checksum failure changes
 * nothing, a record failure empties the manager, and a wrong magic is noticed only after the
 * contents were replaced. The fixture fixes the clock, and the last test runs the dump thread on
 * the shared manager in NetState.
 */
#include "net/peersfile.h"
#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "net/netstate.h"
#include "net/runningthreads.h"
#include "util/shutdown.h"
#include "util/time.h"

#include "common/commandline.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/testbytes.h"
#include "net/addrmantestutil.h"

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const int64_t NOW = 1700000000;

class PeersFileTest : public testing::Test
{
protected:
    CTempDirectory dir;
    // Uses dir, so it has to be declared after it: members are initialized in the order of
    // declaration.
    std::string strPath = dir / "peers.dat";

    void SetUp() override { SetTimeOverride(NOW); }
    void TearDown() override
    {
        SetTimeOverride(0);
        // The magic is a process-wide array that one test switches to the other network; putting
        // it back keeps that from reaching later tests.
        std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);
    }

    static void Fill(CAddressManager& am, uint32_t nCount = 30)
    {
        for (uint32_t i = 0; i < nCount; i++) {
            // Shifting i by 16 changes the second octet, so i = 2 gives 0x0b020001 and no address
            // repeats. The sources passed to AddAddress vary in the same way.
            CService service(IPv4Addr(0x0b000001 + (i << 16)), 33112);
            am.AddAddress(PeerAt(service, 33112, static_cast<uint32_t>(NOW - i)), IPv4Addr(0x60000001 + (i << 16)));
            // Marks 0, 3, 6 and so on as reached, 10 of the default 30, so the written record has
            // tried entries as well as new ones.
            if (i % 3 == 0) am.RecordSuccess(service, NOW - 10 * i);
        }
    }

    // Reads the file into a manager that held one other address, returning the log.
    std::string ReadInto(CAddressManager& am, bool fExpected)
    {
        return CaptureDebugLog([&] { EXPECT_EQ(CAddrman(strPath).Read(am), fExpected); });
    }

    // A count of 1 alone could be a different address, so the marker itself is looked up too.
    static bool HoldsOnlyTheMarker(const CAddressManager& am)
    {
        CPeerAddressEntry e;
        return am.GetCount() == 1 && am.GetEntry(IPv4Addr("9.9.9.9"), e);
    }

    static void AddMarker(CAddressManager& am) { am.AddAddress(PeerAt(IPv4Addr("9.9.9.9"), 1, NOW), IPv4Addr("8.8.8.8")); }

    // A file with a valid checksum around the given data.
    void WriteWithChecksum(std::vector<unsigned char> vData)
    {
        // The hash is taken before it is appended, so it covers the data alone. With the checksum
        // valid, Read gets as far as interpreting the contents.
        uint256 hash = DoubleSha256(vData.begin(), vData.end());
        vData.insert(vData.end(), hash.begin(), hash.end());
        WriteWholeFile(strPath, std::string(vData.begin(), vData.end()));
    }
};

} // namespace

TEST_F(PeersFileTest, RoundTrip)
{
    CAddressManager am(SeededRandom(1));
    Fill(am);
    std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(CAddrman(strPath).Write(am)); });
    EXPECT_EQ(strLog, "");

    std::string strFile = ReadWholeFile(strPath);
    EXPECT_EQ(HexOf(strFile.begin(), strFile.begin() + 4), "c0c0c0c0");
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    am.WriteToStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    EXPECT_EQ(strFile.size(), 4 + ss.size() + 32);
    EXPECT_EQ(strFile.substr(4, ss.size()), ss.str());
    // Everything before the last 32 bytes is hashed, so the checksum protects the magic as well as
    // the record.
    uint256 hash = DoubleSha256(strFile.begin(), strFile.end() - 32);
    EXPECT_EQ(strFile.substr(strFile.size() - 32), std::string(hash.begin(), hash.end()));

    CAddressManager back(SeededRandom(2));
    AddMarker(back);
    EXPECT_EQ(ReadInto(back, true), "");
    // 30 and not 31: the marker is gone, so a read replaces the manager's contents and does not
    // merge into them.
    EXPECT_EQ(back.GetCount(), 30);
    EXPECT_EQ(back.GetTriedCount(), am.GetTriedCount());
    // The managers were given different seeds, so equal keys can only come from the file. Buckets
    // are derived from the key, which is why the bucket comparisons below depend on it.
    EXPECT_EQ(back.GetBucketKey(), am.GetBucketKey()) << "the key persists";
    EXPECT_TRUE(back.CheckConsistency());
    for (uint32_t i = 0; i < 30; i++) {
        CNetAddr addr = IPv4Addr(0x0b000001 + (i << 16));
        EXPECT_EQ(back.GetNewBucketsOf(addr), am.GetNewBucketsOf(addr));
        EXPECT_EQ(back.GetTriedBucketOf(addr), am.GetTriedBucketOf(addr));
    }

    // Writing again replaces the file, and no temporary file stays.
    AddMarker(am);
    EXPECT_TRUE(CAddrman(strPath).Write(am));
    CAddressManager again(SeededRandom(3));
    EXPECT_TRUE(CAddrman(strPath).Read(again));
    EXPECT_EQ(again.GetCount(), 31);
    int nFiles = 0;
    for (boost::filesystem::directory_iterator it(dir.Path()), end; it != end; ++it)
        nFiles++;
    EXPECT_EQ(nFiles, 1);
}

TEST_F(PeersFileTest, DamagedFilesLeaveTheManagerAlone)
{
    CAddressManager am(SeededRandom(4));
    Fill(am);
    ASSERT_TRUE(CAddrman(strPath).Write(am));
    const std::string strGood = ReadWholeFile(strPath);

    // One byte changed in the magic, the key, an entry, a bucket list and the checksum.
    for (size_t nOffset : {size_t(0), size_t(3), size_t(10), size_t(100), strGood.size() - 40, strGood.size() - 1}) {
        std::string strBad = strGood;
        // Flips a single bit. Offset size - 40 is 8 bytes before the checksum begins, and size - 1
        // is the checksum's own last byte.
        strBad[nOffset] ^= 0x01;
        WriteWholeFile(strPath, strBad);
        CAddressManager target(SeededRandom(5));
        AddMarker(target);
        std::vector<unsigned char> vKey = target.GetBucketKey();
        // Damage to the magic at offsets 0 and 3 gives this same message, because the checksum is
        // tested before the magic is looked at.
        EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() : checksum mismatch; data corrupted\n")
            << nOffset;
        EXPECT_TRUE(HoldsOnlyTheMarker(target)) << nOffset;
        EXPECT_EQ(target.GetBucketKey(), vKey);
    }

    // Shorter than a checksum: an empty file, 31 bytes.
    for (size_t nSize : {size_t(0), size_t(31)}) {
        // 31 bytes is one short of the checksum, so there is nothing to compare and a different
        // error is reported.
        WriteWholeFile(strPath, strGood.substr(0, nSize));
        CAddressManager target(SeededRandom(6));
        AddMarker(target);
        EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() 2 : I/O error or stream data corrupted\n")
            << nSize;
        EXPECT_TRUE(HoldsOnlyTheMarker(target));
    }

    // Cut short: the checksum no longer matches.
    WriteWholeFile(strPath, strGood.substr(0, strGood.size() - 1));
    // With a byte gone, the last 32 bytes begin one earlier: the record's final byte is taken as
    // the start of the checksum.
    CAddressManager target(SeededRandom(7));
    EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() : checksum mismatch; data corrupted\n");

    // No file at all.
    remove(strPath.c_str());
    // Added only now, so the check below also shows that the cut-short read put nothing into this
    // manager.
    AddMarker(target);
    EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() : open failed\n");
    EXPECT_TRUE(HoldsOnlyTheMarker(target));
}

TEST_F(PeersFileTest, RecordsThatDoNotReadLeaveAnEmptyManagerWithAFreshKey)
{
    CAddressManager am(SeededRandom(8));
    Fill(am);
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    am.WriteToStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    std::vector<unsigned char> vRecord(ss.begin(), ss.end());
    std::vector<unsigned char> vMagic(MAIN_MESSAGE_MAGIC, MAIN_MESSAGE_MAGIC + 4);

    struct Case
    {
        std::vector<unsigned char> vData;
        const char* what;
    };
    std::vector<unsigned char> vOutOfRange = vMagic;
    vOutOfRange.insert(vOutOfRange.end(), vRecord.begin(), vRecord.end());
    // The last bucket list: make its count 1 and its one index 5000.
    std::vector<unsigned char> vTail = {1, 0, 0, 0, 0x88, 0x13, 0, 0};
    // Puts the new count and index in front of the old 4-byte count, and the resize then cuts that
    // count off. This works only while the last bucket list is empty and so consists of its count
    // alone. 0x88, 0x13 is 5000 with the low byte first, far beyond the 30 entries.
    vOutOfRange.insert(vOutOfRange.end() - 4, vTail.begin(), vTail.end());
    vOutOfRange.resize(vOutOfRange.size() - 4);
    const Case cases[] = {
        {{}, "nothing but the checksum"},
        {vMagic, "the magic alone"},
        {vOutOfRange, "an index out of range"},
    };
    for (const Case& c : cases) {
        WriteWithChecksum(c.vData);
        CAddressManager target(SeededRandom(9));
        AddMarker(target);
        std::vector<unsigned char> vKey = target.GetBucketKey();
        EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() : I/O error or stream data corrupted\n")
            << c.what;
        // Unlike a checksum failure, this one comes after the old contents were given up, so the
        // marker is lost.
        EXPECT_EQ(target.GetCount(), 0) << c.what;
        EXPECT_NE(target.GetBucketKey(), vKey) << c.what;
        // In the out-of-range case the file's key had already been read, and it must not survive
        // the failure.
        EXPECT_NE(target.GetBucketKey(), am.GetBucketKey()) << c.what;
        EXPECT_TRUE(target.CheckConsistency());
    }
}

TEST_F(PeersFileTest, AFileOfTheOtherNetworkIsTakenButRefused)
{
    CAddressManager am(SeededRandom(10));
    Fill(am);
    // Selected after filling and before writing, so the file differs from a main network one in
    // its magic and not in its addresses.
    SelectTestNetworkParams();
    ASSERT_TRUE(CAddrman(strPath).Write(am));
    const std::string strFile = ReadWholeFile(strPath);
    EXPECT_EQ(HexOf(strFile.begin(), strFile.begin() + 4), "fcc1b7dc");

    std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);
    CAddressManager target(SeededRandom(11));
    AddMarker(target);
    // The checksum matches and the records load, and only then is the magic compared. A caller
    // that gets false therefore cannot assume its manager is unchanged.
    EXPECT_EQ(ReadInto(target, false), "ERROR: CAddrman::Read() : invalid network magic number\n");
    EXPECT_EQ(target.GetCount(), 30) << "the file's addresses stay";
    EXPECT_EQ(target.GetBucketKey(), am.GetBucketKey());
    EXPECT_TRUE(target.CheckConsistency());
}

TEST_F(PeersFileTest, FailedWritesKeepTheOldFile)
{
    CAddressManager am(SeededRandom(12));
    Fill(am);
    ASSERT_TRUE(CAddrman(strPath).Write(am));
    const std::string strOld = ReadWholeFile(strPath);

    // A directory that does not exist: the temporary file cannot be made.
    std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(CAddrman(dir / "missing/peers.dat").Write(am)); });
    EXPECT_EQ(strLog, "ERROR: CAddrman::Write() : open failed\n");

    // A non-empty directory where the file should be: the rename fails, the temporary file stays.
    std::string strBlocked = dir / "blocked";
    ASSERT_EQ(mkdir(strBlocked.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((strBlocked + "/peers.dat").c_str(), 0700), 0);
    // The entry inside makes the directory non-empty, so a rename onto it cannot succeed.
    WriteWholeFile(strBlocked + "/peers.dat/x", "x");
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(CAddrman(strBlocked + "/peers.dat").Write(am)); });
    EXPECT_EQ(strLog, "ERROR: CAddrman::Write() : Rename-into-place failed\n");
    int nTemporary = 0;
    for (boost::filesystem::directory_iterator it(strBlocked), end; it != end; ++it)
        if (it->path().filename().string().rfind("peers.dat.", 0) == 0) {
            // The prefix ends in a dot, so the blocking directory "peers.dat" itself is not
            // counted.
            nTemporary++;
            EXPECT_THAT(it->path().filename().string(), testing::MatchesRegex("peers\\.dat\\.[0-9a-f]{4}"));
        }
    EXPECT_EQ(nTemporary, 1);

    // A file-size limit far below the record's size: the write or its flush fails, as on a
    // full disk, and the old file stays.
    struct rlimit oldLimit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default; ignored, it lets
    // the write fail with an error instead.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit smallLimit = oldLimit;
    // Lowers the soft limit alone, since an unprivileged process could not raise the hard limit
    // again.
    smallLimit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(CAddrman(strPath).Write(am)); });
    // The limit holds for the whole process, so it is lifted before anything else might write a
    // file.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(strLog, "ERROR: CAddrman::Write() : I/O error\n");
    // The failed bytes went to the temporary file, and without the rename the old one is never
    // touched.
    EXPECT_EQ(ReadWholeFile(strPath), strOld);
}

TEST_F(PeersFileTest, TheDefaultPathIsInTheNetworkDataDirectory)
{
    ParseArguments({"-datadir=" + dir.Path()});
    EXPECT_EQ(CAddrman().GetPath().string(), dir / "peers.dat");
}

TEST_F(PeersFileTest, WithoutADataDirectoryNothingIsReadOrWritten)
{
    ParseArguments({"-datadir=" + (dir / "does-not-exist")});
    CAddressManager am(SeededRandom(13));
    Fill(am);
    // Moves into the test's own directory, so a fallback to a bare relative name would create the
    // very file that the last check looks for.
    CScopedWorkingDirectory cwd(dir.Path());
    EXPECT_TRUE(CAddrman().GetPath().empty());
    std::string strLog = CaptureDebugLog([&] {
        EXPECT_FALSE(CAddrman().Write(am));
        EXPECT_FALSE(CAddrman().Read(am));
    });
    EXPECT_EQ(strLog, "ERROR: CAddrman::Write() : open failed\nERROR: CAddrman::Read() : open failed\n");
    EXPECT_FALSE(PathExists(dir / "peers.dat")) << "never the working directory";
}

TEST_F(PeersFileTest, TheDumpThreadWritesAtOnceAndLeavesAtShutdown)
{
    ParseArguments({"-datadir=" + dir.Path()});
    Fill(NetState().addrManager, 7);
    std::string strLog = CaptureDebugLog([&] {
        std::thread t(RunAddressDump, nullptr);
        // Waits up to 500 times 10 ms, five seconds, for the file. Setting the shutdown flag only
        // afterwards shows that the first write does not wait for shutdown.
        for (int n = 0; n < 500 && !PathExists(strPath); n++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fShuttingDown = true;
        // The log is captured until the lambda returns, so joining here keeps the thread's last
        // lines within it.
        t.join();
    });
    // The flag is global; left set, it would tell later tests in this process that a shutdown is
    // under way.
    fShuttingDown = false;
    EXPECT_TRUE(PathExists(strPath));
    EXPECT_THAT(strLog, testing::StartsWith("Flushed 7 addresses to peers.dat  "));
    // The thread has to take itself off the running count when it leaves.
    EXPECT_EQ(vnRunningThreads[THREAD_DUMPADDRESS], 0);
    CAddressManager back(SeededRandom(14));
    EXPECT_TRUE(CAddrman(strPath).Read(back));
    EXPECT_EQ(back.GetCount(), 7);
}
