/*
 * Exercises database handles on files in a test directory: how a mode string opens a file, how
 * keys are laid out, cursors, transactions and the rewriting of a whole file. The handles share
 * one global environment, bitdb, and the tests read its use counts and open-database map directly
 * to see what a handle has left behind. A rewrite waits until nobody uses the file, so tests close
 * their handles in inner scopes before calling it; two tests keep one open on purpose and run the
 * rewrite in a second thread. Whole files are compared as lists of raw serialized records, in key
 * order.
 */
#include "common/dbtestenv.h"

#include "db/db.h"
#include "db/dbenv.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace dbtest;

namespace {

using DbHandleTest = DbEnvTest;

// The stored form of the string key "version": a length byte of 7, then the seven characters,
// hence the explicit size of 8.
const std::string VERSION_KEY_BYTES("\x07version", 8);

// Copies the integer's bytes as they lie in memory, which equals the stored form on a
// little-endian host only.
std::string IntBytes(int32_t n)
{
    return std::string(reinterpret_cast<const char*>(&n), 4);
}

// A '+' or a "w" makes the handle writable; "cr" and "r" leave it read-only.
TEST_F(DbHandleTest, ModeDecidesWritingAndCreation)
{
    const struct
    {
        const char* pszMode;
        bool fReadOnly;
    } cases[] = {{"cr", true}, {"r", true}, {"cr+", false}, {"r+", false}, {"w", false}};
    // The order matters: "cr" comes first and creates modes.dat, so the "r" and "r+" cases, which
    // cannot create a file, find one.
    for (const auto& c : cases) {
        CTestDB db("modes.dat", c.pszMode);
        EXPECT_EQ(db.IsReadOnly(), c.fReadOnly) << c.pszMode;
    }
}

// The handle is read-only to its caller, yet creating the file through it still stores one record,
// the version 70100.
TEST_F(DbHandleTest, CreateWritesTheVersionRecordEvenReadOnly)
{
    CTestDB db("blkindex.dat", "cr");
    auto vRecords = DumpRecords(db);
    ASSERT_EQ(vRecords.size(), 1u);
    EXPECT_EQ(vRecords[0].first, VERSION_KEY_BYTES);
    EXPECT_EQ(vRecords[0].second, IntBytes(70100));
}

TEST_F(DbHandleTest, CreateKeepsAnExistingVersionRecord)
{
    {
        CTestDB db("wallet.dat", "cr+");
        ASSERT_TRUE(db.WriteVersion(12345));
    }
    // The first handle has been destroyed by now, so the file is idle when it is flushed and the
    // next open starts from what was stored.
    bitdb.Flush(false);
    // Opens with the create flag again: the version must stay 12345 and not be reset to the 70100
    // that a new file gets.
    CTestDB db("wallet.dat", "cr+");
    int nVersion = 0;
    ASSERT_TRUE(db.Read(std::string("version"), nVersion));
    EXPECT_EQ(nVersion, 12345);
}

TEST_F(DbHandleTest, OpeningAMissingFileWithoutCreateFailsAndUndoes)
{
    for (const char* pszMode : {"r", "r+"}) {
        // A constructor that throws gets no destructor call, so it has to take back its own use
        // count before the exception leaves it.
        EXPECT_ANY_THROW(CDB("missing.dat", pszMode)) << pszMode;
        EXPECT_FALSE(fs::exists(pathData / "missing.dat"));
        // Indexing inserts a zero or null entry when the name is absent, so these two checks
        // accept both a removed entry and one that was reset.
        EXPECT_EQ(bitdb.mapFileRefCount["missing.dat"], 0);
        EXPECT_EQ(bitdb.mapOpenDb["missing.dat"], nullptr);
    }
}

// Without a file name the handle is inert: each operation tried here reports failure through its
// return value, and the environment is not even started.
TEST_F(DbHandleTest, NullFileNameGivesAHandleWithoutDatabase)
{
    CTestDB db(nullptr, "r+");
    int n = 0;
    EXPECT_EQ(db.pDbHandle, nullptr);
    EXPECT_FALSE(db.Read(std::string("version"), n));
    EXPECT_FALSE(db.Write(std::string("version"), 1));
    EXPECT_FALSE(db.Exists(std::string("version")));
    EXPECT_FALSE(db.Erase(std::string("version")));
    EXPECT_FALSE(db.TxnBegin());
    EXPECT_EQ(db.GetCursor(), nullptr);
    EXPECT_FALSE(bitdb.fStarted);
}

// Traces the use count of one file: 1 after the first handle, 2 after the second, back to 1 when
// the second is released and 0 when the first is. Both handles must point to the same database
// object, the one kept in mapOpenDb.
TEST_F(DbHandleTest, HandlesOfOneFileShareOneDbAndCountUses)
{
    CTestDB db1("wallet.dat", "cr+");
    EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
    {
        CTestDB db2("wallet.dat", "r");
        EXPECT_EQ(db2.pDbHandle, db1.pDbHandle);
        EXPECT_EQ(bitdb.mapOpenDb["wallet.dat"], db1.pDbHandle);
        EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 2);

        // A write through one handle is read through the other.
        ASSERT_TRUE(db1.Write(std::string("shared"), 5));
        int n = 0;
        EXPECT_TRUE(db2.Read(std::string("shared"), n));
        EXPECT_EQ(n, 5);

        db2.Release();
        EXPECT_EQ(db2.pDbHandle, nullptr);
        EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
        // Releasing twice must not count down twice, or the file would look idle while db1 still
        // uses it.
        db2.Release();
        EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
    }
    // The destructor after an explicit release counted nothing more.
    EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
    db1.Release();
    EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 0);
    // The database object stays open for the next handle.
    EXPECT_NE(bitdb.mapOpenDb["wallet.dat"], nullptr);
}

