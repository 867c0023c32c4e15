// Every peer message payload through the handler, as a peer sends it: a fresh peer per input,
// inbound or outbound, at the start of its handshake or with the handshake done at a chosen
// version, then up to eight messages of commands the node knows (and one it does not) with payloads
// taken from the input. Exceptions from reading a payload are the framing's to contain, as there.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "peerenv.h"

#include "chain/chainstate.h"
#include "net/processmessage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <exception>
#include <string>
#include <vector>

namespace {

const char* const COMMANDS[] = {"version", "verack",   "addr",       "inv",   "getdata", "getblocks", "getheaders",
                                "tx",      "block",    "getaddr",    "checkorder", "reply", "ping",   "unknown"};

void Handle(CPeerNode* pnode, const std::string& strCommand, const std::vector<unsigned char>& vchPayload)
{
    LOCK(pnode->cs_vRecv);
    CDataStream ss(vchPayload, SERIAL_NETWORK, pnode->vRecv.GetVersion());
    LOCK(ChainState().cs_main);
    pnode->nGetDataServedInPass = 0;
    try {
        ProcessMessage(pnode, strCommand, ss);
    } catch (const std::ios_base::failure&) {
    } catch (const std::runtime_error&) {
    }
    ServePendingGetData(pnode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::InstallNetState();
    fuzz::StartNode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const bool fInbound = provider.ConsumeBool();
    fuzz::CFuzzPeer peer(provider.ConsumeIntegral<uint8_t>(), fInbound);
    CPeerNode* pnode = peer.Get();
    if (provider.ConsumeBool()) {
        const int nVersion = provider.PickValueInArray({209, 31402, 31800, 60002, 60003});
        Handle(pnode, "version", fuzz::VersionPayload(pnode, nVersion, provider.ConsumeIntegral<int32_t>()));
        Handle(pnode, "verack", {});
    }
    for (int i = 0; i < 8 && provider.remaining_bytes() > 0; i++) {
        const std::string strCommand = provider.PickValueInArray(COMMANDS);
        const std::string strPayload = provider.ConsumeRandomLengthString(100000);
        Handle(pnode, strCommand, std::vector<unsigned char>(strPayload.begin(), strPayload.end()));
        peer.DiscardSent();
    }
    return 0;
}
