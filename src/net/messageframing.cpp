#include "net/messageframing.h"

#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "crypto/hash.h"
#include "net/logtext.h"
#include "net/peernode.h"
#include "net/processmessage.h"
#include "net/protocol.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ios>
#include <string>
#include <vector>

namespace {

bool SendBufferFull(CPeerNode* pfrom)
{
    LOCK(pfrom->cs_vSend);
    return pfrom->vSend.size() >= GetSendBufferLimit();
}

bool InventoryQueueFull(CPeerNode* pfrom)
{
    LOCK(pfrom->cs_inventory);
    return pfrom->vInvQueued.size() >= MAX_QUEUED_INVENTORY;
}

// Handles one framed message; its exceptions are logged here. The outcome of ProcessMessage, or
// false when it threw.
bool DispatchMessage(CPeerNode* pfrom, const std::string& strCommand, CDataStream& vMsg, unsigned int nSize)
{
    try {
        LOCK(ChainState().cs_main);
        return ProcessMessage(pfrom, strCommand, vMsg);
    } catch (const std::ios_base::failure& e) {
        if (std::strstr(e.what(), "end of data")) {
            pfrom->LogFault(
                "ProcessMessages(%s, %u bytes) : Exception '%s' caught, normally caused by a message "
                "being shorter than its stated length\n",
                strCommand.c_str(), nSize, e.what());
        } else if (std::strstr(e.what(), "size too large")) {
            pfrom->LogFault("ProcessMessages(%s, %u bytes) : Exception '%s' caught\n", strCommand.c_str(),
                            nSize, e.what());
        } else {
            ReportException(&e, "ProcessMessages()");
        }
    } catch (const std::exception& e) {
        ReportException(&e, "ProcessMessages()");
    } catch (...) {
        ReportException(nullptr, "ProcessMessages()");
    }
    return false;
}

} // namespace

bool ProcessMessages(CPeerNode* pfrom)
{
    CDataStream& vRecv = pfrom->vRecv;
    if (vRecv.empty() && pfrom->vGetDataPending.empty()) return true;
    // A new turn: the peer's "getdata" entries are served up to the bound of one pass.
    pfrom->nGetDataServedInPass = 0;
    size_t nBytesHandled = 0;

    while (true) {
        if (nBytesHandled >= MAX_RECEIVED_BYTES_PER_PASS) break;
        if (SendBufferFull(pfrom) || InventoryQueueFull(pfrom)) break;
        if (!pfrom->vGetDataPending.empty()) {
            {
                LOCK(ChainState().cs_main);
                ServePendingGetData(pfrom);
            }
            if (fShuttingDown) return true;
            // Later messages wait until the earlier requests are answered.
            if (!pfrom->vGetDataPending.empty()) break;
        }

        // The next message start; the end of the buffer when there is none.
        const auto itStart = std::search(vRecv.begin(), vRecv.end(), pchMessageMagic, pchMessageMagic + 4,
                                         [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
        if (static_cast<size_t>(vRecv.end() - itStart) < MESSAGE_HEADER_SIZE) {
            if (vRecv.size() > MESSAGE_HEADER_SIZE) {
                pfrom->LogFault("\n\nPROCESSMESSAGE MESSAGESTART NOT FOUND\n\n");
                vRecv.erase(vRecv.begin(), vRecv.end() - MESSAGE_HEADER_SIZE);
            }
            break;
        }
        if (itStart != vRecv.begin()) {
            pfrom->LogFault("\n\nPROCESSMESSAGE SKIPPED %d BYTES\n\n",
                            static_cast<int>(itStart - vRecv.begin()));
            vRecv.erase(vRecv.begin(), itStart);
        }

        const std::vector<char> vHeaderSave(vRecv.begin(), vRecv.begin() + MESSAGE_HEADER_SIZE);
        CMessageHeader hdr;
        vRecv >> hdr;
        if (!hdr.IsValid(false)) {
            // Checked again with its own line about a size past the limit, while there is room.
            if (pfrom->TakeFaultLogEntry()) {
                hdr.IsValid();
                WriteDebugLog("\n\nPROCESSMESSAGE: ERRORS IN HEADER %s\n\n\n",
                              EscapeForLog(hdr.GetCommandText()).c_str());
            }
            continue;
        }
        const std::string strCommand = hdr.GetCommandText();
        const unsigned int nSize = hdr.nMessageSize;
        if (nSize > vRecv.size()) {
            // The rest of the payload has not arrived: the header waits with it.
            vRecv.insert(vRecv.begin(), vHeaderSave.begin(), vHeaderSave.end());
            break;
        }
        // A payload whose checksum fails still cost its hashing.
        nBytesHandled += MESSAGE_HEADER_SIZE + nSize;

        const uint256 hash = DoubleSha256(vRecv.begin(), vRecv.begin() + nSize);
        uint32_t nChecksum;
        std::memcpy(&nChecksum, hash.begin(), sizeof(nChecksum));
        if (nChecksum != hdr.nChecksum) {
            pfrom->LogFault(
                "ProcessMessages(%s, %u bytes) : CHECKSUM ERROR nChecksum=%08x hdr.nChecksum=%08x\n",
                strCommand.c_str(), nSize, nChecksum, hdr.nChecksum);
            continue;
        }

        CDataStream vMsg(vRecv.begin(), vRecv.begin() + nSize, vRecv.GetType(), vRecv.GetVersion());
        vRecv.ignore(nSize);

        const bool fRet = DispatchMessage(pfrom, strCommand, vMsg, nSize);
        if (fShuttingDown) return true;
        if (!fRet) pfrom->LogFault("ProcessMessage(%s, %u bytes) FAILED\n", strCommand.c_str(), nSize);
    }

    vRecv.Compact();
    return true;
}
