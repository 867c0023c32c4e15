// IRC discovery: nickname encoding, the line exchanges, and whole sessions against a scripted IRC
// server on loopback.
#include "net/ircseed.h"

#include "common/logcapture.h"
#include "crypto/hash.h"
#include "net/addrman.h"
#include "net/localaddress.h"
#include "net/loopbackserver.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "script/base58.h"
#include "util/args.h"
#include "util/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

using namespace nettest;
using testing::HasSubstr;

namespace {

// Port 0 is only the default for texts without a port, and the texts passed here carry their own.
// The last argument switches off name lookup.
CService Service(const char* psz)
{
    return CService(psz, 0, false);
}

// The Base58 text of the bytes followed by their 4 check bytes.
std::string WithCheck(std::vector<unsigned char> vch)
{
    // The hash must be taken before the insert below, because the check covers the payload alone
    // and the insert makes vch longer.
    const uint256 hash = DoubleSha256(vch.begin(), vch.end());
    vch.insert(vch.end(), hash.begin(), hash.begin() + 4);
    return EncodeBase58(vch);
}

} // namespace

TEST(IrcNick, EncodesAddressAndPortWithACheck)
{
    const std::string strNick = EncodeIrcNick(Service("1.2.3.4:33112"));
    // The payload is the 4 address bytes, then the port with its high byte first: 33112 = 0x8158,
    // so 0x81 and 0x58. The leading "u" stands outside the Base58 text and the check.
    EXPECT_EQ(strNick, "u" + WithCheck({1, 2, 3, 4, 0x81, 0x58}));
    CService addr;
    ASSERT_TRUE(DecodeIrcNick(strNick, addr));
    EXPECT_EQ(addr.ToText(), "1.2.3.4:33112");

    // The payload has room for 4 address bytes only, so an IPv6 address gives an empty nickname
    // instead of a cut one.
    EXPECT_EQ(EncodeIrcNick(Service("[2001:4860::8888]:33112")), "");
}

TEST(IrcNick, NicknamesThatDoNotDecode)
{
    std::string strGood = EncodeIrcNick(Service("1.2.3.4:33112"));
    std::string strBadCheck = strGood;
    // The replacement always differs from the old character and is itself a Base58 digit. The text
    // still decodes, and the changed digit alters its low end, where the check bytes are.
    strBadCheck.back() = strBadCheck.back() == '2' ? '3' : '2';
    // In order: nothing after the prefix, the four characters that Base58 leaves out, and a first
    // letter other than "u".
    const char* vpsz[] = {"u", "u0OIl", "x12345"};
    CService addr;
    EXPECT_FALSE(DecodeIrcNick(strBadCheck, addr));
    // WithCheck gives these two payloads correct check bytes, so the wrong length is the only
    // ground for refusing them. Exactly 6 bytes are wanted.
    EXPECT_FALSE(DecodeIrcNick("u" + WithCheck({1, 2, 3, 4, 5}), addr)) << "5 bytes";
    EXPECT_FALSE(DecodeIrcNick("u" + WithCheck({1, 2, 3, 4, 5, 6, 7}), addr)) << "7 bytes";
    for (const char* psz : vpsz)
        EXPECT_FALSE(DecodeIrcNick(psz, addr)) << psz;
}

namespace {

// A connected pair of loopback sockets: the node's end and the server's.
struct CIrcLink
{
    SOCKET hNode = INVALID_SOCKET;
    SOCKET hServer = INVALID_SOCKET;
    CIrcLink()
    {
        int fd[2];
        // A socket pair is connected from the start, so no port, listener or second thread is
        // needed. If it fails, the constructor throws before there is a descriptor to close.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0)
            throw std::runtime_error("socketpair");
        hNode = fd[0];
        hServer = fd[1];
    }
    ~CIrcLink()
    {
        CloseSocket(hNode);
        CloseSocket(hServer);
    }
};

} // namespace

TEST(IrcLines, PingIsAnsweredAtOnceAndNotReturned)
{
    CIrcLink link;
    SendText(link.hServer, "PING :irc.example 12345\r\n:srv NOTICE me :hello\r\n");
    std::string strLine;
    // A single call has to get past the PING: it answers that line itself, reads on and hands back
    // the NOTICE.
    std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(ReceiveIrcLine(link.hNode, strLine, 2000)); });
    EXPECT_EQ(strLine, ":srv NOTICE me :hello");
    std::string strPong = ReadUntilQuiet(link.hServer, 100);
    // Everything after the command word comes back as it was sent, and the expected text ends in a
    // carriage return without a line feed.
    EXPECT_EQ(strPong, "PONG :irc.example 12345\r");
    // Other sends may be logged with this text, but the answer to a PING must not be.
    EXPECT_THAT(strLog, testing::Not(HasSubstr("IRC SENDING")));
}

