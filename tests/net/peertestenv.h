// Peers in one process on a real block-index database: each test peer is a CPeerNode without a
// socket whose send buffer the test reads (or moves into another peer's receive buffer) and whose
// receive buffer it fills with messages framed here, independently of the node's own framing.
#ifndef SOLVENAR_TESTS_NET_PEERTESTENV_H
#define SOLVENAR_TESTS_NET_PEERTESTENV_H

#include "common/nodetestenv.h"

#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "net/addrman.h"
#include "net/banning.h"
#include "net/localaddress.h"
#include "net/messageframing.h"
#include "net/netoptions.h"
#include "net/netpeerhooks.h"
#include "net/peernode.h"
#include "net/processmessage.h"
#include "net/relay.h"
#include "net/sendpass.h"
#include "net/timedata.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace nettest {

// A message as the other end of the wire sees it.
struct CWireMessage
{
    std::string strCommand;
    std::vector<unsigned char> vchPayload;

    // The payload as a stream to read values from.
    CDataStream Stream(int nVersion = PROTOCOL_VERSION_NUMBER) const
    {
        return CDataStream(vchPayload, SERIAL_NETWORK, nVersion);
    }
};

inline CNetAddr IPv4(const char* psz)
{
    struct in_addr addr;
    if (inet_pton(AF_INET, psz, &addr) != 1) throw std::runtime_error(std::string("bad IPv4 text ") + psz);
    return CNetAddr(addr);
}

inline CPeerAddress PeerAddress(const char* psz, uint16_t nPort, uint64_t nServices = 1)
{
    return CPeerAddress(CService(IPv4(psz), nPort), nServices);
}

