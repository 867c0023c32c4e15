// Three node processes on 127.0.0.2, 127.0.0.3 and 127.0.0.4, with -connect and discovery off:
// the fixture chain held by the first reaches the second, which connects to it, and then the
// third, which connects only to the second. Each process is stopped with SIGTERM and must stop its
// threads and write its peers file.
#include "common/blockfixtures.h"
#include "common/tempdir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A port that was free on the address a moment ago.
uint16_t PickFreePort(const char* pszAddress)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, pszAddress, &addr.sin_addr);
    socklen_t nLen = sizeof(addr);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<struct sockaddr*>(&addr), &nLen) != 0)
        throw std::runtime_error(std::string("cannot bind on ") + pszAddress);
    close(fd);
    return ntohs(addr.sin_port);
}

class CNodeProcess
{
public:
    CNodeProcess(const std::string& strName, const std::vector<std::string>& vArgs) : strName(strName)
    {
        int fdPipe[2];
        if (pipe2(fdPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid = fork();
        if (pid == 0) {
            // The node ends with the test process, whatever ends that.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fdPipe[1], STDOUT_FILENO);
            std::vector<std::string> vAll = {SOLVENAR_TEST_NODE, "-datadir=" + dir.Path(),
                                             "-testnet",         "-discover=0",
                                             "-dnsseed=0",       "-irc=0",
                                             "-upnp=0"};
            vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
            std::vector<char*> vArgv;
            for (std::string& str : vAll)
                vArgv.push_back(str.data());
            vArgv.push_back(nullptr);
            execv(vArgv[0], vArgv.data());
            _exit(127);
        }
        close(fdPipe[1]);
        fdOut = fdPipe[0];
    }

    ~CNodeProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(fdOut);
    }

    // The next line the node prints; empty when none comes within the hang guard.
    std::string ReadLine(int nTimeoutMillis = 60000)
    {
        std::string strLine;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMillis);
        while (std::chrono::steady_clock::now() < deadline) {
            struct pollfd pfd = {fdOut, POLLIN, 0};
            if (poll(&pfd, 1, 200) <= 0) continue;
            char c;
            if (read(fdOut, &c, 1) != 1) break;
            if (c == '\n') return strLine;
            strLine += c;
        }
        return "";
    }

    // Stops the node with SIGTERM; its exit status.
    int Stop()
    {
        kill(pid, SIGTERM);
        int nStatus = 0;
        waitpid(pid, &nStatus, 0);
        pid = -1;
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    }

    boost::filesystem::path DataDir() const { return boost::filesystem::path(dir.Path()) / "testnet3"; }

    std::string LogTail() const
    {
        std::string str;
        try {
            str = ReadWholeFile((DataDir() / "debug.log").string());
        } catch (...) {
        }
        return strName + " debug.log:\n" + (str.size() > 4000 ? str.substr(str.size() - 4000) : str);
    }

private:
    std::string strName;
    CTempDirectory dir{"solvenar-node"};
    pid_t pid = -1;
    int fdOut = -1;
};

} // namespace

TEST(ThreeNodes, TheChainOfOneNodeReachesTheOtherTwo)
{
    const uint16_t nPortA = PickFreePort("127.0.0.2");
    const uint16_t nPortB = PickFreePort("127.0.0.3");
    const uint16_t nPortC = PickFreePort("127.0.0.4");
    const std::string strA = "127.0.0.2:" + std::to_string(nPortA);
    const std::string strB = "127.0.0.3:" + std::to_string(nPortB);
    const std::string strC = "127.0.0.4:" + std::to_string(nPortC);

    CNodeProcess nodeA("A", {"-bind=" + strA, "-noconnect",
                             "-importchain=" + FixturePath("testnet-chain.dat"), "-reportheight=1"});
    const std::string strTipA = nodeA.ReadLine();
    ASSERT_NE(strTipA, "") << nodeA.LogTail();
    const std::string strHeight = strTipA.substr(7, strTipA.find(' ', 7) - 7);
    ASSERT_GT(std::stoi(strHeight), 1);

    // A node asks only the first peer of its handshakes for blocks, so the third starts once the
    // second holds the chain.
    CNodeProcess nodeB("B", {"-bind=" + strB, "-connect=" + strA, "-reportheight=" + strHeight});
    const std::string strTipB = nodeB.ReadLine();
    ASSERT_EQ(strTipB, strTipA) << nodeB.LogTail() << nodeA.LogTail();
    CNodeProcess nodeC("C", {"-bind=" + strC, "-connect=" + strB, "-reportheight=" + strHeight});
    const std::string strTipC = nodeC.ReadLine();
    EXPECT_EQ(strTipC, strTipA) << nodeC.LogTail() << nodeB.LogTail();

    for (CNodeProcess* pnode : {&nodeC, &nodeB, &nodeA}) {
        EXPECT_EQ(pnode->Stop(), 0) << pnode->LogTail();
        EXPECT_TRUE(boost::filesystem::exists(pnode->DataDir() / "peers.dat")) << pnode->LogTail();
    }
}