TEST(IrcLines, MatchesAndReplyCodes)
{
    CIrcLink link;
    // The lines are queued in one go and used up by two calls. The first NOTICE holds none of the
    // wanted texts and is skipped, and the second ends the first call. The 001 line and the
    // one-word line "x", which has no reply code at all, are then skipped on the way to 302.
    SendText(link.hServer, ":srv NOTICE * :*** Looking up your hostname\r\n"
                           ":srv NOTICE * :*** Couldn't look up your hostname\r\n"
                           ":srv 001 me :Welcome\r\n"
                           "x\r\n"
                           ":srv 302 me :me=+user@10.0.0.1\r\n");
    std::string strLine;
    CaptureDebugLog([&] {
        // The result is the position of the matching text, counted from 1: "Couldn't look up your
        // hostname" is the third, so 3. That leaves 0 free to mean that no match came.
        EXPECT_EQ(ReceiveUntilMatch(link.hNode, 2000, "Found your hostname", "using your IP address instead",
                                    "Couldn't look up your hostname", "ignoring hostname"),
                  3);
        EXPECT_TRUE(ReceiveReplyCode(link.hNode, "302", strLine, 2000));
    });
    // The whole line is handed back, prefix and code included.
    EXPECT_EQ(strLine, ":srv 302 me :me=+user@10.0.0.1");
    // With the other end closed no line can arrive, and the wait ends with 0.
    CloseSocket(link.hServer);
    CaptureDebugLog([&] { EXPECT_EQ(ReceiveUntilMatch(link.hNode, 2000, "anything"), 0); });
}

TEST(IrcLines, UserhostRepliesAreReadAsAddressTextsOnly)
{
    struct Case
    {
        const char* pszReply;
        const char* pszAddress; // null: no address
    } cases[] = {
        {":srv 302 me :me=+user@10.0.0.1\r\n", "10.0.0.1"},
        {":srv 302 me :me=+u@ser@203.0.114.5\r\n", "203.0.114.5"},
        {":srv 302 me :me=+user@localhost\r\n", nullptr},
        {":srv 302 me :me=+user@host.example\r\n", nullptr},
        {":srv 302 me\r\n", nullptr},
        {":srv 302 me :me=+user\r\n", nullptr},
    };
    for (const Case& c : cases) {
        CIrcLink link;
        // The reply is written before the question is asked. The socket buffers it, so one thread
        // can play both sides.
        SendText(link.hServer, c.pszReply);
        CNetAddr ip;
        bool fFound = false;
        CaptureDebugLog([&] { fFound = GetIPFromIRC(link.hNode, "me", ip, 300); });
        // The question goes out in every case, whatever the reply turns out to be.
        EXPECT_EQ(ReadUntilQuiet(link.hServer, 50), "USERHOST me\r");
        EXPECT_EQ(fFound, c.pszAddress != nullptr) << c.pszReply;
        if (c.pszAddress) {
            EXPECT_EQ(ip.ToText(), c.pszAddress);
        }
    }
}

namespace {

// Runs whole sessions with RunIrcSeed against a loopback server. The settings are process-wide, so
// SetUp puts them in a state where the session may run and TearDown takes them back. After a
// change to mapArgValues the options must be read and set again, which is why tests repeat that
// pair of calls.
class IrcSeedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NetState().fDiscoverLocal = true;
        NetState().fListenDisabled = false;
        mapArgValues["-irc"] = "1";
        SetNetOptions(ReadNetOptions());
    }
    void TearDown() override
    {
        // Tests raise this flag to make RunIrcSeed return. Left raised, it would also end the
        // sessions of later tests.
        fShuttingDown = false;
        for (const char* psz : {"-irc", "-connect", "-port"})
            mapArgValues.erase(psz);
        SetNetOptions(ReadNetOptions());
    }

    CIrcSeedOptions OptionsFor(const CLoopbackServer& server)
    {
        CIrcSeedOptions options;
        options.server = CIrcServerSetting{"127.0.0.1", "127.0.0.1", server.Port()};
        // The log gives waits in seconds, such as 71 or 138. A step of one millisecond lets them
        // pass within the short sleeps of these tests.
        options.nWaitStepMillis = 1;
        options.nLineTimeoutMillis = 3000;
        return options;
    }
};