TEST_F(DbHandleTest, RecordOperations)
{
    CTestDB db("wallet.dat", "cr+");
    auto key = std::make_pair(std::string("name"), std::string("alice"));

    EXPECT_FALSE(db.Exists(key));
    std::string str;
    EXPECT_FALSE(db.Read(key, str));
    EXPECT_TRUE(db.Erase(key)); // a missing record counts as removed

    ASSERT_TRUE(db.Write(key, std::string("first")));
    EXPECT_TRUE(db.Exists(key));
    // With false as the third argument a write refuses a key that already exists, so "first" must
    // survive; the later write without that argument replaces it.
    EXPECT_FALSE(db.Write(key, std::string("second"), false));
    ASSERT_TRUE(db.Read(key, str));
    EXPECT_EQ(str, "first");
    ASSERT_TRUE(db.Write(key, std::string("third")));
    ASSERT_TRUE(db.Read(key, str));
    EXPECT_EQ(str, "third");

    ASSERT_TRUE(db.Erase(key));
    EXPECT_FALSE(db.Exists(key));
    EXPECT_FALSE(db.Read(key, str));
}

TEST_F(DbHandleTest, ReadOfAShortOrLongValue)
{
    CTestDB db("wallet.dat", "cr+");
    // Three bytes where four are needed: not decodable.
    ASSERT_TRUE(db.Write(std::string("short"), std::make_pair((char)1, (int16_t)2)));
    // The stored value is one char and one 16-bit integer, 3 bytes in all, so decoding a 4-byte
    // integer runs out of data and Read returns false instead of throwing.
    int32_t n = 77;
    EXPECT_FALSE(db.Read(std::string("short"), n));
    // Trailing bytes that the value does not use are ignored.
    ASSERT_TRUE(db.Write(std::string("long"), std::make_pair((int32_t)9, (int32_t)10)));
    // The value holds 8 bytes; the read takes the first four, which are the 9, and leaves the 10
    // alone.
    EXPECT_TRUE(db.Read(std::string("long"), n));
    EXPECT_EQ(n, 9);
}

