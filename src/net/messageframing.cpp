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
    EXCLUSIVE_LOCKS_REQUIRED(pfrom->cs_vRecv)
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

// Goes on with the peer's carried entries; an exception is logged and drops the rest of them, so
// that a message that throws is not tried again turn after turn.
void ContinueCarried(CPeerNode* pfrom) EXCLUSIVE_LOCKS_REQUIRED(pfrom->cs_vRecv)
{
    try {
        LOCK(ChainState().cs_main);
        ContinueCarriedEntries(pfrom);
        return;
    } catch (const std::exception& e) {
        ReportException(&e, "ProcessMessages()");
    } catch (...) {
        ReportException(nullptr, "ProcessMessages()");
    }
    pfrom->carried.Clear();
}

} // namespace

bool ProcessMessages(CPeerNode* pfrom)
{
    CDataStream& vRecv = pfrom->vRecv;
    if (vRecv.empty() && pfrom->vGetDataPending.empty() && pfrom->carried.Empty()) return false;
    // A new turn: the peer's "getdata" entries are served up to the bound of one pass, and its
    // messages up to the entries and the bytes of one pass.
    pfrom->nGetDataServedInPass = 0;
    pfrom->nEntriesLeftInPass = MAX_ENTRIES_PER_PASS;
    size_t nBytesHandled = 0;

    // Whether the pass stopped at one of its own bounds, with work the next pass can go on with.
    bool fWorkLeft = false;
    while (true) {
        if (nBytesHandled >= MAX_RECEIVED_BYTES_PER_PASS || pfrom->nEntriesLeftInPass <= 0) {
            fWorkLeft = true;
            break;
        }
        if (SendBufferFull(pfrom) || InventoryQueueFull(pfrom)) break;
        if (!pfrom->vGetDataPending.empty()) {
            {
                LOCK(ChainState().cs_main);
                ServePendingGetData(pfrom);
            }
            if (fShuttingDown) return false;
            // Later messages wait until the earlier requests are answered: in the next pass when
            // this one served its share, else once the send buffer has room.
            if (!pfrom->vGetDataPending.empty()) {
                fWorkLeft = pfrom->nGetDataServedInPass >= MAX_GETDATA_SERVED_PER_PASS;
                break;
            }
        }
        if (!pfrom->carried.Empty()) {
            ContinueCarried(pfrom);
            if (fShuttingDown) return false;
            // Later messages wait until the rest of the earlier one is handled.
            if (!pfrom->carried.Empty()) {
                fWorkLeft = true;
                break;
            }
            continue;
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
        pfrom->nEntriesLeftInPass--;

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
        if (fShuttingDown) return false;
        if (!fRet) pfrom->LogFault("ProcessMessage(%s, %u bytes) FAILED\n", strCommand.c_str(), nSize);
    }

    vRecv.Compact();
    return fWorkLeft;
}