// Reads lines from the node until one begins with strStart; every line read goes to vSeen.
bool ExpectLine(SOCKET hSocket, const std::string& strStart, std::vector<std::string>& vSeen)
{
    // A failed read, such as a timeout after 3 seconds, ends the loop with false. Lines that do
    // not match stay in vSeen, so a test can check what came before the awaited line too. A line
    // shorter than strStart simply does not match.
    std::string strLine;
    while (ReadClientLine(hSocket, strLine, 3000)) {
        vSeen.push_back(strLine);
        if (strLine.compare(0, strStart.size(), strStart) == 0) return true;
    }
    return false;
}

} // namespace

TEST_F(IrcSeedTest, ARegisteredSessionAnnouncesItselfAndLearnsTheMembersAddresses)
{
    // This port ends up in the nickname the node builds for itself, which is compared below.
    mapArgValues["-port"] = "33112";
    SetNetOptions(ReadNetOptions());
    const std::string strMember1 = EncodeIrcNick(Service("8.8.8.8:33112"));
    const std::string strMember2 = EncodeIrcNick(Service("9.9.9.9:33113"));
    std::vector<std::string> vSeen;
    CLoopbackServer server([&](SOCKET hSocket) {
        SendText(hSocket, "NOTICE AUTH :*** Found your hostname\r\n");
        // The NICK line comes first and is recorded on the way. The blank after USER matters,
        // since "USERHOST" would match without it.
        if (!ExpectLine(hSocket, "USER ", vSeen)) return;
        SendText(hSocket, ":srv 001 x :Welcome\r\n:srv 004 x srv v1\r\n");
        if (!ExpectLine(hSocket, "USERHOST ", vSeen)) return;
        // This tells the node its own address, from which it must make its second NICK and a local
        // address entry.
        SendText(hSocket, ":srv 302 x :x=+user@203.0.114.5\r\n");
        if (!ExpectLine(hSocket, "WHO ", vSeen)) return;
        // In a WHO reply the nickname is the eighth word, after the channel, user, host and
        // server. In the JOIN lines that follow it stands between ':' and '!'.
        SendText(hSocket, ":srv 352 me #solvenar00 user host srv " + strMember1 + " H :0 real\r\n");
        SendText(hSocket, ":" + strMember2 + "!user@host JOIN :#solvenar00\r\n");
        // Neither of the next two names may add an address: one lacks the "u" prefix, the other
        // has it but does not decode.
        SendText(hSocket, ":xnick!user@host JOIN :#solvenar00\r\n");
        SendText(hSocket, ":ubadnick!user@host JOIN :#solvenar00\r\n");
        // The node handles lines in order, so its PONG shows that it is done with the members
        // above. Only then may the session be stopped, or the address checks could come too early.
        SendText(hSocket, "PING :tok\r\n");
        ExpectLine(hSocket, "PONG", vSeen);
        fShuttingDown = true;
    });

    std::string strLog = CaptureDebugLog([&] { RunIrcSeed(OptionsFor(server)); });

    // Without a local address the first nickname is random; the server's view of the node's
    // address then names it.
    ASSERT_GE(vSeen.size(), 6u);
    EXPECT_THAT(vSeen[0], testing::MatchesRegex("NICK x[0-9]+"));
    // Drops the 5 characters of "NICK ", leaving the random name that the next two lines must
    // repeat.
    const std::string strNick = vSeen[0].substr(5);
    EXPECT_EQ(vSeen[1], "USER " + strNick + " 8 * : " + strNick);
    EXPECT_EQ(vSeen[2], "USERHOST " + strNick);
    EXPECT_EQ(vSeen[3], "NICK " + EncodeIrcNick(Service("203.0.114.5:33112")));
    EXPECT_EQ(vSeen[4], "JOIN #solvenar00");
    EXPECT_EQ(vSeen[5], "WHO #solvenar00");
    EXPECT_EQ(vSeen.back(), "PONG :tok");

    // The address from the 302 reply is also kept as a local one, with the score of this source.
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("203.0.114.5", false)), LOCAL_SCORE_IRC);
    CPeerAddressEntry entry;
    ASSERT_TRUE(NetState().addrManager.GetEntry(CNetAddr("8.8.8.8", false), entry));
    // The source recorded for a learned address is the IRC server, not the member.
    EXPECT_EQ(entry.addrSource.ToText(), "127.0.0.1");
    ASSERT_TRUE(NetState().addrManager.GetEntry(CNetAddr("9.9.9.9", false), entry));
    // Member 2 uses 33113 while the node itself uses 33112, so the port must have come from the
    // nickname.
    EXPECT_EQ(entry.GetPortNumber(), 33113);
    // Just the two members: the odd nicknames and the node's own address add nothing.
    EXPECT_EQ(NetState().addrManager.GetCount(), 2);
    EXPECT_THAT(strLog, HasSubstr("IRC got who\n"));
    EXPECT_THAT(strLog, HasSubstr("IRC got new address: 9.9.9.9:33113\n"));
    EXPECT_THAT(strLog, HasSubstr("IRC decode failed\n"));
}

