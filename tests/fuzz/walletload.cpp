// Wallet record loading on a hostile or damaged wallet file: the input is a list of raw records
// (key and value bytes, lengths taken from the input), written into a fresh wallet file that the
// wallet then loads as start-up does. Key and value streams that end early throw, as the loader
// promises; anything else that escapes, or a crash, is a fault.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "fuzzenv.h"

#include "db/db.h"
#include "db/dbenv.h"
#include "util/sync.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <exception>
#include <string>
#include <vector>

namespace {

const char* const WALLET_FILE = "fuzzwallet.dat";

// Bytes written as they stand.
class CRawBytes
{
public:
    explicit CRawBytes(std::string strIn) : str(std::move(strIn)) {}
    template <typename Stream> void Serialize(Stream& s, int, int) const { s.write(str.data(), str.size()); }

private:
    std::string str;
};

// Record-type texts of the file, so that the fuzzer starts from keys the loader reads.
const char* const TYPES[] = {"name", "tx",     "acentry", "key",     "wkey",    "mkey",   "ckey",
                             "defaultkey", "pool", "version", "cscript", "minversion", "acc", "setting"};

void RemoveWalletFile()
{
    bitdb.CloseFileDb(WALLET_FILE);
    bitdb.mapFileRefCount.erase(WALLET_FILE);
    boost::filesystem::remove(fuzz::DataDirectory() / WALLET_FILE);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::InstallNetState();
    fuzz::DataDirectory();
    mapArgValues["-flushwallet"] = "0";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    RemoveWalletFile();
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        for (int i = 0; i < 16 && provider.remaining_bytes() > 0; i++) {
            std::string strKey;
            if (provider.ConsumeBool()) {
                // The type text in the stream's own form: its length byte, then the text.
                const std::string strType = provider.PickValueInArray(TYPES);
                strKey.push_back(static_cast<char>(strType.size()));
                strKey += strType;
            }
            strKey += provider.ConsumeRandomLengthString(200);
            const std::string strValue = provider.ConsumeRandomLengthString(2000);
            if (strKey.empty()) continue;
            walletdb.Write(CRawBytes(strKey), CRawBytes(strValue));
        }
    }
    {
        CWallet wallet(WALLET_FILE);
        CWalletDB walletdb(WALLET_FILE, "cr+");
        try {
            walletdb.LoadWallet(&wallet);
        } catch (const std::ios_base::failure&) {
        } catch (const std::runtime_error&) {
        }
    }
    RemoveWalletFile();
    return 0;
}