TEST_F(DbHandleTest, KeysAreSerializedTuplesWithTheTypePrefix)
{
    CTestDB db("wallet.dat", "cr+");
    ASSERT_TRUE(db.Write(std::make_pair(std::string("pool"), (int64_t)3), (int32_t)1));
    ASSERT_TRUE(db.Write(std::make_pair(std::string("acc"), std::make_pair(std::string("x"), (uint64_t)2)),
                         (int32_t)1));
    // The third record is the version record written at creation. The leading length bytes 3, 4
    // and 7 decide the order of the keys. The expected keys need explicit sizes because they
    // contain zero bytes: 1+3+1+1+8 = 14 and 1+4+8 = 13. The first literal is split after "\x03"
    // because the 'a' that follows would otherwise be read as another hex digit of the escape.
    auto vRecords = DumpRecords(db);
    ASSERT_EQ(vRecords.size(), 3u);
    // Bytewise order: shorter type strings first.
    EXPECT_EQ(vRecords[0].first, std::string("\x03"
                                             "acc"
                                             "\x01"
                                             "x"
                                             "\x02\0\0\0\0\0\0\0",
                                             14));
    EXPECT_EQ(vRecords[1].first, std::string("\x04"
                                             "pool"
                                             "\x03\0\0\0\0\0\0\0",
                                             13));
    EXPECT_EQ(vRecords[2].first, VERSION_KEY_BYTES);
}

TEST_F(DbHandleTest, CursorStepsAndPositions)
{
    CTestDB db("wallet.dat", "cr+");
    // Inserted out of order, to show that the cursor follows key order. The number is a single
    // byte, so bytewise order is also numeric order.
    for (int i : {30, 10, 20})
        ASSERT_TRUE(db.Write(std::make_pair(std::string("num"), (uint8_t)i), i));

    Dbc* pcursor = db.GetCursor();
    ASSERT_NE(pcursor, nullptr);
    CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);

    // A fresh cursor's DB_NEXT gives the first record.
    ASSERT_EQ(db.ReadAtCursor(pcursor, ssKey, ssValue), 0);
    std::pair<std::string, uint8_t> key;
    int nValue = 0;
    ssKey >> key;
    ssValue >> nValue;
    EXPECT_EQ(key.first, "num");
    EXPECT_EQ(key.second, 10);
    EXPECT_EQ(nValue, 10);

    // A range search positions at the first key not below the given one.
    ssKey.clear();
    // The key stream works both ways: it carries the search key in and comes back holding the key
    // that was found, here 20 for a search from 15.
    ssKey << std::make_pair(std::string("num"), (uint8_t)15);
    ssValue.clear();
    ASSERT_EQ(db.ReadAtCursor(pcursor, ssKey, ssValue, DB_SET_RANGE), 0);
    ssKey >> key;
    EXPECT_EQ(key.second, 20);

    // An exact search for an existing key.
    ssKey.clear();
    ssKey << std::make_pair(std::string("num"), (uint8_t)30);
    ssValue.clear();
    ASSERT_EQ(db.ReadAtCursor(pcursor, ssKey, ssValue, DB_SET), 0);
    ssKey >> key;
    ssValue >> nValue;
    EXPECT_EQ(key.second, 30);
    EXPECT_EQ(nValue, 30);

    // The cursor stands on 30, the last "num" key; "version" follows because its length byte 7
    // sorts after 3, and then nothing is left.
    ASSERT_EQ(db.ReadAtCursor(pcursor, ssKey, ssValue), 0); // "version"
    EXPECT_EQ(db.ReadAtCursor(pcursor, ssKey, ssValue), DB_NOTFOUND);
    // The cursor has to be closed before the handle it came from goes away at the end of the
    // scope.
    pcursor->close();
}

