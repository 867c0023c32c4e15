/*
 * Exercises the transaction record and its parts: byte form, hash, structural checks, lock-time
 * finality, value sums, signature-operation counts and text forms. The tests build small
 * transactions with the helpers below, change one thing at a time and compare the result with
 * hand-written bytes, numbers or messages. Rejections are judged by the returned flag, the logged
 * line and the penalty points together, which is why the fixture sends the log to the console
 * before a check is captured. Tests of spent outputs take a map from hash to previous transaction,
 * which has to be filled only after that transaction is complete, since any later change would
 * alter its hash.
 */
#include "script/transaction.h"

#include "common/logcapture.h"
#include "crypto/hash.h"
#include "serialize/streams.h"
#include "util/log.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {
// GoogleTest builds a new fixture for each test and runs SetUp and TearDown around the body. The
// flag they set is not a member, so it would outlive the fixture.
class TransactionTest : public ::testing::Test
{
protected:
    // Log lines go to standard output, where the tests read them, and never to a data directory.
    void SetUp() override { fLogToConsole = true; }
    // Puts the shared flag back, so that console logging does not carry over into tests that do
    // not use this fixture.
    void TearDown() override { fLogToConsole = false; }
};

// Different arguments give different hashes, and a nonzero one never gives the null hash. With the
// same byte at both ends, the value reads the same in either byte order.
uint256 HashOf(unsigned char b)
{
    uint256 hash;
    hash.begin()[0] = b;
    hash.begin()[31] = b;
    return hash;
}

// The bytes are stored as they are, with no push opcodes or lengths added, so the script is
// exactly n bytes long. The default 0x51 is OP_1.
CScript BytesScript(size_t n, unsigned char b = 0x51)
{
    std::vector<unsigned char> vch(n, b);
    return CScript(vch.begin(), vch.end());
}

// A plain valid transaction: one input spending a real outpoint, one output.
CTransaction SimpleTx()
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(HashOf(1), 0));
    // With this 6-byte script the serialized size is 66 bytes: version 4, input count 1, input 41,
    // output count 1, output 8 + 1 + 6, lock time 4.
    tx.vout.push_back(CTxOut(5000, BytesScript(6)));
    return tx;
}

// The defaults give the network form. Other types and versions are passed in to show that they
// leave the bytes unchanged, or to rebuild the input of the hash.
std::vector<unsigned char> Serialized(const CTransaction& tx, int nType = SERIAL_NETWORK,
                                      int nVersion = PROTOCOL_VERSION_NUMBER)
{
    CDataStream ss(nType, nVersion);
    ss << tx;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

// Runs CheckTransaction and returns the text it logged.
std::string CheckAndCapture(const CTransaction& tx, bool& fResult)
{
    // The capture returns only the text, so the verdict leaves through the reference. Callers may
    // therefore pass an fResult that is not yet set.
    return CaptureDebugLog([&] { fResult = tx.CheckTransaction(); });
}
} // namespace

TEST_F(TransactionTest, ByteFormMatchesTheFieldLayout)
{
    CTransaction tx;
    // The multi-byte fields use values whose bytes all differ where possible, so that a swapped
    // byte order or a field written out of place shows up in the hex.
    tx.nVersion = 2;
    tx.vin.push_back(CTxIn(HashOf(0xab), 3, CScript() << OP_1, 0x01020304));
    tx.vout.push_back(CTxOut(0x0102030405060708LL, CScript() << OP_2 << OP_3));
    tx.nLockTime = 0x0a0b0c0d;

    // Integers are written least significant byte first: 0x01020304 becomes 04030201. Each script
    // follows a length byte, so the two opcodes 52 53 become 025253.
    std::string strExpected = "02000000"                                                         // version
                              "01"                                                               // inputs
                              "ab000000000000000000000000000000000000000000000000000000000000ab" // hash
                              "03000000"                                                         // n
                              "0151"                                                             // scriptSig
                              "04030201"                                                         // sequence
                              "01"                                                               // outputs
                              "0807060504030201"                                                 // value
                              "025253"                                                           // script
                              "0d0c0b0a";                                                        // lock time
    EXPECT_EQ(BytesToHex(Serialized(tx)), strExpected);
    // No field depends on the stream's type or version.
    EXPECT_EQ(BytesToHex(Serialized(tx, SERIAL_DISK, CLIENT_VERSION_NUMBER)), strExpected);
    // Two hex digits stand for one byte: the 126 digits above make 63 bytes, and the size
    // calculation has to agree with what is really written.
    EXPECT_EQ(SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER), strExpected.size() / 2);
}

