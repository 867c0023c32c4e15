// Two nodes, each in a process of its own (the chain state is per process): one has the fixture
// chain and serves it, the other starts empty. Each node's peer record for the other is wired to
// a socket pair: what one node's handler queues in its send buffer goes into the other's receive
// buffer.
#include "common/chainread.h"
#include "net/peertestenv.h"

#include "chain/chainstate.h"
#include "net/messageloop.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nettest;

namespace {

// One node of the pair: the peer-test environment, set up and torn down by hand.
class CTestNode : public PeerTest
{
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}

    using NodeTest::Blocks;
    using NodeTest::ImportBlocks;
    using PeerTest::AddPeer;
    using FixtureChainTest::vMain;
    using FixtureChainTest::vSide;
};

// Moves what arrived on the socket into the peer's receive buffer, runs one handler cycle and
// writes what it queued. False once the other end has closed.
bool PumpOnce(int fd, CPeerNode* pnode)
{
    char buf[65536];
    while (true) {
        const ssize_t n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) {
            AppendReceived(pnode, std::vector<unsigned char>(buf, buf + n));
            continue;
        }
        if (n == 0) return false;
        break;
    }
    RunMessageCycle();
    const std::vector<unsigned char> vch = TakeSendBytes(pnode);
    for (size_t nDone = 0; nDone < vch.size();) {
        const ssize_t n = send(fd, vch.data() + nDone, vch.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

uint256 Tip()
{
    LOCK(ChainState().cs_main);
    return ChainState().hashBestChain;
}

// Pumps until the tip is hashWanted; false when it is not reached within a minute (a hang guard,
// not a speed goal: the exchange takes a fraction of a second).
bool PumpUntilTip(int fd, CPeerNode* pnode, const uint256& hashWanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Tip() != hashWanted) {
        if (std::chrono::steady_clock::now() > deadline || !PumpOnce(fd, pnode)) return false;
    }
    return true;
}

// The serving node: the main branch, then (when told with 'S' on the control pipe) the heavier
// side branch. Runs until the other node closes the connection.
int RunServingNode(int fd, int fdControl)
{
    CTestNode node;
    node.Start();
    if (::testing::Test::HasFatalFailure()) return 1;
    if (!node.ImportBlocks(node.Blocks(node.vMain, 1, 91))) return 2;
    CPeerNode* pnode = node.AddPeer(PeerAddress("198.51.100.2", 40000), true);
    fcntl(fdControl, F_SETFL, O_NONBLOCK);
    while (PumpOnce(fd, pnode)) {
        char ch;
        if (read(fdControl, &ch, 1) == 1 && ch == 'S' && !node.ImportBlocks(node.Blocks(node.vSide, 0, 5)))
            return 3;
    }
    node.Stop();
    return ::testing::Test::HasFailure() ? 4 : 0;
}

} // namespace

TEST(BlockSync, AnEmptyNodeCatchesUpThroughGetblocksAndFollowsAHeavierBranch)
{
    int fds[2], control[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_EQ(pipe(control), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        close(control[1]);
        dbtest::UseOwnTestBaseDirectoryInChild();
        const int nRet = RunServingNode(fds[1], control[0]);
        boost::system::error_code ec;
        boost::filesystem::remove_all(dbtest::TestBaseDirectory(), ec);
        _exit(nRet);
    }
    close(fds[1]);
    close(control[0]);

    CTestNode node;
    node.Start();
    ASSERT_EQ(Tip(), node.vMain[0].block.GetHash());
    // This node connects to the serving one: its "version" goes out first.
    CPeerNode* pnode = node.AddPeer(PeerAddress("198.51.100.1", 32112), false);
    EXPECT_TRUE(PumpUntilTip(fds[0], pnode, node.vMain[90].block.GetHash()));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

    ASSERT_EQ(write(control[1], "S", 1), 1);
    EXPECT_TRUE(PumpUntilTip(fds[0], pnode, node.vSide[4].block.GetHash()));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 91);

    close(fds[0]);
    close(control[1]);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    node.Stop();
}