TEST_F(IrcSeedTest, ANodeWithALocalAddressRegistersUnderItsEncodedNickname)
{
    mapArgValues["-port"] = "33112";
    SetNetOptions(ReadNetOptions());
    // With a local address known before the session starts, the very first NICK can be the encoded
    // one.
    AddLocal(CService("203.0.114.6:33112", 0, false), LOCAL_SCORE_MANUAL);
    std::vector<std::string> vSeen;
    CLoopbackServer server([&](SOCKET hSocket) {
        SendText(hSocket, ":srv NOTICE * :*** Couldn't look up your hostname\r\n");
        // The result is not looked at, so that the shutdown flag is raised even when no NICK
        // comes. The size check below then reports the missing line.
        ExpectLine(hSocket, "NICK ", vSeen);
        fShuttingDown = true;
    });
    CaptureDebugLog([&] { RunIrcSeed(OptionsFor(server)); });
    ASSERT_EQ(vSeen.size(), 1u);
    EXPECT_EQ(vSeen[0], "NICK " + EncodeIrcNick(Service("203.0.114.6:33112")));
}

TEST_F(IrcSeedTest, FailuresWaitLongerEachTime)
{
    // The server hangs up before greeting, three times over.
    CLoopbackServer server([](SOCKET) {}, 3);
    std::string strLog = CaptureDebugLog([&] {
        // RunIrcSeed keeps reconnecting until shutdown, so it needs its own thread while this one
        // watches the server.
        std::thread thread([&] { RunIrcSeed(OptionsFor(server)); });
        while (server.Accepted() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The third connection has only been accepted at this point. The pause gives the node time
        // to notice the hang-up and log its third wait before it is stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fShuttingDown = true;
        thread.join();
    });
    // The numbers fit a wait that grows by a tenth and 60 seconds each time, in whole seconds: 10
    // gives 11 + 60 = 71, then 78 + 60 = 138, then 151 + 60 = 211.
    const size_t n71 = strLog.find("IRC waiting 71 seconds to reconnect\n");
    const size_t n138 = strLog.find("IRC waiting 138 seconds to reconnect\n");
    const size_t n211 = strLog.find("IRC waiting 211 seconds to reconnect\n");
    ASSERT_NE(n71, std::string::npos);
    ASSERT_NE(n138, std::string::npos);
    ASSERT_NE(n211, std::string::npos);
    EXPECT_LT(n71, n138);
    EXPECT_LT(n138, n211);
}

TEST_F(IrcSeedTest, ANicknameInUseWaitsTenSeconds)
{
    // Set on the server's thread and polled on the test's, hence atomic.
    std::atomic<bool> fRefused{false};
    CLoopbackServer server([&](SOCKET hSocket) {
        SendText(hSocket, "NOTICE AUTH :*** Found your hostname\r\n");
        std::string strLine;
        ReadClientLine(hSocket, strLine);
        SendText(hSocket, ":srv 433 * x :Nickname is already in use\r\n");
        // Until the node hangs up.
        ReadUntilQuiet(hSocket, 5000);
        // Raised only after the read above has ended, so the node has normally dropped the
        // connection by then.
        fRefused = true;
    });
    std::string strLog = CaptureDebugLog([&] {
        std::thread thread([&] { RunIrcSeed(OptionsFor(server)); });
        while (!fRefused)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fShuttingDown = true;
        thread.join();
    });
    // The two lines must follow each other directly. A name in use waits 10 seconds, not the 71
    // that follow a hang-up.
    EXPECT_THAT(strLog, HasSubstr("IRC name already in use\nIRC waiting 10 seconds to reconnect\n"));
}

TEST_F(IrcSeedTest, DoesNothingWithConnectWithoutListeningOrSwitchedOff)
{
    CLoopbackServer server([](SOCKET) {});
    for (int nCase = 0; nCase < 3; nCase++) {
        // Called by hand so that each round starts from fresh settings and changes just one of
        // them.
        TearDown();
        SetUp();
        if (nCase == 0) mapArgValues["-connect"] = "";
        if (nCase == 1) NetState().fListenDisabled = true;
        if (nCase == 2) mapArgValues["-irc"] = "0";
        SetNetOptions(ReadNetOptions());
        // Nothing raises the shutdown flag here, so RunIrcSeed has to return by itself, before it
        // logs or connects.
        std::string strLog = CaptureDebugLog([&] { RunIrcSeed(OptionsFor(server)); });
        EXPECT_EQ(strLog, "") << nCase;
    }
    EXPECT_EQ(server.Accepted(), 0);
}
