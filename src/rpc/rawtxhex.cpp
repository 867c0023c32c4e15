/*
 * Turns transactions into hex and back by way of a CDataStream in network format. Both readers get
 * their bytes from HexToBytesBounded and differ in the bound they pass and in what they do with
 * bytes after the first transaction. Malformed data shows up as an ios_base::failure from the
 * stream, which they turn into false.
 */
#include "rpc/rawtxhex.h"

#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <ios>

namespace {

bool IsHexSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string TransactionToHex(const CTransaction& tx)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << tx;
    return BytesToHex(ss.begin(), ss.end());
}

std::vector<unsigned char> HexToBytesBounded(const std::string& strHex, size_t nMaxBytes)
{
    std::vector<unsigned char> vch;
    const char* psz = strHex.c_str();
    // For "4f" the first digit gives 0x40 and the second adds 0x0f, so 0x4f is stored. The
    // terminating NUL is no digit and ends the loop.
    while (vch.size() < nMaxBytes) {
        while (IsHexSpace(*psz))
            psz++;
        signed char c = HexDigitValue(*psz++);
        if (c == static_cast<signed char>(-1)) break;
        unsigned char n = static_cast<unsigned char>(c << 4);
        // No white space is skipped here: "4 f" yields no byte.
        c = HexDigitValue(*psz++);
        if (c == static_cast<signed char>(-1)) break;
        vch.push_back(static_cast<unsigned char>(n | c));
    }
    return vch;
}

bool DecodeTransactionHex(const std::string& strHex, CTransaction& txOut)
{
    CDataStream ss(HexToBytesBounded(strHex, MAX_RAW_TX_BYTES), SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    try {
        ss >> txOut;
    } catch (const std::ios_base::failure&) {
        // txOut may be partly filled by now.
        return false;
    }
    return true;
}

bool DecodeTransactionVariantsHex(const std::string& strHex, std::vector<CTransaction>& vTxOut)
{
    // After a failed read it may still hold the transactions decoded before the failure.
    vTxOut.clear();
    // Conversion stops one byte past the limit, so an over-long text costs no more than that.
    std::vector<unsigned char> vch = HexToBytesBounded(strHex, MAX_RAW_TX_VARIANT_BYTES + 1);
    if (vch.size() > MAX_RAW_TX_VARIANT_BYTES) return false;
    CDataStream ss(vch, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    try {
        while (!ss.empty()) {
            CTransaction tx;
            ss >> tx;
            vTxOut.push_back(tx);
        }
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return true;
}
