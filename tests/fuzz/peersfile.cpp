// peers.dat as a damaged or hostile file: the input is the file's data (network magic and address
// manager record) followed by its right checksum, so that every input reaches the record reading.
// A file that reads must leave a consistent manager that still selects, samples and writes.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "fuzzenv.h"

#include "crypto/hash.h"
#include "net/addrman.h"
#include "net/peersfile.h"
#include "util/time.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::InstallNetState();
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const boost::filesystem::path path = fuzz::DataDirectory() / "peers.dat";
    {
        std::vector<unsigned char> vch = fuzz::Bytes(data, size);
        const uint256 hash = DoubleSha256(vch.begin(), vch.end());
        vch.insert(vch.end(), hash.begin(), hash.end());
        FILE* file = fopen(path.string().c_str(), "wb");
        if (!file) abort();
        if (!vch.empty() && fwrite(vch.data(), 1, vch.size(), file) != vch.size()) abort();
        fclose(file);
    }

    CAddressManager addrman;
    if (CAddrman(path).Read(addrman)) {
        if (!addrman.CheckConsistency()) abort();
        addrman.SelectAddress(50);
        addrman.SampleAddresses();
        if (!CAddrman(path).Write(addrman)) abort();
    } else if (!addrman.CheckConsistency()) {
        abort();
    }
    return 0;
}
