// The peers file peers.dat in the network's data directory: the network magic, the address
// manager's stored record and the double SHA-256 of both. A write goes to a temporary file that is
// flushed to the disk and then renamed over the old one, so that a crash never leaves a partial
// file in its place.
#ifndef SOLVENAR_NET_PEERSFILE_H
#define SOLVENAR_NET_PEERSFILE_H

#include "net/addrman.h"

#include <boost/filesystem/path.hpp>

// The accessor of the file; it holds nothing but the path.
class CAddrman
{
public:
    // peers.dat in the network-specific data directory (no path when there is no usable one).
    CAddrman();
    // A file elsewhere.
    explicit CAddrman(const boost::filesystem::path& pathIn);

    // Replaces the manager's contents with the file's; false on any failure, after logging it.
    // A damaged or unreadable file leaves the manager as it was; a record that does not read
    // leaves it empty with a fresh key; a file of the other network is taken, but still false.
    bool Read(CAddressManager& addrman);
    // Writes the manager to the file; false on any failure (the old file then stays).
    bool Write(const CAddressManager& addrman);

    const boost::filesystem::path& GetPath() const { return pathAddr; }

private:
    boost::filesystem::path pathAddr;
};

// Writes addrManager to peers.dat and logs how long it took (also after a failed write).
void WritePeersFile();
// The address-dump thread: names itself, runs RunAddressDump, reports an exception and rethrows it.
void ThreadDumpAddress(void* parg);
// Writes the peers file at once and then every 100 seconds until shutdown begins.
void RunAddressDump(void* parg);

#endif // SOLVENAR_NET_PEERSFILE_H
