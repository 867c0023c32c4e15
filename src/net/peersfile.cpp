/*
 * Saves the address manager to disk and loads it back under a checksum. Write builds the complete
 * image in memory before it touches the disk, and Read checks it from the outside in: size, hash,
 * record, then magic. The dump thread enters at ThreadDumpAddress and stays in RunAddressDump,
 * which calls WritePeersFile again and again until fShuttingDown is set. Every WritePeersFile
 * makes its own CAddrman, so the saves share nothing but the manager in NetState() and the file.
 */
#include "net/peersfile.h"

#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "net/netstate.h"
#include "net/runningthreads.h"
#include "serialize/streams.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/strencodings.h"
#include "util/threadname.h"
#include "util/time.h"

#include <openssl/rand.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest data part read: far above any record the manager writes (about 1.4 MB), and the
// limit of every serialized size.
const int64_t MAX_PEERS_DATA_SIZE = MAX_SIZE;

// Makes a rename in dir survive a crash.
void SyncDirectory(const boost::filesystem::path& dir)
{
    // A rename changes the directory, not the file, so the directory needs an fsync of its own. A
    // failure is not reported, since the new file is already in place by then.
    int fd = open(dir.string().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1) return;
    fsync(fd);
    close(fd);
}

} // namespace

CAddrman::CAddrman()
{
    const boost::filesystem::path& dir = GetDataDirectory(true);
    // Without a directory the path stays empty instead of becoming a relative "peers.dat" in the
    // working directory; Read and Write both refuse an empty path.
    if (!dir.empty()) pathAddr = dir / "peers.dat";
}

CAddrman::CAddrman(const boost::filesystem::path& pathIn) : pathAddr(pathIn) {}

bool CAddrman::Write(const CAddressManager& addrman)
{
    if (pathAddr.empty()) return LogError("CAddrman::Write() : open failed");

    unsigned short nRandom = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&nRandom), sizeof(nRandom)) != 1)
        return LogError("CAddrman::Write() : RAND_bytes failed");
    // The temporary file sits beside the target, so the rename stays within one file system. A
    // random value of 0xab gives "peers.dat.00ab".
    boost::filesystem::path pathTmp = pathAddr.parent_path() / FormatString("peers.dat.%04x", nRandom);

    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss.write(reinterpret_cast<const char*>(pchMessageMagic), sizeof(pchMessageMagic));
    addrman.WriteToStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // The hash must be taken before it is appended: Read hashes everything except the trailing
    // hash and would otherwise get another value.
    uint256 hash = DoubleSha256(ss.begin(), ss.end());
    ss << hash;

    FILE* file = fopen(pathTmp.string().c_str(), "wb");
    if (file == nullptr) return LogError("CAddrman::Write() : open failed");
    CAutoFile fileout(file, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    try {
        fileout.write(ss.data(), static_cast<std::ptrdiff_t>(ss.size()));
    } catch (const std::exception&) {
        return LogError("CAddrman::Write() : I/O error");
    }
    // Everything on the disk before the rename, or the old file stays.
    file = fileout.release();
    bool fFlushed = fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose comes first in the condition so that the file is closed even after a failed flush;
    // its own failure counts as a write error too.
    if (fclose(file) != 0 || !fFlushed) return LogError("CAddrman::Write() : I/O error");

    if (!RenameFileReplacing(pathTmp, pathAddr)) return LogError("CAddrman::Write() : Rename-into-place failed");
    SyncDirectory(pathAddr.parent_path());
    return true;
}

bool CAddrman::Read(CAddressManager& addrman)
{
    FILE* file = pathAddr.empty() ? nullptr : fopen(pathAddr.string().c_str(), "rb");
    if (file == nullptr) return LogError("CAddrman::Read() : open failed");
    CAutoFile filein(file, SERIAL_DISK, CLIENT_VERSION_NUMBER);

    int64_t nFileSize = GetFileLength(file);
    // What precedes the trailing 32-byte hash is data. A 20-byte file gives -12 and is refused
    // here, and the upper bound limits the allocation below.
    int64_t nDataSize = nFileSize - static_cast<int64_t>(sizeof(uint256));
    if (nFileSize < 0 || nDataSize < 0 || nDataSize > MAX_PEERS_DATA_SIZE)
        return LogError("CAddrman::Read() 2 : I/O error or stream data corrupted");

    std::vector<unsigned char> vchData(static_cast<size_t>(nDataSize));
    uint256 hashIn;
    try {
        filein.read(reinterpret_cast<char*>(vchData.data()), nDataSize);
        filein >> hashIn;
    } catch (const std::exception&) {
        return LogError("CAddrman::Read() 2 : I/O error or stream data corrupted");
    }
    filein.fclose();

    // Checked before any parsing, so a damaged file is turned away while addrman is still
    // untouched.
    if (DoubleSha256(vchData.begin(), vchData.end()) != hashIn)
        return LogError("CAddrman::Read() : checksum mismatch; data corrupted");

    // Read aside; the manager takes the result over only when the whole record has been read.
    CAddressManager scratch;
    unsigned char pchMsgTmp[4];
    CDataStream ss(vchData, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    try {
        ss.read(reinterpret_cast<char*>(pchMsgTmp), sizeof(pchMsgTmp));
        scratch.ReadFromStream(ss, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    } catch (const std::exception&) {
        addrman.Clear();
        return LogError("CAddrman::Read() : I/O error or stream data corrupted");
    }
    addrman.SwapContents(scratch);

    // Compared only after the swap, so a false result from here comes with a manager that already
    // holds the file's addresses.
    if (std::memcmp(pchMsgTmp, pchMessageMagic, sizeof(pchMsgTmp)) != 0)
        return LogError("CAddrman::Read() : invalid network magic number");
    return true;
}

void WritePeersFile()
{
    int64_t nStart = GetUnixTimeMillis();
    CAddrman().Write(NetState().addrManager);
    WriteDebugLog("Flushed %d addresses to peers.dat  %" PRId64 "ms\n", NetState().addrManager.GetCount(),
                  GetUnixTimeMillis() - nStart);
}

void RunAddressDump(void*)
{
    // The counter is up while the thread works and down while it waits. The increment at the end
    // of the loop body pairs with the decrement after the loop, whichever way the loop condition
    // goes.
    vnRunningThreads[THREAD_DUMPADDRESS]++;
    while (!fShuttingDown) {
        WritePeersFile();
        vnRunningThreads[THREAD_DUMPADDRESS]--;
        // 100 seconds, in steps, so that the thread leaves soon after shutdown begins.
        for (int n = 0; n < 500 && !fShuttingDown; n++)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        vnRunningThreads[THREAD_DUMPADDRESS]++;
    }
    vnRunningThreads[THREAD_DUMPADDRESS]--;
}

void ThreadDumpAddress(void* parg)
{
    SetThreadName("talvern-adrdump");
    try {
        RunAddressDump(parg);
    } catch (const std::exception& e) {
        ReportExceptionAndRethrow(&e, "ThreadDumpAddress()");
    }
    WriteDebugLog("ThreadDumpAddress exited\n");
}
