// Reading the pool miner's output: which lines count, which pattern a line stands for, the thread
// number and speed of a speed line, the time of a line, and the cutting of the output into lines.
#include "qt/poolmineroutput.h"

#include <gtest/gtest.h>

namespace {

const QString kStamp = QStringLiteral("[2013-05-04 21:07:09] ");

TEST(PoolMinerOutputTest, OnlyBracketedLinesThatAreNoProtocolDumpsCount)
{
    const struct {
        const char* line;
        bool considered;
    } cases[] = {
        {"[2013-05-04 21:07:09] accepted: 1/1 (100.00%), 2.50 khash/s (yay!!!)", true},
        {" [2013-05-04 21:07:09] accepted (yay!!!)", false}, // not at the start
        {"accepted (yay!!!)", false},
        {"[2013-05-04 21:07:09] JSON protocol request: (yay!!!)", false},
        {"[2013-05-04 21:07:09] HTTP hdr(X-Long-Polling): /lp", false},
        {"[2013-05-04 21:07:09] json protocol (yay!!!)", true}, // the tests are case-sensitive
        {"[", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsConsideredPoolMinerLine(QString::fromUtf8(c.line)), c.considered) << c.line;
}

// The first pattern the line contains decides, in the fixed order; a share line that also looks
// like a speed line is a share only.
TEST(PoolMinerOutputTest, TheFirstPatternInOrderDecides)
{
    using P = PoolMinerPattern;
    const struct {
        const char* text;
        PoolMinerPattern pattern;
    } cases[] = {
        {"accepted: 1/1 (100.00%), thread 0: 2.50 khash/s (yay!!!)", P::ShareAccepted},
        {"accepted: 1/2 (50.00%), 2.50 khash/s (booooo)", P::ShareRejected},
        {"(booooo) (yay!!!)", P::ShareAccepted},
        {"LONGPOLL detected new block", P::NewBlock},
        {"LONGPOLL detected new block (booooo)", P::ShareRejected},
        {"Supported options:", P::BadOptions},
        {"HTTP request failed: The requested URL returned error: 403", P::AuthRefused},
        {"HTTP request failed: couldn't connect to host", P::HttpFailed},
        {"JSON-RPC call failed, retry after 30 seconds", P::RpcFailed},
        {"thread 3: 4096 hashes, 1.25 khash/s", P::ThreadSpeed},
        {"thread 3: 4096 hashes", P::None},
        {"threads 3: 1.25 khash/s", P::None},
        {"4 miner threads started, using 'scrypt' algorithm.", P::None},
        {"Long-polling activated for http://127.0.0.1:9332/LP", P::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPoolMinerLine(kStamp + QString::fromUtf8(c.text)), c.pattern) << c.text;
}

// The thread number is the whole decimal after the first "thread " (two-digit threads exist).
TEST(PoolMinerOutputTest, TheThreadNumberIsTheWholeDecimal)
{
    const struct {
        const char* text;
        int thread;
    } cases[] = {
        {"thread 0: 4096 hashes, 1.25 khash/s", 0},
        {"thread 7: 4096 hashes, 1.25 khash/s", 7},
        {"thread 10: 4096 hashes, 1.25 khash/s", 10},
        {"thread 12: 4096 hashes, 1.25 khash/s", 12},
        {"thread 99: 4096 hashes, 1.25 khash/s", 99},
        {"thread 4 and thread 5: 1.25 khash/s", 4},
        {"thread x: 4096 hashes, 1.25 khash/s", 0},
        {"thread : 1.25 khash/s", 0},
        {"thread 99999999999: 1.25 khash/s", 0}, // beyond an int
    };
    for (const auto& c : cases)
        EXPECT_EQ(PoolMinerThreadNumber(kStamp + QString::fromUtf8(c.text)), c.thread) << c.text;
}

TEST(PoolMinerOutputTest, TheSpeedIsTheNumberBeforeTheUnit)
{
    const struct {
        const char* text;
        double speed;
    } cases[] = {
        {"thread 1: 4096 hashes, 2.50 khash/s", 2.5},
        {"thread 1: 4096 hashes, 2.50 khash/s\r", 2.5}, // CRLF output
        {"thread 11: 123456 hashes, 1234.56 khash/s", 1234.56},
        {"thread 1: 4096 hashes, 0.00 khash/s", 0},
        {"thread 1: 4096 hashes, fast khash/s", 0},
        {"thread 1: 4096 hashes, inf khash/s", 0},
        {"thread 1: 4096 hashes, nan khash/s", 0},
        {"thread 1: 4096 hashes, -2.00 khash/s", 0},
        {"thread 1: 4096 hashes 2.50 khash/s", 0}, // no comma
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PoolMinerThreadSpeed(kStamp + QString::fromUtf8(c.text)), c.speed) << c.text;
}

TEST(PoolMinerOutputTest, TheTimeIsTheTimeOfDayOfTheStamp)
{
    EXPECT_EQ(PoolMinerTimeOfDay(kStamp + "accepted (yay!!!)"), "21:07:09");
    EXPECT_EQ(PoolMinerTimeOfDay("[2013-05-04 21:07:09]"), "21:07:09");
    EXPECT_EQ(PoolMinerTimeOfDay("no stamp (yay!!!)"), "");
    EXPECT_EQ(PoolMinerTimeOfDay("[short]"), "");
}

// A line is handed on only once its line feed has arrived, however the output is cut.
TEST(PoolMinerOutputTest, ALineIsKeptUntilItsLineFeed)
{
    PoolMinerLineBuffer buffer;
    EXPECT_EQ(buffer.feed("[a] first\n[b] sec"), QStringList{"[a] first"});
    EXPECT_EQ(buffer.pendingBytes(), "[b] sec");
    EXPECT_EQ(buffer.feed("ond, 2."), QStringList());
    EXPECT_EQ(buffer.feed("50 khash/s\r\n\n\n[c] third\n"), (QStringList{"[b] second, 2.50 khash/s\r", "[c] third"}));
    EXPECT_TRUE(buffer.pendingBytes().isEmpty());

    // A UTF-8 character cut between two reads comes out whole.
    const QByteArray snowman = QString::fromUtf8("\u2603").toUtf8();
    EXPECT_EQ(buffer.feed("[d] " + snowman.left(1)), QStringList());
    EXPECT_EQ(buffer.feed(snowman.mid(1) + "\n"), QStringList{QString::fromUtf8("[d] \u2603")});

    buffer.feed("[e] half");
    buffer.clear();
    EXPECT_EQ(buffer.feed("line\n"), QStringList{"line"});
}

TEST(PoolMinerOutputTest, AReadEndsAtANulAndAnEndlessLineIsDropped)
{
    PoolMinerLineBuffer buffer;
    EXPECT_EQ(buffer.feed(QByteArray("[a] one\n[b] tw\0o\n", 17)), QStringList{"[a] one"});
    EXPECT_EQ(buffer.feed("o\n"), QStringList{"[b] two"});

    EXPECT_EQ(buffer.feed(QByteArray(PoolMinerLineBuffer::kMaxPendingBytes, 'x')), QStringList());
    EXPECT_EQ(buffer.pendingBytes().size(), PoolMinerLineBuffer::kMaxPendingBytes);
    EXPECT_EQ(buffer.feed("y"), QStringList());
    EXPECT_TRUE(buffer.pendingBytes().isEmpty());
    EXPECT_EQ(buffer.feed("[c] after\n"), QStringList{"[c] after"});
}

} // namespace
