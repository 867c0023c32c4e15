#include "wallet/walletbackup.h"

#include "compat/files.h"
#include "db/db.h"
#include "db/dbenv.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// A backup holds private keys in the clear unless the wallet is encrypted.
const mode_t BACKUP_FILE_MODE = 0600;

// Writes all of the buffer, going on after short writes and interruptions.
bool WriteAll(int fd, const char* pch, size_t nSize)
{
    while (nSize > 0) {
        ssize_t n = ::write(fd, pch, nSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        pch += n;
        nSize -= (size_t)n;
    }
    return true;
}

// Copies the bytes of fdSource to fdDest and forces them to the disk.
bool CopyContents(int fdSource, int fdDest)
{
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fdSource, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(fdDest, buf, (size_t)n)) return false;
    }
    return ::fsync(fdDest) == 0;
}

// Copies the file to a new file at pathDest, which must not exist yet (not even as a link), with
// the owner-only mode whatever the umask. The copy is written beside the destination under a name
// of its own, forced to the disk, and only then given the destination's name: a copy cut short
// (a full disk, a killed process) never lies under that name. On failure strError holds the
// system's reason and no file is left at pathDest by this call.
bool CopyToNewFile(const boost::filesystem::path& pathSource, const boost::filesystem::path& pathDest,
                   std::string& strError)
{
    struct stat st;
    if (::lstat(pathDest.string().c_str(), &st) == 0) {
        strError = std::system_category().message(EEXIST);
        return false;
    }
    int fdSource = ::open(pathSource.string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fdSource < 0) {
        strError = std::system_category().message(errno);
        return false;
    }
    std::string strPartial = pathDest.string() + ".part-XXXXXX";
    // mkostemp makes the file with O_EXCL and the mode 0600.
    int fdDest = ::mkostemp(strPartial.data(), O_CLOEXEC);
    if (fdDest < 0) {
        strError = std::system_category().message(errno);
        ::close(fdSource);
        return false;
    }
    bool fOk = ::fchmod(fdDest, BACKUP_FILE_MODE) == 0 && CopyContents(fdSource, fdDest);
    int nErrno = errno;
    if (::close(fdDest) != 0 && fOk) {
        fOk = false;
        nErrno = errno;
    }
    ::close(fdSource);
    if (fOk && !RenameNoReplace(strPartial.c_str(), pathDest.string().c_str())) {
        fOk = false;
        nErrno = errno;
    }
    if (!fOk) {
        strError = std::system_category().message(nErrno);
        ::unlink(strPartial.c_str());
        return false;
    }
    boost::filesystem::path pathFolder = pathDest.parent_path();
    if (pathFolder.empty()) pathFolder = ".";
    if (!SyncDirectory(pathFolder.string().c_str()))
        WriteDebugLog("cannot sync the directory of %s\n", pathDest.string().c_str());
    return true;
}

} // namespace

bool BackupWalletFile(const CWallet& wallet, const std::string& strDest)
{
    if (!wallet.fHasWalletFile) return false;
    const std::string& strFile = wallet.strFileName;
    // The system reads a path up to its first NUL: the rest of the text would be dropped unseen.
    if (strDest.find('\0') != std::string::npos) {
        WriteDebugLog("error copying wallet.dat to %s - the destination holds a NUL character\n",
                      strDest.c_str());
        return false;
    }
    while (!fShuttingDown) {
        {
            LOCK(bitdb.cs_db);
            auto mi = bitdb.mapFileRefCount.find(strFile);
            if (mi == bitdb.mapFileRefCount.end() || mi->second == 0) {
                boost::filesystem::path pathSource = GetDataDirectory(true) / strFile;
                boost::filesystem::path pathDest(strDest);
                boost::system::error_code ec;
                if (boost::filesystem::is_directory(pathDest, ec)) pathDest /= strFile;

                // The file is complete on its own once its database is closed and its log
                // sequence numbers are reset. On a full disk that fails: the file then still needs
                // the log, and a copy of it alone would miss changes.
                try {
                    bitdb.CloseFileDb(strFile);
                    bitdb.ResetFileLsn(strFile);
                } catch (const DbException& e) {
                    NoteStorageWriteFailure(e.get_errno());
                    WriteDebugLog("error copying wallet.dat to %s - %s\n", pathDest.string().c_str(),
                                  DescribeStorageError(e.get_errno()).c_str());
                    return false;
                }
                bitdb.mapFileRefCount.erase(strFile);

                std::string strError;
                if (CopyToNewFile(pathSource, pathDest, strError)) {
                    WriteDebugLog("copied wallet.dat to %s\n", pathDest.string().c_str());
                    return true;
                }
                WriteDebugLog("error copying wallet.dat to %s - %s\n", pathDest.string().c_str(),
                              strError.c_str());
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