// The bulk reader hands out the records a one-by-one cursor walk gives, in the same order, also
// across many fillings of its buffer and for records larger than the whole buffer (at the search
// position and in the middle of a run); after the end it stays at the end.
TEST_F(DbHandleTest, BulkCursorReaderGivesTheRecordsOfACursorWalk)
{
    CTestDB db("wallet.dat", "cr+");
    // Larger than the reader's whole buffer, so such a record can never fit into one ordinary
    // filling.
    const size_t nLarge = CDB::CBulkCursorReader::BUFFER_BYTES + 1000;
    // The integers are stored low byte first, so the keys do not sort numerically: 0 is followed
    // by 256, not by 1. Ordinary values are 300 to 999 characters long.
    for (uint32_t i = 0; i < 4000; ++i) {
        size_t nSize = (i == 0 || i == 1700) ? nLarge : 300 + i % 700;
        ASSERT_TRUE(db.Write(std::make_pair(std::string("rec"), i), std::string(nSize, (char)('a' + i % 26))));
    }
    // Sorts before the "rec" keys (same length byte, smaller letter), so a search that starts at
    // "rec" must leave it out.
    ASSERT_TRUE(db.Write(std::make_pair(std::string("aaa"), 1), 1));

    // Collects the records from the search key onwards, either with the bulk reader or one at a
    // time, so that the two lists can be compared.
    const auto walk = [&](const CDataStream& ssSearch, bool fBulk) {
        std::vector<std::pair<std::string, std::string>> vRecords;
        Dbc* pcursor = db.GetCursor();
        EXPECT_NE(pcursor, nullptr);
        // The lambda returns a value, which rules out an ASSERT here; the early return keeps a
        // null cursor from being used.
        if (!pcursor) return vRecords;
        // A copy, because the one-by-one walk overwrites the key stream with each key it finds.
        CDataStream ssKey(ssSearch);
        CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        CDB::CBulkCursorReader reader(pcursor, ssSearch);
        // Applies to the one-by-one walk only: the first read searches for the key, the later ones
        // step on. The bulk reader was given its search key when it was constructed.
        unsigned int fFlags = DB_SET_RANGE;
        int ret;
        while ((ret = fBulk ? reader.Next(ssKey, ssValue) : db.ReadAtCursor(pcursor, ssKey, ssValue, fFlags)) == 0) {
            fFlags = DB_NEXT;
            vRecords.emplace_back(std::string(ssKey.begin(), ssKey.end()), std::string(ssValue.begin(), ssValue.end()));
        }
        EXPECT_EQ(ret, DB_NOTFOUND);
        if (fBulk) {
            EXPECT_EQ(reader.Next(ssKey, ssValue), DB_NOTFOUND);
        }
        pcursor->close();
        return vRecords;
    };

    CDataStream ssFromFirst(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ssFromFirst << std::make_pair(std::string("rec"), uint32_t(0));
    CDataStream ssFromMiddle(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // Starts at the key bytes d2 04 00 00. Both large records, 0 and 1700 (a4 06 00 00), sort
    // before that, so this walk covers ordinary records only.
    ssFromMiddle << std::make_pair(std::string("rec"), uint32_t(1234));
    CDataStream ssPastAll(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // The length byte of this ten-character string is 10, above the 3 and 7 of the stored keys, so
    // the search finds nothing and the first read already reports the end.
    ssPastAll << std::string("zzzzzzzzzz");
    for (const CDataStream* pssSearch : {&ssFromFirst, &ssFromMiddle, &ssPastAll}) {
        const auto vOneByOne = walk(*pssSearch, false);
        EXPECT_EQ(walk(*pssSearch, true), vOneByOne);
        // Two walks that were both wrong in the same way would still agree, so the contents of the
        // reference walk are checked as well.
        if (pssSearch == &ssFromFirst) {
            EXPECT_EQ(vOneByOne.size(), 4001u); // every "rec" record and "version"
            ASSERT_FALSE(vOneByOne.empty());
            EXPECT_EQ(vOneByOne.front().second.size(), nLarge + 5); // with its 5-byte length
        }
        if (pssSearch == &ssPastAll) {
            EXPECT_TRUE(vOneByOne.empty());
        }
    }
}

TEST_F(DbHandleTest, TransactionsCommitAbortAndSeeTheirOwnWrites)
{
    CTestDB db("wallet.dat", "cr+");
    CTestDB dbOther("wallet.dat", "r");
    int n = 0;

    // Without an open transaction there is nothing to commit or abort, and both calls report that.
    EXPECT_FALSE(db.TxnCommit());
    EXPECT_FALSE(db.TxnAbort());

    ASSERT_TRUE(db.TxnBegin());
    DbTxn* ptxn = db.pActiveTxn;
    // Transactions do not nest on a handle: the second begin fails and leaves the first one active
    // and unchanged.
    EXPECT_FALSE(db.TxnBegin());
    EXPECT_EQ(db.pActiveTxn, ptxn);
    ASSERT_TRUE(db.Write(std::string("committed"), 1));
    EXPECT_TRUE(db.Read(std::string("committed"), n));
    EXPECT_TRUE(db.Exists(std::string("committed")));
    ASSERT_TRUE(db.TxnCommit());
    EXPECT_EQ(db.pActiveTxn, nullptr);
    // The other handle reads only once the transaction has ended, and then sees the committed
    // record.
    EXPECT_TRUE(dbOther.Read(std::string("committed"), n));

    ASSERT_TRUE(db.TxnBegin());
    ASSERT_TRUE(db.Write(std::string("aborted"), 2));
    // Erases a record committed earlier, so that the abort has both a new record to drop and an
    // erased one to bring back.
    ASSERT_TRUE(db.Erase(std::string("committed")));
    EXPECT_TRUE(db.Read(std::string("aborted"), n));
    EXPECT_FALSE(db.Exists(std::string("committed")));
    ASSERT_TRUE(db.TxnAbort());
    EXPECT_FALSE(db.Read(std::string("aborted"), n));
    EXPECT_TRUE(db.Read(std::string("committed"), n));

    // A transaction still open at release is aborted.
    ASSERT_TRUE(db.TxnBegin());
    ASSERT_TRUE(db.Write(std::string("released"), 3));
    // The count falls from 2 to 1, since dbOther still uses the file.
    db.Release();
    EXPECT_FALSE(dbOther.Read(std::string("released"), n));
    EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
}

using DbHandleDeathTest = DbEnvTest;

TEST_F(DbHandleDeathTest, WriteOrEraseThroughAReadOnlyHandleStopsTheProcess)
{
    {
        // Creates the file, because the "r" handles below could not open a missing one.
        CTestDB db("wallet.dat", "cr+");
    }
    // The dying child opens the environment afresh in the same directory.
    ResetEnvironment();
    // The statement runs in a child process, and the message is matched against what that child
    // prints to standard error before it dies; the test process itself goes on.
    EXPECT_DEATH(
        {
            CTestDB db("wallet.dat", "r");
            db.Write(std::string("x"), 1);
        },
        "Write called on database in read-only mode");
    EXPECT_DEATH(
        {
            CTestDB db("wallet.dat", "r");
            db.Erase(std::string("x"));
        },
        "Erase called on database in read-only mode");
}

// Fills a file with records of three types, "pool" among them.
void FillForRewrite(const char* pszFile)
{
    // Leaves 58 records: 5 "pool", 50 "key", one "poolx", one "po" and the version. The handle
    // closes on return, so a rewrite that follows does not have to wait for it.
    CTestDB db(pszFile, "cr+");
    // Differs from the 70100 of a new file, so a test can tell whether a rewrite has updated the
    // version.
    ASSERT_TRUE(db.WriteVersion(60000));
    for (int64_t i = 1; i <= 5; i++)
        ASSERT_TRUE(db.Write(std::make_pair(std::string("pool"), i), std::string("pooled")));
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(db.Write(std::make_pair(std::string("key"), i), std::string(40, 'k')));
    ASSERT_TRUE(db.Write(std::make_pair(std::string("poolx"), 1), std::string("also skipped")));
    ASSERT_TRUE(db.Write(std::string("po"), std::string("kept: differs in length byte")));
}

TEST_F(DbHandleTest, RewriteSkipsThePrefixAndSetsTheVersion)
{
    FillForRewrite("wallet.dat");
    std::vector<std::pair<std::string, std::string>> vBefore;
    {
        CTestDB db("wallet.dat", "r");
        vBefore = DumpRecords(db);
    }

    // The prefix is compared with the serialized key, so it includes the length byte 4; plain
    // "pool" would not match a stored key.
    ASSERT_TRUE(CDB::Rewrite("wallet.dat", "\x04pool"));
    EXPECT_FALSE(fs::exists(pathData / "wallet.dat.rewrite"));
    // Asks whether the entry exists before the next line indexes the map, which would create a
    // missing one with the same count of 0.
    EXPECT_EQ(bitdb.mapFileRefCount.count("wallet.dat"), 1u);
    EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 0);

    std::vector<std::pair<std::string, std::string>> vExpected;
    for (const auto& record : vBefore) {
        // "\x04pool" matches "pool" keys; "\x05poolx" and "\x02po" begin otherwise.
        if (record.first.compare(0, 5, "\x04pool") == 0) continue;
        // The version is the one record whose value changes; the others must come through byte for
        // byte and in the same order.
        if (record.first == VERSION_KEY_BYTES)
            vExpected.emplace_back(record.first, IntBytes(70100));
        else
            vExpected.push_back(record);
    }
    // Makes sure the loop really dropped the five "pool" records: 58 - 5 = 53.
    ASSERT_EQ(vExpected.size(), vBefore.size() - 5);

    CTestDB db("wallet.dat", "r");
    EXPECT_EQ(DumpRecords(db), vExpected);
}

TEST_F(DbHandleTest, RewriteWithoutPrefixKeepsEveryRecordAndSurvivesAFreshEnvironment)
{
    FillForRewrite("wallet.dat");
    ASSERT_TRUE(CDB::Rewrite("wallet.dat"));
    // The new file depends on no log file: the log-file number of its first page's LSN is 0.
    std::string strHeader = ReadWholeFile(pathData / "wallet.dat").substr(0, 4);
    EXPECT_EQ(strHeader, std::string(4, '\0'));
    std::vector<std::pair<std::string, std::string>> vAfter;
    {
        CTestDB db("wallet.dat", "r");
        vAfter = DumpRecords(db);
    }
    EXPECT_EQ(vAfter.size(), 5u + 50 + 1 + 1 + 1);

    // The environment goes on using the new file under the old name.
    {
        CTestDB db("wallet.dat", "r+");
        ASSERT_TRUE(db.TxnBegin());
        ASSERT_TRUE(db.Write(std::string("after rewrite"), std::string("new record")));
        ASSERT_TRUE(db.TxnCommit());
        // This dump, with the new record in it, is what the second rewrite and the fresh start
        // below are measured against.
        vAfter = DumpRecords(db);
    }
    ASSERT_TRUE(CDB::Rewrite("wallet.dat"));
    bitdb.Flush(false);
    // Taken after the flush and set aside, so that the rewritten file is what the fresh start has
    // to work with, without the old environment's logs.
    fs::copy_file(pathData / "wallet.dat", SideDirectory() / "wallet.dat");
    StartFreshWith({"wallet.dat"});
    CTestDB db("wallet.dat", "r");
    EXPECT_EQ(DumpRecords(db), vAfter);
}

// The library fills a page only as far as its contents reach and writes the whole page buffer.
// The copy's page buffers are memory the process allocates: what that memory held before (a
// freed copy of a plain key, in the process that has just encrypted its wallet) must not reach
// the new file.
TEST_F(DbHandleTest, RewriteWritesNothingOfTheProcessFreedMemory)
{
    FillForRewrite("wallet.dat");
    bitdb.Flush(false);
    // Read from the file after the flush, so that the patterned memory below is laid out for the
    // page size actually in use.
    const uint32_t nPageSize = FilePageSize(pathData / "wallet.dat");
    ASSERT_GE(nPageSize, 512u);
    const std::string strPattern = "freed memory, never a page: 0x5eed ";
    // Declared outside the block so that the result is checked after the patterned memory object
    // is gone.
    bool fRewritten;
    {
        // Must be alive during the rewrite, which is why the call sits in the same block.
        CFreedPatternMemory freed(strPattern, nPageSize, 8);
        fRewritten = CDB::Rewrite("wallet.dat");
    }
    ASSERT_TRUE(fRewritten);
    // Looks for the first 16 characters only, so a fragment cut off before the end of the pattern
    // is still found.
    EXPECT_EQ(ReadWholeFile(pathData / "wallet.dat").find(strPattern.substr(0, 16)), std::string::npos);
    CTestDB db("wallet.dat", "r");
    EXPECT_EQ(DumpRecords(db).size(), 5u + 50 + 1 + 1 + 1);
}

// Records left under the temporary name by an earlier failed rewrite must not reach the new file.
TEST_F(DbHandleTest, RewriteIgnoresALeftoverCopy)
{
    FillForRewrite("wallet.dat");
    {
        CTestDB dbStale("wallet.dat.rewrite", "cr+");
        // Key 1000 does not exist in the source, so it would show up as an extra record; key 0
        // does exist, so a stale value there would show up as a wrong one.
        ASSERT_TRUE(dbStale.Write(std::make_pair(std::string("key"), 1000), std::string("stale secret")));
        ASSERT_TRUE(dbStale.Write(std::make_pair(std::string("key"), 0), std::string("stale value")));
    }
    bitdb.Flush(false);

    ASSERT_TRUE(CDB::Rewrite("wallet.dat"));
    CTestDB db("wallet.dat", "r");
    std::string str;
    EXPECT_FALSE(db.Read(std::make_pair(std::string("key"), 1000), str));
    ASSERT_TRUE(db.Read(std::make_pair(std::string("key"), 0), str));
    EXPECT_EQ(str, std::string(40, 'k'));
}

TEST_F(DbHandleTest, RewriteThatCannotCreateItsCopyKeepsTheSource)
{
    FillForRewrite("wallet.dat");
    // A non-empty directory in the way of the copy.
    fs::create_directory(pathData / "wallet.dat.rewrite");
    // The file inside keeps the directory from being empty, so a plain remove cannot clear it
    // away. The temporary stream closes at the end of the statement.
    std::ofstream((pathData / "wallet.dat.rewrite" / "occupied").string()) << "x";
    std::string strBefore = ReadWholeFile(pathData / "wallet.dat");

    EXPECT_FALSE(CDB::Rewrite("wallet.dat"));
    std::string strLog = LogSinceStart();
    // The log has to name both the step that failed and the rewrite as a whole.
    EXPECT_NE(strLog.find("Cannot create database file wallet.dat.rewrite\n"), std::string::npos);
    EXPECT_NE(strLog.find("Rewriting of wallet.dat.rewrite FAILED!\n"), std::string::npos);

    CTestDB db("wallet.dat", "r");
    std::string str;
    // No prefix was given and the copy failed, so the source must still hold its 58 records,
    // "pool" included.
    EXPECT_TRUE(db.Read(std::make_pair(std::string("pool"), (int64_t)1), str));
    EXPECT_EQ(DumpRecords(db).size(), 5u + 50 + 1 + 1 + 1);
}

TEST_F(DbHandleTest, RewriteWaitsForTheFileToBeIdle)
{
    FillForRewrite("wallet.dat");
    // Held by pointer so that the test can choose the moment at which the handle is released.
    auto pdb = std::make_unique<CTestDB>("wallet.dat", "r+");
    ASSERT_TRUE(pdb->Write(std::string("written while waiting"), 1));

    // Atomic because it is read while the thread is still running. The result is a plain bool: it
    // is read only after the join, which makes the thread's write visible.
    std::atomic<bool> fDone(false);
    bool fResult = false;
    std::thread thread([&] {
        fResult = CDB::Rewrite("wallet.dat", "\x04pool");
        fDone = true;
    });
    // The rewrite cannot finish while the handle holds the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fDone);
    // Destroying the handle brings the use count to 0, which lets the waiting rewrite go ahead.
    pdb.reset();
    thread.join();
    EXPECT_TRUE(fResult);

    CTestDB db("wallet.dat", "r");
    int n = 0;
    // The record written before the wait must be in the new file, and the missing "pool" record
    // shows that the rewrite did take place.
    EXPECT_TRUE(db.Read(std::string("written while waiting"), n));
    std::string str;
    EXPECT_FALSE(db.Read(std::make_pair(std::string("pool"), (int64_t)1), str));
}

TEST_F(DbHandleTest, RewriteGivesUpWhenShutdownBeginsWhileWaiting)
{
    FillForRewrite("wallet.dat");
    // Stays open to the end of the test, so the file never becomes idle and the rewrite can return
    // only by giving up; otherwise the join below would hang.
    CTestDB dbHeld("wallet.dat", "r");

    // Starts as true so that the false expected later must come from the rewrite itself.
    bool fResult = true;
    std::thread thread([&] { fResult = CDB::Rewrite("wallet.dat", "\x04pool"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    fShuttingDown = true;
    thread.join();
    EXPECT_FALSE(fResult);
    // The log line is absent, so the rewrite gave up before it began copying, and the "pool"
    // record it was told to skip is still in the file.
    EXPECT_EQ(LogSinceStart().find("Rewriting wallet.dat"), std::string::npos);

    std::string str;
    EXPECT_TRUE(dbHeld.Read(std::make_pair(std::string("pool"), (int64_t)1), str));
}

} // namespace
