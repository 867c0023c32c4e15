// Base58 texts from outside (addresses typed or pasted, keys imported): plain and checked decoding,
// which must encode back to a text that decodes to the same bytes, and the address and secret forms.
#include "fuzzenv.h"

#include "script/base58.h"
#include "script/standard.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strText(reinterpret_cast<const char*>(data), size);

    std::vector<unsigned char> vch;
    if (DecodeBase58(strText, vch, 256)) {
        std::vector<unsigned char> vchAgain;
        if (!DecodeBase58(EncodeBase58(vch), vchAgain, SIZE_MAX) || vchAgain != vch) abort();
    }
    if (DecodeBase58Check(strText, vch)) {
        std::vector<unsigned char> vchAgain;
        if (!DecodeBase58Check(EncodeBase58Check(vch), vchAgain) || vchAgain != vch) abort();
    }
    // Raw bytes through the encoder too.
    std::vector<unsigned char> vchRaw(data, data + size);
    std::vector<unsigned char> vchDecoded;
    if (!DecodeBase58(EncodeBase58(vchRaw), vchDecoded, SIZE_MAX) || vchDecoded != vchRaw) abort();

    CBase58Address address(strText);
    if (address.IsValid()) {
        const CDestination dest = address.GetDestination();
        CBase58Address addressAgain;
        if (!addressAgain.SetDestination(dest) || addressAgain.ToString() != address.ToString()) abort();
    }
    CBase58Secret secret;
    if (secret.SetString(strText) && secret.IsValid()) {
        bool fCompressed = false;
        secret.GetSecret(fCompressed);
    }
    return 0;
}
