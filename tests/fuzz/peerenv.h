// The node side of the peer fuzz targets: a test-network node in the process's data directory
// with the first blocks of the fixture chain, the peer hooks installed, and peers without a socket
// that live for one input, listed in vNodes meanwhile as the socket thread lists them.
#ifndef SOLVENAR_TESTS_FUZZ_PEERENV_H
#define SOLVENAR_TESTS_FUZZ_PEERENV_H

#include "fuzzenv.h"

#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "net/netaddress.h"
#include "net/netpeerhooks.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/protocol.h"
#include "serialize/streams.h"
#include "util/network.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

// Starts the node once; the fixture chain's first blocks give the block requests something to find.
inline void StartNode()
{
    fTestNetwork = true;
    SelectTestNetworkParams();
    DataDirectory();
    if (!LoadBlockIndex(true)) abort();
    InstallPeerHooks();
    FILE* file = fopen(SOLVENAR_TEST_DATA_DIR "/chain/testnet-chain.dat", "rb");
    if (!file || !LoadExternalBlockFile(file)) abort();
    LOCK(ChainState().cs_main);
    if (ChainState().nBestHeight < 90) abort();
}

inline CPeerAddress FuzzPeerAddress(uint32_t nHost)
{
    struct in_addr addr;
    addr.s_addr = htonl(0xc6336400u | (nHost & 0xff)); // 198.51.100.x
    return CPeerAddress(CService(CNetAddr(addr), 33112), 1);
}

// A peer listed in vNodes for the life of the object; what it is sent is thrown away.
class CFuzzPeer
{
public:
    CFuzzPeer(uint32_t nHost, bool fInbound)
        : pnode(std::make_unique<CPeerNode>(INVALID_SOCKET, FuzzPeerAddress(nHost), "", fInbound))
    {
        pnode->TakeReference();
        if (!fInbound) pnode->fOutboundNode = true;
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(pnode.get());
    }
    ~CFuzzPeer()
    {
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.erase(std::remove(NetState().vNodes.begin(), NetState().vNodes.end(), pnode.get()), NetState().vNodes.end());
    }
    CFuzzPeer(const CFuzzPeer&) = delete;
    CFuzzPeer& operator=(const CFuzzPeer&) = delete;

    CPeerNode* Get() const { return pnode.get(); }

    void DiscardSent()
    {
        LOCK(pnode->cs_vSend);
        pnode->vSend.clear();
    }

private:
    std::unique_ptr<CPeerNode> pnode;
};

// A "version" payload of a peer at the protocol version with the starting height.
inline std::vector<unsigned char> VersionPayload(const CPeerNode* pnode, int nVersion, int nStartingHeight)
{
    CDataStream ss(SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION);
    ss << nVersion << uint64_t(1) << int64_t(GetUnixTime()) << FuzzPeerAddress(1) << pnode->addrPeer
       << uint64_t(77) << std::string("/fuzz:1.0/") << nStartingHeight;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

} // namespace fuzz

#endif // SOLVENAR_TESTS_FUZZ_PEERENV_H