TEST_F(TransactionTest, ReadingRestoresTheFieldsAndKeepsThePenalty)
{
    CTransaction tx = SimpleTx();
    // A second input with a script and a sequence number other than the default shows that these
    // are read from the bytes and not left at their initial values.
    tx.vin.push_back(CTxIn(HashOf(2), 7, CScript() << OP_DUP, 5));
    tx.nLockTime = 99;
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << tx;

    CTransaction txRead;
    // The penalty is not in the byte form, so a read has nothing to replace it with, and the 7 set
    // here has to survive. Equality ignores the penalty, hence the separate check below.
    txRead.nPenalty = 7;
    ss >> txRead;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(txRead, tx);
    EXPECT_EQ(txRead.nPenalty, 7);
    EXPECT_EQ(txRead.vin[1].nSequence, 5u);
    EXPECT_EQ(txRead.vin[1].scriptSig, CScript() << OP_DUP);
}

TEST_F(TransactionTest, TruncatedBytesThrowTheStreamFailure)
{
    std::vector<unsigned char> vch = Serialized(SimpleTx());
    // Removes the last of the 66 bytes, which belongs to the lock time. Everything before it still
    // reads normally, so the failure comes from the very last field.
    vch.pop_back();
    CDataStream ss(vch, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    CTransaction tx;
    EXPECT_THROW(ss >> tx, std::ios_base::failure);
}

TEST_F(TransactionTest, HashIsDoubleSha256OfTheBytesAndFollowsChanges)
{
    CTransaction tx = SimpleTx();
    std::vector<unsigned char> vch = Serialized(tx);
    EXPECT_EQ(tx.GetHash(), DoubleSha256(vch.begin(), vch.end()));

    // No cached value survives a change of the record.
    uint256 hashBefore = tx.GetHash();
    // The change is made directly on the public field, with no call that could tell the
    // transaction about it. GetHash has to notice by itself.
    tx.vout[0].nValue++;
    EXPECT_NE(tx.GetHash(), hashBefore);
    vch = Serialized(tx);
    EXPECT_EQ(tx.GetHash(), DoubleSha256(vch.begin(), vch.end()));
    tx.vout[0].nValue--;
    EXPECT_EQ(tx.GetHash(), hashBefore);

    // The penalty is not part of the identity.
    tx.nPenalty = 100;
    EXPECT_EQ(tx.GetHash(), hashBefore);
}

// The hash is remembered with the bytes it was computed from, copies included, and answered again
// only while the transaction still has exactly those bytes: every way of changing a field, a read
// over the record (whole or failing half way) and a reset give the hash of the transaction as it
// is then.
TEST_F(TransactionTest, TheRememberedHashNeverOutlivesAChange)
{
    // Works the hash out from the serialized bytes without calling GetHash, so a stale remembered
    // value cannot slip into the expected result.
    const auto FreshHash = [](const CTransaction& tx) {
        const std::vector<unsigned char> vch = Serialized(tx, SERIAL_HASH);
        return DoubleSha256(vch.begin(), vch.end());
    };
    // Two unlike inputs and two unlike outputs are needed by the changes below: a swap must alter
    // the bytes, and flipping a script byte needs a script that is not empty.
    CTransaction txBase = SimpleTx();
    txBase.vin.push_back(CTxIn(HashOf(2), 3, BytesScript(4)));
    txBase.vout.push_back(CTxOut(700, BytesScript(2, 0x52)));
    // Building a transaction does not compute its hash. The first GetHash call does, and from then
    // on it is remembered.
    EXPECT_FALSE(txBase.RemembersHash());
    const uint256 hashBase = txBase.GetHash();
    EXPECT_EQ(hashBase, FreshHash(txBase));
    EXPECT_TRUE(txBase.RemembersHash());

    CTransaction txOther;
    txOther.vin.push_back(CTxIn(HashOf(9), 1));
    txOther.vout.push_back(CTxOut(1, BytesScript(3)));
    const std::vector<unsigned char> vchOther = Serialized(txOther);

    struct Change
    {
        const char* name;
        // A std::function and not a plain function pointer, because some of the changes capture
        // txOther or vchOther, and a capturing lambda does not convert to a pointer.
        std::function<void(CTransaction&)> change;
    };
    const std::vector<Change> changes = {
        {"version", [](CTransaction& tx) { tx.nVersion = 2; }},
        {"lock time", [](CTransaction& tx) { tx.nLockTime = 1; }},
        {"an input's previous hash", [](CTransaction& tx) { tx.vin[1].prevout.hash = HashOf(3); }},
        {"an input's previous index", [](CTransaction& tx) { tx.vin[1].prevout.n = 4; }},
        {"a signature script put in place", [](CTransaction& tx) { tx.vin[0].scriptSig = BytesScript(72, 0x30); }},
        {"a byte of a signature script", [](CTransaction& tx) { tx.vin[1].scriptSig[0] ^= 1; }},
        {"a sequence number", [](CTransaction& tx) { tx.vin[0].nSequence = 0; }},
        {"an input added", [](CTransaction& tx) { tx.vin.push_back(CTxIn(HashOf(5), 0)); }},
        {"the inputs cleared", [](CTransaction& tx) { tx.vin.clear(); }},
        {"the inputs swapped", [](CTransaction& tx) { std::swap(tx.vin[0], tx.vin[1]); }},
        {"an output's value", [](CTransaction& tx) { tx.vout[1].nValue++; }},
        {"an output's script", [](CTransaction& tx) { tx.vout[0].scriptPubKey << OP_NOP; }},
        {"an output inserted", [](CTransaction& tx) { tx.vout.insert(tx.vout.begin(), CTxOut(3, BytesScript(1))); }},
        {"the last output removed", [](CTransaction& tx) { tx.vout.pop_back(); }},
        {"another transaction assigned", [&](CTransaction& tx) { tx = txOther; }},
        {"another transaction read over it",
         [&](CTransaction& tx) {
             CDataStream ss(vchOther, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
             ss >> tx;
         }},
        {"a read that fails half way",
         [&](CTransaction& tx) {
             std::vector<unsigned char> vch = vchOther;
             // txOther takes 63 bytes and 57 are kept. The cut falls inside the 3-byte output
             // script, of which one byte is left, so the version, the input and the output's value
             // come before the point of failure.
             vch.resize(vch.size() - 6);
             CDataStream ss(vch, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
             EXPECT_THROW(ss >> tx, std::ios_base::failure);
         }},
        {"a reset", [](CTransaction& tx) { tx.SetNull(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        CTransaction tx = txBase; // the copy carries the remembered hash along
        EXPECT_TRUE(tx.RemembersHash());
        c.change(tx);
        // Asked of the record itself and not written in the table, so the checks below also hold
        // for a change that happens to leave the transaction equal to txBase.
        const bool fChanged = !(tx == txBase);
        if (fChanged) {
            // Has to be asked before GetHash, which computes the new hash and remembers it again,
            // as the last check on tx shows.
            EXPECT_FALSE(tx.RemembersHash());
        }
        EXPECT_EQ(tx.GetHash(), FreshHash(tx));
        EXPECT_EQ(tx.GetHash() == hashBase, !fChanged);
        EXPECT_TRUE(tx.RemembersHash());
        // The original keeps its own.
        EXPECT_TRUE(txBase.RemembersHash());
        // Work on the copy must not reach back into txBase, or the next round would start from a
        // wrong remembered hash.
        EXPECT_EQ(txBase.GetHash(), hashBase);
    }

    // Changed and changed back: the same bytes, the same hash.
    CTransaction tx = txBase;
    // The GetHash call between the two changes replaces the remembered hash with the one for a
    // value of 5010. Going back to 5000 therefore needs a new computation and not just the old
    // answer.
    tx.vout[0].nValue += 10;
    EXPECT_NE(tx.GetHash(), hashBase);
    tx.vout[0].nValue -= 10;
    EXPECT_EQ(tx.GetHash(), hashBase);
}

TEST_F(TransactionTest, DefaultsAndReset)
{
    COutPoint outpoint;
    EXPECT_TRUE(outpoint.IsNull());
    // An outpoint is null only when the hash is zero and the index is 0xffffffff. These two lines
    // each break one half of that.
    EXPECT_FALSE(COutPoint(uint256(), 0).IsNull());
    EXPECT_FALSE(COutPoint(HashOf(1), 0xffffffff).IsNull());

    CTxIn txin;
    EXPECT_TRUE(txin.prevout.IsNull());
    EXPECT_TRUE(txin.scriptSig.empty());
    EXPECT_EQ(txin.nSequence, 0xffffffffu);
    EXPECT_TRUE(txin.IsFinal());

    CTxOut txout;
    EXPECT_EQ(txout.nValue, -1);
    EXPECT_TRUE(txout.scriptPubKey.empty());
    EXPECT_TRUE(txout.IsNull());

    CTransaction tx = SimpleTx();
    tx.nVersion = 5;
    tx.nLockTime = 10;
    // SetNull clears the penalty as well, unlike reading from a stream, which keeps it.
    tx.nPenalty = 30;
    tx.SetNull();
    EXPECT_EQ(tx.nVersion, 1);
    EXPECT_TRUE(tx.vin.empty());
    EXPECT_TRUE(tx.vout.empty());
    EXPECT_EQ(tx.nLockTime, 0u);
    EXPECT_EQ(tx.nPenalty, 0);
}

TEST_F(TransactionTest, CopyKeepsPenaltyAndEqualityIgnoresIt)
{
    CTransaction tx = SimpleTx();
    tx.nPenalty = 50;
    CTransaction txCopy = tx;
    EXPECT_EQ(txCopy.nPenalty, 50);
    txCopy.nPenalty = 0;
    EXPECT_TRUE(txCopy == tx);

    txCopy.vin[0].nSequence = 1;
    EXPECT_TRUE(txCopy != tx);
    // Assigning undoes the sequence change, so the script is the only difference left for the next
    // comparison.
    txCopy = tx;
    txCopy.vout[0].scriptPubKey << OP_NOP;
    EXPECT_TRUE(txCopy != tx);
}

TEST_F(TransactionTest, OutPointOrderIsHashThenUnsignedIndex)
{
    // The 5 sits in the lowest byte and the 1 below in the highest. A comparison starting from the
    // first byte in memory would order the two the wrong way round.
    uint256 hashLow(5);
    uint256 hashHigh;
    hashHigh.begin()[31] = 1; // most significant byte
    EXPECT_TRUE(COutPoint(hashLow, 0xffffffff) < COutPoint(hashHigh, 0));
    // Taken as a signed number, 0xffffffff would be -1 and would sort before 1.
    EXPECT_TRUE(COutPoint(hashLow, 1) < COutPoint(hashLow, 0xffffffff));
    EXPECT_FALSE(COutPoint(hashLow, 1) < COutPoint(hashLow, 1));
    EXPECT_TRUE(COutPoint(hashLow, 1) == COutPoint(hashLow, 1));
}

TEST_F(TransactionTest, CoinbaseIsExactlyOneNullInput)
{
    CTransaction tx;
    EXPECT_FALSE(tx.IsCoinbase());
    tx.vin.push_back(CTxIn());
    EXPECT_TRUE(tx.IsCoinbase());
    tx.vin.push_back(CTxIn());
    EXPECT_FALSE(tx.IsCoinbase());
    tx.vin.resize(1);
    // The hash is still zero, but an index of 0 makes the outpoint an ordinary one, so a single
    // input is not enough.
    tx.vin[0].prevout.n = 0;
    EXPECT_FALSE(tx.IsCoinbase());
}

TEST_F(TransactionTest, CheckTransactionTable)
{
    struct Case
    {
        const char* name;
        CTransaction tx;
        bool fValid;
        const char* pszLog; // null: nothing logged
        // The penalty expected after one check that starts from zero. Duplicate outpoints are
        // refused with no log line and no points, so those rows have null and 0 although fValid is
        // false.
        int nPoints;
    };

    // Applies one change to a fresh valid transaction, so that a row fails for the reason it names
    // and the rows do not affect each other.
    auto with = [](auto fn) {
        CTransaction tx = SimpleTx();
        fn(tx);
        return tx;
    };
    auto coinbase = [](size_t nScriptSize) {
        CTransaction tx;
        tx.vin.push_back(CTxIn(COutPoint(), BytesScript(nScriptSize)));
        tx.vout.push_back(CTxOut(5000, BytesScript(6)));
        return tx;
    };
    // A transaction of exactly nSize bytes in network form (nSize well above 65,535).
    auto sized = [](unsigned int nSize) {
        CTransaction tx = SimpleTx();
        tx.vout[0].scriptPubKey.clear();
        unsigned int nBase = SerializedSize(tx) - 1; // without the 1-byte script length
        // A script longer than 65,535 bytes has a 5-byte length. For 1,000,000 bytes: the base is
        // 59, the script gets 1,000,000 - 59 - 5 = 999,936 bytes, and the three parts add up to
        // the size asked for.
        tx.vout[0].scriptPubKey = BytesScript(nSize - nBase - 5);
        EXPECT_EQ(SerializedSize(tx), nSize);
        return tx;
    };
    // Below MAX_MONEY (10^18) on its own, while two of them make 1.2 * 10^18. That is over the
    // limit but still fits a signed 64-bit number.
    const int64_t SIX_HUNDRED_QUADRILLION = 600000000000000000LL;

    std::vector<Case> cases = {
        {"valid", SimpleTx(), true, nullptr, 0},
        {"no inputs", with([](CTransaction& tx) { tx.vin.clear(); }), false,
         "CTransaction::CheckTransaction() : vin empty", 10},
        {"no inputs and no outputs", CTransaction(), false, "CTransaction::CheckTransaction() : vin empty",
         10},
        {"no outputs", with([](CTransaction& tx) { tx.vout.clear(); }), false,
         "CTransaction::CheckTransaction() : vout empty", 10},
        {"exactly the size limit", sized(1000000), true, nullptr, 0},
        {"one byte over the size limit", sized(1000001), false,
         "CTransaction::CheckTransaction() : size limits failed", 100},
        {"negative output", with([](CTransaction& tx) { tx.vout[0].nValue = -1; }), false,
         "CTransaction::CheckTransaction() : txout.nValue negative", 100},
        {"zero output", with([](CTransaction& tx) { tx.vout[0].nValue = 0; }), true, nullptr, 0},
        {"output of MAX_MONEY", with([](CTransaction& tx) { tx.vout[0].nValue = MAX_MONEY; }), true, nullptr,
         0},
        {"output above MAX_MONEY", with([](CTransaction& tx) { tx.vout[0].nValue = MAX_MONEY + 1; }), false,
         "CTransaction::CheckTransaction() : txout.nValue too high", 100},
        {"total above MAX_MONEY", with([&](CTransaction& tx) {
             tx.vout[0].nValue = SIX_HUNDRED_QUADRILLION;
             tx.vout.push_back(CTxOut(SIX_HUNDRED_QUADRILLION, BytesScript(6)));
         }),
         false, "CTransaction::CheckTransaction() : txout total out of range", 100},
        {"negative output after the total overflowed is not reached", with([&](CTransaction& tx) {
             tx.vout[0].nValue = SIX_HUNDRED_QUADRILLION;
             tx.vout.push_back(CTxOut(SIX_HUNDRED_QUADRILLION, BytesScript(6)));
             // Had the loop over the outputs gone this far, the negative-value message would be
             // logged. The total is thus checked after each output and not once at the end.
             tx.vout.push_back(CTxOut(-1, BytesScript(6)));
         }),
         false, "CTransaction::CheckTransaction() : txout total out of range", 100},
        {"duplicate outpoint", with([](CTransaction& tx) { tx.vin.push_back(tx.vin[0]); }), false, nullptr,
         0},
        {"duplicate outpoint with other scripts",
         with([](CTransaction& tx) { tx.vin.push_back(CTxIn(tx.vin[0].prevout, CScript() << OP_1, 3)); }),
         false, nullptr, 0},
        {"same hash, other index", with([](CTransaction& tx) { tx.vin.push_back(CTxIn(HashOf(1), 1)); }),
         true, nullptr, 0},
        {"coinbase script of 1 byte", coinbase(1), false,
         "CTransaction::CheckTransaction() : coinbase script size", 100},
        {"coinbase script of 2 bytes", coinbase(2), true, nullptr, 0},
        {"coinbase script of 100 bytes", coinbase(100), true, nullptr, 0},
        {"coinbase script of 101 bytes", coinbase(101), false,
         "CTransaction::CheckTransaction() : coinbase script size", 100},
        {"null prevout beside a real one", with([](CTransaction& tx) { tx.vin.push_back(CTxIn()); }), false,
         "CTransaction::CheckTransaction() : prevout is null", 10},
        {"two null prevouts are duplicates first", with([](CTransaction& tx) {
             // Both inputs are null and equal. The silent refusal shows that the search for
             // duplicates runs before the null check, which would log a line and add 10 points.
             tx.vin.clear();
             tx.vin.push_back(CTxIn());
             tx.vin.push_back(CTxIn());
         }),
         false, nullptr, 0},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CTransaction& tx = c.tx;
        // The penalty can be written through a const reference, which is also how
        // CheckTransaction, called on a const transaction, can add points.
        tx.nPenalty = 0;
        bool fResult;
        std::string strLog = CheckAndCapture(tx, fResult);
        EXPECT_EQ(fResult, c.fValid);
        EXPECT_EQ(strLog, c.pszLog ? std::string("ERROR: ") + c.pszLog + "\n" : std::string());
        EXPECT_EQ(tx.nPenalty, c.nPoints);
    }
}

TEST_F(TransactionTest, CheckTransactionAddsToEarlierPoints)
{
    CTransaction tx = SimpleTx();
    tx.vout.clear();
    tx.nPenalty = 5;
    bool fResult;
    CheckAndCapture(tx, fResult);
    CheckAndCapture(tx, fResult);
    EXPECT_FALSE(fResult);
    // Points add up and are not overwritten: 5 to start with, then 10 for the missing outputs in
    // each of the two checks.
    EXPECT_EQ(tx.nPenalty, 25);
}

TEST_F(TransactionTest, IsFinalTable)
{
    struct Case
    {
        uint32_t nLockTime;
        uint32_t nSequence;
        int nHeight;
        int64_t nTime;
        bool fFinal;
    };
    // One below the largest value, so the highest sequence number that still leaves the lock time
    // in force.
    const uint32_t NOT_FINAL = 0xfffffffe;
    // Lock values below 500,000,000 are heights, the rest are times. The lock has to be strictly
    // below the height or time given: 100 is not final at height 100 but is at 101. A lock of 0 is
    // final at once.
    const Case cases[] = {
        {0, NOT_FINAL, 0, 0, true},
        {100, NOT_FINAL, 100, 0, false},
        {100, 0xffffffff, 100, 0, true},
        {100, NOT_FINAL, 101, 0, true},
        {100, NOT_FINAL, 99, 2000000000, false}, // a height lock ignores the time
        {499999999, NOT_FINAL, 500000000, 0, true},
        {500000000, NOT_FINAL, 500000001, 500000000, false}, // a time lock ignores the height
        {500000000, NOT_FINAL, 0, 500000001, true},
        {0xffffffff, NOT_FINAL, 0, 0xffffffffLL, false},
        {0xffffffff, NOT_FINAL, 0, 0x100000000LL, true}, // compared as signed 64-bit numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "lock " << c.nLockTime << " height " << c.nHeight << " time " << c.nTime);
        CTransaction tx = SimpleTx();
        // The first input keeps the final sequence number, so the rows with NOT_FINAL show that
        // one such input is enough to keep the lock in force.
        tx.vin.push_back(CTxIn(HashOf(2), 0));
        tx.vin[1].nSequence = c.nSequence;
        tx.nLockTime = c.nLockTime;
        EXPECT_EQ(tx.IsFinal(c.nHeight, c.nTime), c.fFinal);
    }
}

TEST_F(TransactionTest, ValueOutChecksTheMoneyRange)
{
    CTransaction tx;
    EXPECT_EQ(tx.GetValueOut(), 0);
    tx.vout.push_back(CTxOut(MAX_MONEY - 1, CScript()));
    tx.vout.push_back(CTxOut(1, CScript()));
    // The limit itself is allowed: (MAX_MONEY - 1) + 1 is exactly MAX_MONEY.
    EXPECT_EQ(tx.GetValueOut(), MAX_MONEY);

    // With -1 as the last value the sum would be MAX_MONEY - 2, which is in range, so each output
    // has to be checked as well as the total.
    const std::vector<int64_t> vBadLast = {1, -1, MAX_MONEY + 1};
    for (int64_t nBad : vBadLast) {
        SCOPED_TRACE(nBad);
        CTransaction txBad = tx;
        txBad.vout.back().nValue = nBad;
        if (nBad == 1) txBad.vout.push_back(CTxOut(1, CScript())); // total one above MAX_MONEY
        // Caught by hand and not with EXPECT_THROW, so that the message can be compared too.
        try {
            txBad.GetValueOut();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CTransaction::GetValueOut() : value out of range");
        }
    }
}

TEST_F(TransactionTest, SpentOutputsThroughTheFetchedInputs)
{
    // Stand-in for the chain layer's map: hash -> (index record, transaction).
    std::map<uint256, std::pair<int, CTransaction>> inputs;
    CTransaction txPrev;
    txPrev.vin.push_back(CTxIn(HashOf(9), 0));
    CScript scriptRedeem = CScript() << OP_2 << OP_CHECKMULTISIG;
    CScript scriptP2SH = CScript() << OP_HASH160 << Hash160(scriptRedeem.begin(), scriptRedeem.end())
                                   << OP_EQUAL;
    txPrev.vout.push_back(CTxOut(1000, CScript() << OP_CHECKSIG));
    txPrev.vout.push_back(CTxOut(2000, scriptP2SH));
    // The key is the hash of the finished transaction. Adding an output after this line would
    // leave the entry under a hash that no longer matches.
    inputs[txPrev.GetHash()] = std::make_pair(0, txPrev);

    CTransaction tx;
    tx.vin.push_back(CTxIn(txPrev.GetHash(), 0, CScript() << OP_CHECKSIG));
    // The redeem script is pushed as one piece of data, which is where the pay-to-script-hash
    // count finds it.
    tx.vin.push_back(
        CTxIn(txPrev.GetHash(), 1,
              CScript() << std::vector<unsigned char>(scriptRedeem.begin(), scriptRedeem.end())));
    tx.vout.push_back(CTxOut(2500, CScript()));

    // Compares addresses: the result refers to the output held in the map and is not a copy, so it
    // is valid only as long as the map entry is.
    EXPECT_EQ(&tx.GetOutputFor(tx.vin[1], inputs), &inputs[txPrev.GetHash()].second.vout[1]);
    EXPECT_EQ(tx.GetValueIn(inputs), 3000);
    // Only the redeem script counts, accurately: OP_2 OP_CHECKMULTISIG is 2.
    EXPECT_EQ(tx.CountP2SHSigOps(inputs), 2u);
    // The scripts themselves: OP_CHECKSIG in the first scriptSig, none in the push, none out.
    EXPECT_EQ(tx.GetBasicSigOpCount(), 1u);

    CTxIn txinMissing(HashOf(3), 0);
    // The previous transaction has outputs 0 and 1, so 2 is the first index out of range.
    CTxIn txinOutOfRange(txPrev.GetHash(), 2);
    const std::pair<const CTxIn*, const char*> failures[] = {
        {&txinMissing, "CTransaction::GetOutputFor() : prevout.hash not found"},
        {&txinOutOfRange, "CTransaction::GetOutputFor() : prevout.n out of range"},
    };
    for (const auto& failure : failures) {
        try {
            tx.GetOutputFor(*failure.first, inputs);
            ADD_FAILURE() << "no exception for " << failure.second;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), failure.second);
        }
    }

    // A coinbase spends nothing, whatever the map holds.
    CTransaction txCoinbase;
    // The null outpoint is not in the map, and looking it up would throw. A coinbase must
    // therefore be recognized before any lookup.
    txCoinbase.vin.push_back(CTxIn(COutPoint(), CScript() << OP_1 << OP_1));
    EXPECT_EQ(txCoinbase.GetValueIn(inputs), 0);
    EXPECT_EQ(txCoinbase.CountP2SHSigOps(inputs), 0u);
}

TEST_F(TransactionTest, BasicSigOpCountIsInaccurate)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(HashOf(1), 0, CScript() << OP_CHECKSIGVERIFY));
    tx.vout.push_back(CTxOut(1, CScript() << OP_2 << OP_CHECKMULTISIG));
    tx.vout.push_back(CTxOut(1, CScript() << OP_CHECKSIG << OP_CHECKSIG));
    // The bare OP_CHECKMULTISIG counts as 20 even with OP_2 in front of it, where the accurate
    // count of a redeem script gives 2.
    EXPECT_EQ(tx.GetBasicSigOpCount(), 1u + 20u + 2u);
}

TEST_F(TransactionTest, TextForms)
{
    uint256 hash;
    hash.SetFromHex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ(COutPoint(hash, 3).ToString(), "COutPoint(0123456789, 3)");
    // The index 0xffffffff is printed as a signed number.
    EXPECT_EQ(COutPoint().ToString(), "COutPoint(0000000000, -1)");

    CTxIn txinCoinbase(COutPoint(), CScript() << OP_1 << std::vector<unsigned char>{0xde, 0xad});
    // For a coinbase the script is shown as raw hex: 51 is OP_1, 02 the length of the push, dead
    // the data.
    EXPECT_EQ(txinCoinbase.ToString(), "CTxIn(COutPoint(0000000000, -1), coinbase 5102dead)");

    // The 12 bytes give exactly 24 hex characters, so OP_CHECKSIG is cut off completely.
    CTxIn txin(hash, 1, CScript() << std::vector<unsigned char>(12, 0x11) << OP_CHECKSIG, 7);
    // The script text cut to 24 characters.
    EXPECT_EQ(txin.ToString(),
              "CTxIn(COutPoint(0123456789, 1), scriptSig=111111111111111111111111, nSequence=7)");

    // A 5-byte script is printed as an error, even though the value is valid.
    EXPECT_EQ(CTxOut(123, BytesScript(5)).ToString(), "CTxOut(error)");
    // The value is printed with eight decimals: 1234567890123 / 10^8 = 12345.67890123. The script
    // text is cut to 30 characters, which leaves six of the 20 data bytes.
    CTxOut txout(1234567890123LL, CScript() << OP_DUP << OP_HASH160 << std::vector<unsigned char>(20, 0xab));
    EXPECT_EQ(txout.ToString(), "CTxOut(nValue=12345.67890123, scriptPubKey=OP_DUP OP_HASH160 abababababab)");

    CTransaction tx;
    tx.vin.push_back(txin);
    tx.vout.push_back(txout);
    tx.nLockTime = 12;
    std::string strExpected = "CTransaction(hash=" + tx.GetHash().ToHexPrefix(10) +
                              ", ver=1, vin.size=1, vout.size=1, nLockTime=12)\n"
                              "    " +
                              txin.ToString() + "\n    " + txout.ToString() + "\n";
    EXPECT_EQ(tx.ToString(), strExpected);
}

TEST_F(TransactionTest, MoneyRange)
{
    EXPECT_TRUE(MoneyRange(0));
    // Both ends of the range, 0 and MAX_MONEY, belong to it.
    EXPECT_TRUE(MoneyRange(MAX_MONEY));
    EXPECT_FALSE(MoneyRange(-1));
    EXPECT_FALSE(MoneyRange(MAX_MONEY + 1));
    EXPECT_EQ(MAX_MONEY, 1000000000LL * 1000000000LL);
}