// The values serialized one after the other, as a payload.
template <typename... Args> std::vector<unsigned char> Payload(int nVersion, const Args&... args)
{
    CDataStream ss(SERIAL_NETWORK, nVersion);
    ((ss << args), ...);
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

// Magic, command padded to 12 bytes, size and the first 4 bytes of the double SHA-256 of the payload.
inline std::vector<unsigned char> FrameMessage(const std::string& strCommand, const std::vector<unsigned char>& vch)
{
    std::vector<unsigned char> v(pchMessageMagic, pchMessageMagic + 4);
    for (size_t i = 0; i < 12; i++)
        v.push_back(i < strCommand.size() ? static_cast<unsigned char>(strCommand[i]) : 0);
    const uint32_t nSize = static_cast<uint32_t>(vch.size());
    for (int i = 0; i < 4; i++)
        v.push_back(static_cast<unsigned char>(nSize >> (8 * i)));
    const uint256 hash = DoubleSha256(vch.begin(), vch.end());
    v.insert(v.end(), hash.begin(), hash.begin() + 4);
    v.insert(v.end(), vch.begin(), vch.end());
    return v;
}

// Splits wire bytes into messages, checking every header; a bad one fails the test.
inline std::vector<CWireMessage> SplitMessages(const std::vector<unsigned char>& vch)
{
    std::vector<CWireMessage> v;
    size_t nPos = 0;
    while (nPos < vch.size()) {
        if (vch.size() - nPos < 24 || std::memcmp(&vch[nPos], pchMessageMagic, 4) != 0) {
            ADD_FAILURE() << "no message header at offset " << nPos;
            break;
        }
        CWireMessage msg;
        const char* pszCommand = reinterpret_cast<const char*>(&vch[nPos + 4]);
        msg.strCommand.assign(pszCommand, strnlen(pszCommand, 12));
        uint32_t nSize;
        std::memcpy(&nSize, &vch[nPos + 16], 4);
        if (vch.size() - nPos - 24 < nSize) {
            ADD_FAILURE() << "message " << msg.strCommand << " runs past the end";
            break;
        }
        msg.vchPayload.assign(vch.begin() + nPos + 24, vch.begin() + nPos + 24 + nSize);
        const uint256 hash = DoubleSha256(msg.vchPayload.begin(), msg.vchPayload.end());
        EXPECT_EQ(0, std::memcmp(hash.begin(), &vch[nPos + 20], 4)) << "checksum of " << msg.strCommand;
        v.push_back(msg);
        nPos += 24 + nSize;
    }
    return v;
}

// Takes every byte waiting in the peer's send buffer, as the socket thread would write it.
inline std::vector<unsigned char> TakeSendBytes(CPeerNode* pnode)
{
    LOCK(pnode->cs_vSend);
    std::vector<unsigned char> vch(pnode->vSend.begin(), pnode->vSend.end());
    pnode->vSend.clear();
    return vch;
}

inline std::vector<CWireMessage> TakeSent(CPeerNode* pnode)
{
    return SplitMessages(TakeSendBytes(pnode));
}

inline std::vector<std::string> Commands(const std::vector<CWireMessage>& v)
{
    std::vector<std::string> vCommands;
    for (const CWireMessage& msg : v)
        vCommands.push_back(msg.strCommand);
    return vCommands;
}

// Appends bytes to the peer's receive buffer, as the socket thread would.
inline void AppendReceived(CPeerNode* pnode, const std::vector<unsigned char>& vch)
{
    LOCK(pnode->cs_vRecv);
    pnode->vRecv.write(reinterpret_cast<const char*>(vch.data()), static_cast<std::ptrdiff_t>(vch.size()));
}

inline void Deliver(CPeerNode* pnode, const std::string& strCommand, const std::vector<unsigned char>& vch = {})
{
    AppendReceived(pnode, FrameMessage(strCommand, vch));
}

inline void HandleReceived(CPeerNode* pnode)
{
    LOCK(pnode->cs_vRecv);
    ProcessMessages(pnode);
}

inline void SendPass(CPeerNode* pnode, bool fTrickle)
{
    LOCK(pnode->cs_vSend);
    RunSendPass(pnode, fTrickle);
}

// A "version" payload as a peer sends it (addresses without time, at stream version 209).
inline std::vector<unsigned char> VersionPayload(int nVersion, const CPeerAddress& addrReceiver,
                                                 const CPeerAddress& addrSender, uint64_t nNonce,
                                                 int nStartingHeight, uint64_t nServices = 1)
{
    return Payload(INITIAL_PROTOCOL_VERSION, nVersion, nServices, int64_t(GetUnixTime()), addrReceiver, addrSender,
                   nNonce, std::string("/test:1.0/"), nStartingHeight);
}

// Takes the test's peers off the peer list and puts back the options the peer tests change; every
// test starts on a network state of its own (common/freshnetstate.h), its clock offset with it.
inline void ResetNetworkState()
{
    {
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.clear();
    }
    for (const char* psz : {"-banscore", "-bantime", "-maxsendbuffer", "-dropmessagestest", "-allowreceivebyip",
                            "-debugnet", "-port", "-discover"})
        mapArgValues.erase(psz);
    SetNetOptions(ReadNetOptions());
    fDebugMode = false;
}

class PeerTest : public nodetest::NodeTest
{
protected:
    std::vector<std::unique_ptr<CPeerNode>> vPeers;

    void SetUp() override
    {
        NodeTest::SetUp();
        SelectTestNetworkParams();
        ResetNetworkState();
        InstallPeerHooks();
        ASSERT_TRUE(StartNode());
    }

    void TearDown() override
    {
        UninstallPeerHooks();
        ResetNetworkState();
        vPeers.clear();
        NodeTest::TearDown();
    }

    // A peer listed in vNodes, as the socket thread or the connecting threads add them.
    CPeerNode* AddPeer(const CPeerAddress& addr, bool fInbound)
    {
        vPeers.push_back(std::make_unique<CPeerNode>(INVALID_SOCKET, addr, "", fInbound));
        CPeerNode* pnode = vPeers.back().get();
        pnode->TakeReference();
        if (!fInbound) pnode->fOutboundNode = true;
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(pnode);
        return pnode;
    }

    // A peer at version nVersion whose handshake is done; what it was sent is discarded.
    CPeerNode* AddConnectedPeer(const char* pszAddr, int nVersion = PROTOCOL_VERSION_NUMBER,
                                int nStartingHeight = 0, bool fInbound = true)
    {
        CPeerNode* pnode = AddPeer(PeerAddress(pszAddr, 33112), fInbound);
        Deliver(pnode, "version",
                VersionPayload(nVersion, PeerAddress("203.0.113.1", 33112), pnode->addrPeer, 77, nStartingHeight));
        Deliver(pnode, "verack");
        HandleReceived(pnode);
        EXPECT_TRUE(pnode->fVersionDone);
        TakeSent(pnode);
        return pnode;
    }
};

} // namespace nettest

#endif // SOLVENAR_TESTS_NET_PEERTESTENV_H
