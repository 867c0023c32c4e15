/*
 * Keeps a wallet record's own fields consistent in memory and in serialized form. Spent flags and
 * the sending account live in members, travel as text entries of the name-value map, and are moved
 * back after a read. Setting a flag drops the cached available credit, which is summed over
 * unspent outputs.
 */
#include "wallet/wallettx.h"

#include <stdexcept>

// Leaves the base transaction alone, so the constructors can copy it in first.
void CWalletTx::InitWalletFields(const CWallet* pwalletIn)
{
    pwalletOwner = pwalletIn;
    vtxSupporting.clear();
    mapTxInfo.clear();
    vOrderEntries.clear();
    fTimeFromCreation = 0;
    nReceivedTime = 0;
    fFromThisWallet = 0;
    strSendingAccount.clear();
    vfOutputSpent.clear();
    fDebitValid = false;
    fCreditValid = false;
    fAvailableCreditValid = false;
    fChangeValid = false;
    nDebitCache = 0;
    nCreditCache = 0;
    nAvailableCreditCache = 0;
    nChangeCache = 0;
}

bool CWalletTx::AnySpent() const
{
    for (char f : vfOutputSpent)
        if (f) return true;
    return false;
}

TxInfoMap CWalletTx::PackedTxInfo() const
{
    // Works on a copy, so writing a const record leaves its map unchanged.
    TxInfoMap mapPacked = mapTxInfo;
    mapPacked["fromaccount"] = strSendingAccount;
    std::string strSpent;
    strSpent.reserve(vfOutputSpent.size());
    for (char f : vfOutputSpent)
        strSpent.push_back(f ? '1' : '0');
    // Flags {1, 0, 1} become "101".
    mapPacked["spent"] = strSpent;
    return mapPacked;
}

void CWalletTx::UnpackTxInfo(char fAnySpent)
{
    TxInfoMap::const_iterator mi = mapTxInfo.find("fromaccount");
    strSendingAccount = (mi != mapTxInfo.end()) ? mi->second : std::string();

    mi = mapTxInfo.find("spent");
    if (mi != mapTxInfo.end()) {
        // Appends, relying on Unserialize having cleared the flags through InitWalletFields.
        for (char c : mi->second)
            vfOutputSpent.push_back(c != '0');
    } else {
        vfOutputSpent.assign(vout.size(), fAnySpent);
    }

    mapTxInfo.erase("fromaccount");
    mapTxInfo.erase("version");
    mapTxInfo.erase("spent");
}

unsigned int CWalletTx::GetSerializeSize(int nType, int nVersion) const
{
    CSizeCounter s(nType, nVersion);
    Serialize(s, nType, nVersion);
    return static_cast<unsigned int>(s.size());
}

bool CWalletTx::IsSpent(unsigned int nOut) const
{
    if (nOut >= vout.size()) throw std::runtime_error("CWalletTx::IsSpent() : nOut out of range");
    // With three outputs and one stored flag, output 2 is valid and reads as unspent.
    if (nOut >= vfOutputSpent.size()) return false;
    return vfOutputSpent[nOut] != 0;
}

void CWalletTx::MarkSpent(unsigned int nOut)
{
    if (nOut >= vout.size()) throw std::runtime_error("CWalletTx::MarkSpent() : nOut out of range");
    // Added flags are zero: {1} with three outputs becomes {1, 0, 0}.
    vfOutputSpent.resize(vout.size());
    if (!vfOutputSpent[nOut]) {
        vfOutputSpent[nOut] = 1;
        fAvailableCreditValid = false;
    }
}

bool CWalletTx::MergeSpentFlags(const std::vector<char>& vfOther)
{
    if (vfOther.empty() || vfOutputSpent.empty()) return false;
    bool fChanged = false;
    for (size_t i = 0; i < vfOther.size() && i < vfOutputSpent.size(); i++) {
        // Flags only go from clear to set: stored {1, 0} merged with {0, 1, 1} gives {1, 1}.
        if (vfOther[i] && !vfOutputSpent[i]) {
            vfOutputSpent[i] = 1;
            fAvailableCreditValid = false;
            fChanged = true;
        }
    }
    return fChanged;
}
