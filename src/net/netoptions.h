// The network's settings, read once from the node's options and then only looked at.
#ifndef SOLVENAR_NET_NETOPTIONS_H
#define SOLVENAR_NET_NETOPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Every option the network layer acts on, with the value it takes when the option is not given.
// Numbers are kept as the option reader gives them (a value that is no number reads 0); the code
// that uses them converts them as it always did.
struct CNetOptions
{
    // -maxconnections: peers at most, the outbound slots among them.
    int64_t nMaxConnections = 125;
    // -maxreceivebuffer and -maxsendbuffer: each peer's buffers, in units of 1000 bytes.
    int64_t nMaxReceiveBuffer = 5000;
    int64_t nMaxSendBuffer = 1000;
    // -port as given; without it the network's own port (32112 on the test network, else 33112),
    // chosen when the port is asked for.
    std::optional<int64_t> nPort;
    // -debugnet: the optional network log lines (also written under -debug).
    bool fDebugNet = false;
    // -dnsseed: ask the DNS seeds for addresses.
    bool fDnsSeed = true;
    // -dropmessagestest=N when given: about one in N messages is dropped each way (a test aid).
    std::optional<int64_t> nDropMessagesTest;
    // -banscore: the misbehaviour score at which a peer is disconnected and banned; -bantime: for
    // how many seconds.
    int64_t nBanScore = 100;
    int64_t nBanTimeSeconds = 86400;
    // -allowreceivebyip: answer "checkorder" requests to pay to this node's address.
    bool fAllowReceiveByIP = false;
    // -irc: find peers on the IRC channel (start-up's option rules turn it on unless it is given).
    bool fIrc = false;
    // -connect given (also as -noconnect, with no destinations): only these destinations are
    // connected, and the IRC seed stays off.
    bool fConnectGiven = false;
    std::vector<std::string> vConnect;
    // -addnode given, and its destinations, kept connected besides the others.
    bool fAddNodeGiven = false;
    std::vector<std::string> vAddNode;
};

// The network's options from the node's settings: the one place in the network layer that reads
// them. Start-up calls it after its option rules (-testnet, the soft-set rules) are applied.
CNetOptions ReadNetOptions();

// The options the network works with, kept in the installed network state (net/netstate.h).
// Start-up sets them before any network thread starts, and tests between runs of the network's
// threads; while those threads run they are only read.
void SetNetOptions(CNetOptions options);
const CNetOptions& NetOptions();

#endif // SOLVENAR_NET_NETOPTIONS_H
