// mkchain: mines the fixture block chains of the tests.
//
//     mkchain <output directory>
//
// Writes, in the block-file record form (network magic, 4-byte size, block in disk form):
//   testnet-chain.dat   test network: the genesis block and a main branch of MAIN_TIP blocks
//   testnet-side.dat    test network: a heavier side branch that forks off the main branch
//   testnet-bad.dat     test network: blocks on the main tip that each break exactly one rule
//   mainnet-chain.dat   main network: the genesis block and a few blocks on it
//   manifest.txt        the keys (with their secrets), and every block with its height, hash,
//                       parent and what it holds or breaks
//
// Every block meets its target, so mining takes a while: at the minimum target a block costs about
// 2^20 scrypt hashes. The nonce search runs on every core and always finds the smallest nonce, so
// the work is the same however many cores there are. Signatures are randomised, so a new run gives
// new transaction and block hashes: the tests read the manifest, never fixed hashes of this chain.

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/difficulty.h"
#include "chain/genesis.h"
#include "chain/pow.h"
#include "chain/reward.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "crypto/scrypt.h"
#include "key/key.h"
#include "script/interpreter.h"
#include "script/keystore.h"
#include "script/script.h"
#include "script/sign.h"
#include "script/standard.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/log.h"
#include "util/network.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const int MAIN_TIP = 90;           // height of the main branch's last block
const int FORK_HEIGHT = 86;        // the side branch grows from this block of the main branch
const int SIDE_TIP = 91;           // height of the side branch's last block: one more than the main tip
const int MAINNET_TIP = 4;         // height of the main-network chain's last block
const int COINBASE_DEPTH = 30;     // a coinbase is spendable this many blocks above its own
const uint32_t TEST_SPACING = 150; // seconds between test-network blocks: above the 120 s reset delay
const uint32_t MAIN_SPACING = 60;  // seconds between main-network blocks
const int64_t FEE = COIN_UNITS;    // what every fixture spend leaves to the miner

[[noreturn]] void Fail(const std::string& str)
{
    fprintf(stderr, "mkchain: %s\n", str.c_str());
    exit(1);
}

void Check(bool f, const std::string& str)
{
    if (!f) Fail(str);
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

//
// Mining
//

// The smallest nonce from 0 up whose scrypt hash of the header meets the block's target, found on
// nThreads threads that take chunks of nonces in increasing order. Empty when no nonce of the
// 32-bit range meets it.
std::optional<uint32_t> FindNonce(const CBlock& block, unsigned int nThreads)
{
    unsigned char pchHeader[BLOCK_HEADER_SIZE];
    block.GetHeaderBytes(pchHeader);
    CBigNum bnTarget;
    bnTarget.SetCompactBits(block.nBits);
    const uint256 hashTarget = bnTarget.GetUint256();

    const uint64_t CHUNK = 1024;
    const uint64_t NONCES = uint64_t(1) << 32;
    std::atomic<uint64_t> nNextChunk{0};
    std::atomic<uint64_t> nBest{NONCES};

    auto worker = [&]() {
        unsigned char pchWork[BLOCK_HEADER_SIZE];
        std::memcpy(pchWork, pchHeader, BLOCK_HEADER_SIZE);
        std::vector<unsigned char> vScratch(SCRYPT_SCRATCHPAD_SIZE);
        uint256 hash;
        while (true) {
            uint64_t nStart = nNextChunk.fetch_add(1) * CHUNK;
            if (nStart >= nBest.load() || nStart >= NONCES) return;
            for (uint64_t n = nStart; n < nStart + CHUNK && n < nBest.load(); n++) {
                uint32_t nNonce = static_cast<uint32_t>(n);
                std::memcpy(pchWork + 76, &nNonce, 4);
                ScryptHashWithScratchpad(pchWork, hash.begin(), vScratch.data());
                if (hash <= hashTarget) {
                    uint64_t nOld = nBest.load();
                    while (n < nOld && !nBest.compare_exchange_weak(nOld, n)) {
                    }
                    break;
                }
            }
        }
    };
    std::vector<std::thread> vThreads;
    for (unsigned int i = 0; i < nThreads; i++)
        vThreads.emplace_back(worker);
    for (std::thread& t : vThreads)
        t.join();
    if (nBest.load() >= NONCES) return std::nullopt;
    return static_cast<uint32_t>(nBest.load());
}

unsigned int nThreadCount = 1;
// With -dry nothing is mined and the proof of work is not checked: a quick run of everything else.
bool fDryRun = false;
int nBlocksMined = 0;
int nBlocksReused = 0;
auto timeStart = std::chrono::steady_clock::now();

// What the generator decides of a block: its header without merkle root and nonce, and every
// transaction without the signatures of its inputs (which differ from run to run). A coinbase's
// input script, which names the height and a tag, is part of it.
std::string BlockShape(const CBlock& block)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << block.nVersion << block.hashPrevBlock << block.nTime << block.nBits;
    WriteCompactSize(ss, block.vtx.size());
    // An output of the block's own transactions is named by the transaction's place in the block,
    // since its hash covers signatures.
    std::map<uint256, uint32_t> mapPlace;
    for (const CTransaction& tx : block.vtx) {
        ss << tx.nVersion << tx.nLockTime << tx.vout;
        WriteCompactSize(ss, tx.vin.size());
        for (const CTxIn& txin : tx.vin) {
            auto mi = mapPlace.find(txin.prevout.hash);
            if (mi != mapPlace.end())
                ss << uint256() << mi->second << txin.prevout.n;
            else
                ss << txin.prevout;
            ss << txin.nSequence;
            if (tx.IsCoinbase()) ss << static_cast<const std::vector<unsigned char>&>(txin.scriptSig);
        }
        mapPlace.emplace(tx.GetHash(), static_cast<uint32_t>(mapPlace.size()));
    }
    return ss.str();
}

// The blocks that an earlier run left in the output directory, by their shape. A block built again
// as before is taken from here, with its signatures and nonce, instead of being mined again: adding
// a block to the fixtures mines only that block and leaves the others as they were.
std::map<std::string, CBlock> mapEarlierBlocks;

void LoadEarlierBlocks(const std::string& strDir)
{
    for (const char* pszFile :
         {"testnet-chain.dat", "testnet-side.dat", "testnet-bad.dat", "mainnet-chain.dat"}) {
        FILE* file = fopen((strDir + "/" + pszFile).c_str(), "rb");
        if (!file) continue;
        std::vector<unsigned char> vch;
        unsigned char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), file)) > 0)
            vch.insert(vch.end(), buf, buf + n);
        fclose(file);
        size_t nPos = 0;
        while (vch.size() - nPos >= 8) {
            uint32_t nSize;
            std::memcpy(&nSize, &vch[nPos + 4], 4);
            nPos += 8;
            if (nSize > vch.size() - nPos) break;
            CDataStream ss(vch.begin() + nPos, vch.begin() + nPos + nSize, SERIAL_DISK,
                           CLIENT_VERSION_NUMBER);
            CBlock block;
            ss >> block;
            mapEarlierBlocks[BlockShape(block)] = block;
            nPos += nSize;
        }
    }
}

// Mines the block in place; a block whose nonce range holds no solution gets one second more.
void Mine(CBlock& block, const std::string& strWhat)
{
    auto t0 = std::chrono::steady_clock::now();
    if (fDryRun) return;
    auto mi = mapEarlierBlocks.find(BlockShape(block));
    if (mi != mapEarlierBlocks.end() && CheckProofOfWork(mi->second.GetPoWHash(), mi->second.nBits)) {
        block = mi->second;
        nBlocksReused++;
        return;
    }
    while (true) {
        std::optional<uint32_t> nNonce = FindNonce(block, nThreadCount);
        if (nNonce) {
            block.nNonce = *nNonce;
            break;
        }
        block.nTime++;
    }
    Check(CheckProofOfWork(block.GetPoWHash(), block.nBits), strWhat + ": mined block fails its target");
    nBlocksMined++;
    fprintf(stderr, "mkchain: %-34s nonce %10u  %6.1f s  (%d blocks, %.0f s in all)\n", strWhat.c_str(),
            block.nNonce, Seconds(t0), nBlocksMined, Seconds(timeStart));
}

//
// Keys
//

struct CFixtureKey
{
    std::string strName;
    CKey key;
    CPublicKey vchPubKey;
    CKeyID keyID;
};

std::vector<CFixtureKey> vKeys;
CBasicKeyStore keystore;

// Keys K0..K4 from fixed secrets, so that a new run keeps the addresses: K0 with an uncompressed
// public key (like the genesis output), the others compressed.
void MakeKeys()
{
    for (int i = 0; i < 5; i++) {
        std::string strSeed = FormatString("solvenar fixture key %d", i);
        uint256 hashSeed = DoubleSha256(strSeed.begin(), strSeed.end());
        CKeySecret vchSecret(hashSeed.begin(), hashSeed.end());
        CFixtureKey k;
        k.strName = FormatString("K%d", i);
        Check(k.key.SetSecret(vchSecret, i != 0), "SetSecret failed");
        k.vchPubKey = k.key.GetPubKey();
        k.keyID = CKeyID(Hash160(k.vchPubKey));
        Check(keystore.AddKey(k.key), "AddKey failed");
        vKeys.push_back(k);
    }
}

CScript PayToKeyHash(int nKey)
{
    CScript script;
    PayToDestination(script, CDestination(vKeys[nKey].keyID));
    return script;
}

CScript PayToPubKey(int nKey)
{
    return CScript() << vKeys[nKey].vchPubKey << OP_CHECKSIG;
}

CScript MultisigScript(int nRequired, const std::vector<int>& vnKeys)
{
    std::vector<CKey> keys;
    for (int n : vnKeys)
        keys.push_back(vKeys[n].key);
    CScript script;
    Check(PayToMultisig(script, nRequired, keys), "PayToMultisig failed");
    return script;
}

CScript PayToScriptHash(const CScript& redeemScript)
{
    Check(keystore.AddCScript(redeemScript), "AddCScript failed");
    CScript script;
    PayToDestination(script, CDestination(GetScriptID(redeemScript)));
    return script;
}

//
// Chain state: the index entries that the difficulty rule walks, and the unspent outputs after each
// block.
//

struct CCoin
{
    CTxOut out;
    int nHeight;
    bool fCoinbase;
};
typedef std::map<COutPoint, CCoin> CCoinView;

struct CChainBlock
{
    CBlock block;
    uint256 hash;
    int nHeight;
    CBlockIndexEntry* pindex;
    CCoinView coinsAfter;
};

std::map<uint256, CBlockIndexEntry*> mapIndex;
std::map<uint256, std::unique_ptr<CChainBlock>> mapBlocks;

CBlockIndexEntry* AddIndexEntry(const CBlock& block, CBlockIndexEntry* pprev)
{
    uint256 hash = block.GetHash();
    auto* pindex = new CBlockIndexEntry();
    mapIndex.insert(std::make_pair(hash, pindex));
    pindex->hashBlock = hash;
    pindex->pprev = pprev;
    pindex->nHeight = pprev ? pprev->nHeight + 1 : 0;
    pindex->nVersion = block.nVersion;
    pindex->hashMerkleRoot = block.hashMerkleRoot;
    pindex->nTime = block.nTime;
    pindex->nBits = block.nBits;
    pindex->nNonce = block.nNonce;
    return pindex;
}

//
// Building blocks
//

// A block under construction on a known parent: its transactions and the outputs they may spend.
class CDraft
{
public:
    const CChainBlock& parent;
    int nHeight;
    CCoinView view;
    std::vector<CTransaction> vtx; // without the coinbase
    int64_t nFees = 0;

    explicit CDraft(const CChainBlock& parentIn)
        : parent(parentIn), nHeight(parentIn.nHeight + 1), view(parentIn.coinsAfter)
    {
    }

    // The outpoint of a block's coinbase on this draft's branch.
    static COutPoint CoinbaseOf(const CChainBlock& b) { return COutPoint(b.block.vtx[0].GetHash(), 0); }

    // A signed transaction spending vInputs (all in the view) into equal shares for vScripts, less FEE.
    CTransaction MakeSpend(const std::vector<COutPoint>& vInputs, const std::vector<CScript>& vScripts,
                           uint32_t nLockTime = 0, uint32_t nSequence = SEQUENCE_FINAL) const
    {
        CTransaction tx;
        tx.nLockTime = nLockTime;
        int64_t nIn = 0;
        for (const COutPoint& prevout : vInputs) {
            auto mi = view.find(prevout);
            Check(mi != view.end(), "spend of an output that is not unspent here");
            nIn += mi->second.out.nValue;
            tx.vin.push_back(CTxIn(prevout, CScript(), nSequence));
        }
        int64_t nOut = nIn - FEE;
        Check(nOut >= static_cast<int64_t>(vScripts.size()) * COIN_UNITS, "spend too small");
        for (size_t i = 0; i < vScripts.size(); i++) {
            int64_t nShare = nOut / static_cast<int64_t>(vScripts.size());
            if (i + 1 == vScripts.size()) nShare = nOut - nShare * static_cast<int64_t>(vScripts.size() - 1);
            tx.vout.push_back(CTxOut(nShare, vScripts[i]));
        }
        for (unsigned int i = 0; i < tx.vin.size(); i++)
            Check(SignTxInput(keystore, view.at(tx.vin[i].prevout).out.scriptPubKey, tx, i),
                  "signing failed");
        return tx;
    }

    // Adds a transaction whose inputs are in the view; its outputs join the view.
    void Add(const CTransaction& tx)
    {
        int64_t nIn = 0;
        for (const CTxIn& txin : tx.vin) {
            auto mi = view.find(txin.prevout);
            Check(mi != view.end(), "transaction spends an output that is not unspent here");
            nIn += mi->second.out.nValue;
            view.erase(mi);
        }
        nFees += nIn - tx.GetValueOut();
        AddOutputs(tx, false);
        vtx.push_back(tx);
    }

    CTransaction Spend(const std::vector<COutPoint>& vInputs, const std::vector<CScript>& vScripts,
                       uint32_t nLockTime = 0, uint32_t nSequence = SEQUENCE_FINAL)
    {
        CTransaction tx = MakeSpend(vInputs, vScripts, nLockTime, nSequence);
        Add(tx);
        return tx;
    }

    // A coinbase paying the whole reward to scriptPay; its input script names the height and a tag,
    // so that no two coinbases of the fixtures are alike.
    CTransaction MakeCoinbase(const CScript& scriptPay, const std::string& strTag, int64_t nExtra = 0) const
    {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].scriptSig = CScript() << static_cast<int64_t>(nHeight)
                                        << std::vector<unsigned char>(strTag.begin(), strTag.end());
        tx.vout.push_back(CTxOut(ComputeBlockReward(nHeight, nFees, parent.hash) + nExtra, scriptPay));
        return tx;
    }

    // The block with the given coinbase in front; the required target, the merkle root.
    CBlock Assemble(const CTransaction& txCoinbase, uint32_t nTime) const
    {
        CBlock block;
        block.nVersion = 1;
        block.hashPrevBlock = parent.hash;
        block.nTime = nTime;
        block.vtx.push_back(txCoinbase);
        block.vtx.insert(block.vtx.end(), vtx.begin(), vtx.end());
        block.hashMerkleRoot = block.BuildMerkleTree();
        block.nBits = GetNextWorkRequired(parent.pindex, &block);
        return block;
    }

    void AddOutputs(const CTransaction& tx, bool fCoinbase)
    {
        uint256 hash = tx.GetHash();
        for (uint32_t n = 0; n < tx.vout.size(); n++)
            view[COutPoint(hash, n)] = CCoin{tx.vout[n], nHeight, fCoinbase};
    }
};

// Checks what the chain rules will check of a block meant to be valid: the context-free rules, the
// required target, the time against the median of the last blocks, final transactions, mature
// coinbases, unspent outputs, signatures and the coinbase's value.
void CheckValid(const CBlock& block, const CChainBlock& parent, const std::string& strWhat)
{
    Check(fDryRun || block.CheckBlock(), strWhat + ": CheckBlock fails");
    Check(block.hashPrevBlock == parent.hash, strWhat + ": wrong parent");
    Check(block.nBits == GetNextWorkRequired(parent.pindex, &block), strWhat + ": not the required target");
    Check(block.GetBlockTime() > MedianPastBlockTime(parent.pindex), strWhat + ": time too early");
    int nHeight = parent.nHeight + 1;
    CCoinView view = parent.coinsAfter;
    std::map<uint256, CTransaction> mapBlockTx;
    int64_t nFees = 0;
    for (size_t i = 0; i < block.vtx.size(); i++) {
        const CTransaction& tx = block.vtx[i];
        Check(tx.IsFinal(nHeight, block.GetBlockTime()), strWhat + ": non-final transaction");
        uint256 hash = tx.GetHash();
        if (i > 0) {
            int64_t nIn = 0;
            for (unsigned int n = 0; n < tx.vin.size(); n++) {
                auto mi = view.find(tx.vin[n].prevout);
                Check(mi != view.end(), strWhat + ": input not unspent");
                const CCoin& coin = mi->second;
                Check(!coin.fCoinbase || nHeight - coin.nHeight >= COINBASE_DEPTH,
                      strWhat + ": immature coinbase spend");
                // The spent transaction, for the signature check.
                CTransaction txFrom;
                bool fFound = false;
                auto mt = mapBlockTx.find(tx.vin[n].prevout.hash);
                if (mt != mapBlockTx.end()) {
                    txFrom = mt->second;
                    fFound = true;
                }
                for (const auto& entry : mapBlocks) {
                    if (fFound) break;
                    for (const CTransaction& t : entry.second->block.vtx) {
                        if (t.GetHash() == tx.vin[n].prevout.hash) {
                            txFrom = t;
                            fFound = true;
                            break;
                        }
                    }
                }
                Check(fFound, strWhat + ": spent transaction not found");
                Check(VerifySignature(txFrom, tx, n, true, 0), strWhat + ": signature does not verify");
                nIn += coin.out.nValue;
                view.erase(mi);
            }
            Check(nIn >= tx.GetValueOut(), strWhat + ": value in < value out");
            nFees += nIn - tx.GetValueOut();
        }
        for (uint32_t n = 0; n < tx.vout.size(); n++)
            view[COutPoint(hash, n)] = CCoin{tx.vout[n], nHeight, i == 0};
        mapBlockTx[hash] = tx;
    }
    Check(block.vtx[0].GetValueOut() <= ComputeBlockReward(nHeight, nFees, parent.hash),
          strWhat + ": coinbase pays more than the reward");
}

// Records a mined valid block as the child of parent.
const CChainBlock& Accept(const CBlock& block, const CChainBlock& parent, const std::string& strWhat)
{
    CheckValid(block, parent, strWhat);
    auto p = std::make_unique<CChainBlock>();
    p->block = block;
    p->hash = block.GetHash();
    p->nHeight = parent.nHeight + 1;
    p->pindex = AddIndexEntry(block, parent.pindex);
    p->coinsAfter = parent.coinsAfter;
    for (size_t i = 0; i < block.vtx.size(); i++) {
        const CTransaction& tx = block.vtx[i];
        if (i > 0)
            for (const CTxIn& txin : tx.vin)
                p->coinsAfter.erase(txin.prevout);
        uint256 hash = tx.GetHash();
        for (uint32_t n = 0; n < tx.vout.size(); n++)
            p->coinsAfter[COutPoint(hash, n)] = CCoin{tx.vout[n], p->nHeight, i == 0};
    }
    const CChainBlock& ret = *p;
    mapBlocks[p->hash] = std::move(p);
    return ret;
}

const CChainBlock& AcceptGenesis()
{
    CBlock block = BuildGenesisBlock();
    Check(block.CheckBlock(), "the genesis block fails CheckBlock");
    auto p = std::make_unique<CChainBlock>();
    p->block = block;
    p->hash = block.GetHash();
    p->nHeight = 0;
    p->pindex = AddIndexEntry(block, nullptr);
    // The genesis output is never connected, so it is not spendable.
    const CChainBlock& ret = *p;
    mapBlocks[p->hash] = std::move(p);
    return ret;
}

//
// Output
//

struct CRecord
{
    std::string strFile;
    int nIndex;
    const CBlock* pblock;
    int nHeight;
    std::string strName; // bad blocks only
    std::string strNote;
};

class COutput
{
public:
    std::string strDir;
    std::vector<std::string> vManifest;
    std::map<std::string, std::vector<unsigned char>> mapFileBytes;
    std::map<std::string, int> mapFileCount;
    std::vector<std::string> vFileOrder;
    std::map<std::string, std::string> mapFileNetwork;

    void AddFile(const std::string& strFile, const std::string& strNetwork)
    {
        vFileOrder.push_back(strFile);
        mapFileNetwork[strFile] = strNetwork;
        mapFileBytes[strFile];
        mapFileCount[strFile] = 0;
    }

    void Write(const std::string& strFile, const CBlock& block, int nHeight, const std::string& strName,
               const std::string& strNote)
    {
        const unsigned char* pchMagic =
            mapFileNetwork[strFile] == "test" ? TEST_MESSAGE_MAGIC : MAIN_MESSAGE_MAGIC;
        CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ss << block;
        std::vector<unsigned char>& v = mapFileBytes[strFile];
        v.insert(v.end(), pchMagic, pchMagic + 4);
        uint32_t nSize = static_cast<uint32_t>(ss.size());
        const unsigned char* pSize = reinterpret_cast<const unsigned char*>(&nSize);
        v.insert(v.end(), pSize, pSize + 4);
        v.insert(v.end(), ss.begin(), ss.end());
        int nIndex = mapFileCount[strFile]++;
        std::string strLine =
            FormatString("%s file=%s index=%d", strName.empty() ? "block" : "bad", strFile.c_str(), nIndex);
        if (!strName.empty()) strLine += " name=" + strName;
        strLine +=
            FormatString(" height=%d hash=%s parent=%s time=%u bits=%08x txs=%d | %s", nHeight,
                         block.GetHash().ToHex().c_str(), block.hashPrevBlock.ToHex().c_str(), block.nTime,
                         block.nBits, static_cast<int>(block.vtx.size()), strNote.c_str());
        vManifest.push_back(strLine);
    }

    void Finish(const std::vector<std::string>& vHeader)
    {
        for (const std::string& strFile : vFileOrder) {
            std::string strPath = strDir + "/" + strFile;
            FILE* file = fopen(strPath.c_str(), "wb");
            Check(file != nullptr, "cannot write " + strPath);
            const std::vector<unsigned char>& v = mapFileBytes[strFile];
            Check(fwrite(v.data(), 1, v.size(), file) == v.size(), "write failed: " + strPath);
            fclose(file);
        }
        std::string strPath = strDir + "/manifest.txt";
        FILE* file = fopen(strPath.c_str(), "w");
        Check(file != nullptr, "cannot write " + strPath);
        for (const std::string& str : vHeader)
            fprintf(file, "%s\n", str.c_str());
        for (const std::string& strFile : vFileOrder)
            fprintf(file, "file name=%s network=%s blocks=%d bytes=%d\n", strFile.c_str(),
                    mapFileNetwork[strFile].c_str(), mapFileCount[strFile],
                    static_cast<int>(mapFileBytes[strFile].size()));
        for (const CFixtureKey& k : vKeys) {
            bool fCompressed = false;
            CKeySecret vchSecret = k.key.GetSecret(fCompressed);
            fprintf(file, "key name=%s secret=%s compressed=%d pubkey=%s keyid=%s\n", k.strName.c_str(),
                    BytesToHex(vchSecret.begin(), vchSecret.end()).c_str(), fCompressed ? 1 : 0,
                    BytesToHex(k.vchPubKey).c_str(), k.keyID.ToHex().c_str());
        }
        for (const std::string& str : vManifest)
            fprintf(file, "%s\n", str.c_str());
        fclose(file);
    }
};

COutput output;

// The coinbase of block nHeight of the main branch pays this key (a pay-to-key-hash output, except
// for height 5, which pays the key itself like the genesis block does).
int CoinbaseKey(int nHeight)
{
    return nHeight % 5;
}

CScript CoinbaseScript(int nHeight)
{
    return nHeight == 5 ? PayToPubKey(CoinbaseKey(nHeight)) : PayToKeyHash(CoinbaseKey(nHeight));
}

// A script of OP_CHECKMULTISIG and OP_CHECKSIG whose inaccurate count is nSigOps.
CScript SigOpScript(unsigned int nSigOps)
{
    CScript script;
    for (unsigned int i = 0; i < nSigOps / 20; i++)
        script << OP_CHECKMULTISIG;
    for (unsigned int i = 0; i < nSigOps % 20; i++)
        script << OP_CHECKSIG;
    return script;
}

void MakeTestChain()
{
    fTestNetwork = true;
    output.AddFile("testnet-chain.dat", "test");
    output.AddFile("testnet-side.dat", "test");
    output.AddFile("testnet-bad.dat", "test");

    const CChainBlock* pgenesis = &AcceptGenesis();
    output.Write("testnet-chain.dat", pgenesis->block, 0, "",
                 "the genesis block; its output is never spendable");

    std::vector<const CChainBlock*> vMain{pgenesis};
    const uint32_t nTime0 = pgenesis->block.nTime;
    CScript redeem2of3 = MultisigScript(2, {2, 3, 4});
    CScript scriptP2SH = PayToScriptHash(redeem2of3);

    for (int nHeight = 1; nHeight <= MAIN_TIP; nHeight++) {
        const CChainBlock& parent = *vMain.back();
        CDraft draft(parent);
        std::string strNote = FormatString("coinbase to %s", vKeys[CoinbaseKey(nHeight)].strName.c_str());
        if (nHeight == 5) strNote += " as a pay-to-public-key output";
        CScript scriptExtra;
        switch (nHeight) {
        case 31:
            // The coinbase of height 1 exactly COINBASE_DEPTH blocks later: the earliest height at
            // which the chain lets it be spent.
            draft.Spend({CDraft::CoinbaseOf(*vMain[1])}, {scriptP2SH, PayToKeyHash(0)});
            strNote +=
                "; spends the coinbase of height 1 (the earliest height allowed) into a 2-of-3 multisig "
                "(K2 K3 K4) behind pay-to-script-hash (output 0) and K0 (output 1)";
            break;
        case 32:
            draft.Spend({COutPoint(vMain[31]->block.vtx[1].GetHash(), 0)}, {PayToKeyHash(3)});
            strNote += "; spends the pay-to-script-hash 2-of-3 multisig output of height 31 (signed by K2 "
                       "and K3) to K3";
            break;
        case 51: {
            CTransaction txA = draft.Spend({CDraft::CoinbaseOf(*vMain[5]), CDraft::CoinbaseOf(*vMain[6])},
                                           {PayToKeyHash(4), PayToKeyHash(2)});
            draft.Spend({COutPoint(txA.GetHash(), 0)}, {PayToKeyHash(2)});
            strNote +=
                "; tx 1 spends the coinbases of heights 5 (pay-to-public-key) and 6 to K4 and K2; tx 2 "
                "spends output 0 of tx 1 in the same block to K2";
            break;
        }
        case 52:
            draft.Spend({CDraft::CoinbaseOf(*vMain[2])}, {MultisigScript(1, {1, 2}), PayToKeyHash(3)});
            strNote +=
                "; spends the coinbase of height 2 into a bare 1-of-2 multisig (K1 K2) (output 0) and K3";
            break;
        case 53:
            draft.Spend({COutPoint(vMain[52]->block.vtx[1].GetHash(), 0)}, {PayToKeyHash(4)});
            strNote += "; spends the bare multisig output of height 52 to K4";
            break;
        case 60:
            // With the coinbase's own pay-to-key-hash output (1): exactly the most a block may hold.
            scriptExtra = SigOpScript(MAX_BLOCK_SIGOPS - 1);
            strNote += "; the coinbase has a second output of value 0 whose script counts 19999 signature "
                       "operations: the block holds exactly 20000";
            break;
        case 70:
            // Lock time 69 at height 70 is final although the input is not.
            draft.Spend({CDraft::CoinbaseOf(*vMain[10])}, {PayToKeyHash(0)}, 69, 0);
            strNote +=
                "; spends the coinbase of height 10 to K0 with lock time 69 and input sequence 0 (final "
                "at height 70 by its lock time)";
            break;
        case 88:
            draft.Spend({CDraft::CoinbaseOf(*vMain[20])}, {PayToKeyHash(1)});
            strNote +=
                "; spends the coinbase of height 20 to K1 (the same transaction is in the side branch)";
            break;
        case 89:
            draft.Spend({CDraft::CoinbaseOf(*vMain[21])}, {PayToKeyHash(2)});
            strNote += "; spends the coinbase of height 21 to K2 (the side branch spends it to K3)";
            break;
        case 90:
            draft.Spend({CDraft::CoinbaseOf(*vMain[22])}, {PayToKeyHash(4)});
            strNote += "; spends the coinbase of height 22 to K4 (only on this branch)";
            break;
        default:
            break;
        }
        CTransaction txCoinbase = draft.MakeCoinbase(CoinbaseScript(nHeight), "main");
        if (!scriptExtra.empty()) txCoinbase.vout.push_back(CTxOut(0, scriptExtra));
        CBlock block = draft.Assemble(txCoinbase, nTime0 + TEST_SPACING * nHeight);
        std::string strWhat = FormatString("test main %d", nHeight);
        Mine(block, strWhat);
        vMain.push_back(&Accept(block, parent, strWhat));
        if (nHeight == FORK_HEIGHT) strNote += "; the side branch forks here";
        output.Write("testnet-chain.dat", vMain.back()->block, nHeight, "", strNote);
    }

    // The side branch: one block more than the main branch above the fork, so it has more work.
    const CChainBlock* pside = vMain[FORK_HEIGHT];
    CTransaction txSame = vMain[88]->block.vtx[1];
    for (int nHeight = FORK_HEIGHT + 1; nHeight <= SIDE_TIP; nHeight++) {
        const CChainBlock& parent = *pside;
        CDraft draft(parent);
        std::string strNote = "coinbase to K1";
        if (nHeight == 88) {
            draft.Add(txSame);
            strNote += "; holds the same transaction as height 88 of the main branch";
        } else if (nHeight == 89) {
            draft.Spend({CDraft::CoinbaseOf(*vMain[21])}, {PayToKeyHash(3)});
            strNote += "; spends the coinbase of height 21 to K3 (the main branch spends it to K2)";
        } else if (nHeight == 90) {
            draft.Spend({CDraft::CoinbaseOf(*vMain[23])}, {PayToKeyHash(0)});
            strNote += "; spends the coinbase of height 23 to K0 (only on this branch)";
        }
        if (nHeight == SIDE_TIP)
            strNote +=
                "; the tip of the side branch, which then has one block of work more than the main branch";
        CBlock block =
            draft.Assemble(draft.MakeCoinbase(PayToKeyHash(1), "side"), nTime0 + TEST_SPACING * nHeight + 30);
        std::string strWhat = FormatString("test side %d", nHeight);
        Mine(block, strWhat);
        pside = &Accept(block, parent, strWhat);
        output.Write("testnet-side.dat", pside->block, nHeight, "", strNote);
    }

    // Blocks on the main tip that each break one rule and nothing before it.
    const CChainBlock& tip = *vMain[MAIN_TIP];
    const uint32_t nTimeNext = tip.block.nTime + TEST_SPACING;
    struct CBad
    {
        std::string strName;
        std::string strNote;
        CBlock block;
    };
    std::vector<CBad> vBad;
    auto bad = [&](const std::string& strName, const std::string& strNote, const CBlock& block) {
        vBad.push_back(CBad{strName, strNote, block});
    };
    auto coinbase = [&](CDraft& draft, const std::string& strName) {
        return draft.MakeCoinbase(PayToKeyHash(0), strName);
    };

    {
        CDraft draft(tip);
        CBlock block = draft.Assemble(coinbase(draft, "future-time"), 4000000000u);
        bad("future-time", "CheckBlock: time 4000000000 (in 2096), far ahead of any clock", block);
    }
    {
        CDraft draft(tip);
        CTransaction tx = draft.Spend({CDraft::CoinbaseOf(*vMain[30])}, {PayToKeyHash(1)});
        CBlock block = draft.Assemble(coinbase(draft, "first-not-coinbase"), nTimeNext);
        block.vtx.erase(block.vtx.begin());
        block.hashMerkleRoot = block.BuildMerkleTree();
        bad("first-not-coinbase", "CheckBlock: its only transaction spends the coinbase of height 30", block);
    }
    {
        CDraft draft(tip);
        CBlock block = draft.Assemble(coinbase(draft, "two-coinbases"), nTimeNext);
        // The same coinbase twice: the second coinbase is found before the duplicate.
        block.vtx.push_back(block.vtx[0]);
        block.hashMerkleRoot = block.BuildMerkleTree();
        bad("two-coinbases", "CheckBlock: the coinbase twice (a second coinbase, found before the duplicate)",
            block);
    }
    {
        CDraft draft(tip);
        CBlock block = draft.Assemble(coinbase(draft, "bad-tx"), nTimeNext);
        CTransaction tx = draft.MakeSpend({CDraft::CoinbaseOf(*vMain[31])}, {PayToKeyHash(1)});
        tx.vout.clear();
        block.vtx.push_back(tx);
        block.hashMerkleRoot = block.BuildMerkleTree();
        bad("bad-tx",
            "CheckBlock: transaction 1 spends the coinbase of height 31 and has no outputs (10 points)",
            block);
    }
    {
        CDraft draft(tip);
        CTransaction tx = draft.Spend({CDraft::CoinbaseOf(*vMain[32])}, {PayToKeyHash(1)});
        CBlock block = draft.Assemble(coinbase(draft, "duplicate-tx"), nTimeNext);
        block.vtx.push_back(tx);
        block.hashMerkleRoot = block.BuildMerkleTree();
        bad("duplicate-tx",
            "CheckBlock: transactions 1 and 2 are the same spend of the coinbase of height 32", block);
    }
    {
        CDraft draft(tip);
        CTransaction txCoinbase = coinbase(draft, "sigops-20001");
        txCoinbase.vout.push_back(CTxOut(0, SigOpScript(MAX_BLOCK_SIGOPS)));
        CBlock block = draft.Assemble(txCoinbase, nTimeNext);
        bad("sigops-20001",
            "CheckBlock: the coinbase's second output counts 20000 signature operations, its first one more",
            block);
    }
    {
        CDraft draft(tip);
        draft.Spend({CDraft::CoinbaseOf(*vMain[33])}, {PayToKeyHash(1)});
        CBlock block = draft.Assemble(coinbase(draft, "merkle-mismatch"), nTimeNext);
        // The root of the coinbase alone, as if the spend had been added after the root was made.
        block.hashMerkleRoot = block.vtx[0].GetHash();
        bad("merkle-mismatch",
            "CheckBlock: the merkle root is the coinbase's hash, without the spend of the coinbase of height "
            "33",
            block);
    }
    // Blocks that pass CheckBlock and break a rule that needs the chain.
    {
        CDraft draft(tip);
        CBlock block = draft.Assemble(coinbase(draft, "wrong-bits"), nTimeNext);
        Check(block.nBits == bnPowLimit.GetCompactBits(), "wrong-bits: the minimum target is not required");
        block.nBits = pgenesis->block.nBits;
        bad("wrong-bits",
            "AcceptBlock: nBits 1e0ffff0 where the chain requires the minimum target 1e0fffff (incorrect "
            "proof "
            "of work)",
            block);
    }
    {
        CDraft draft(tip);
        uint32_t nTime = static_cast<uint32_t>(MedianPastBlockTime(tip.pindex));
        CBlock block = draft.Assemble(coinbase(draft, "early-time"), nTime);
        Check(block.nBits == pgenesis->block.nBits, "early-time: unexpected required target");
        bad("early-time",
            FormatString(
                "AcceptBlock: time %u equals the median time of the last 11 blocks (too early); on time, "
                "so its required target is the last one that was not a reset, 1e0ffff0",
                nTime),
            block);
    }
    {
        CDraft draft(tip);
        draft.Add(draft.MakeSpend({CDraft::CoinbaseOf(*vMain[35])}, {PayToKeyHash(1)}, 1000, 0));
        CBlock block = draft.Assemble(coinbase(draft, "non-final"), nTimeNext);
        bad("non-final",
            "AcceptBlock: spends the coinbase of height 35 with lock time 1000 and input sequence 0 (not "
            "final at "
            "height 91)",
            block);
    }
    {
        CDraft draft(tip);
        draft.Spend({CDraft::CoinbaseOf(*vMain[MAIN_TIP + 1 - (COINBASE_DEPTH - 1)])}, {PayToKeyHash(1)});
        CBlock block = draft.Assemble(coinbase(draft, "immature-spend"), nTimeNext);
        bad("immature-spend",
            "ConnectBlock: spends the coinbase of height 62 at height 91 (depth 29, one block too early)",
            block);
    }
    {
        CDraft draft(tip);
        CBlock block = draft.Assemble(coinbase(draft, "overpaid-coinbase"), nTimeNext);
        block.vtx[0].vout[0].nValue += 1;
        block.hashMerkleRoot = block.BuildMerkleTree();
        bad("overpaid-coinbase", "ConnectBlock: the coinbase pays one base unit more than the reward", block);
    }
    {
        // Output 0 of the coinbase of height 1 was spent at height 31; sign the second spend against
        // the coin as it was.
        CDraft draft(tip);
        COutPoint prevout = CDraft::CoinbaseOf(*vMain[1]);
        draft.view[prevout] = CCoin{vMain[1]->block.vtx[0].vout[0], 1, true};
        draft.Spend({prevout}, {PayToKeyHash(1)});
        CBlock block = draft.Assemble(coinbase(draft, "double-spend"), nTimeNext);
        bad("double-spend",
            "ConnectBlock: spends the coinbase of height 1 again (already spent at height 31)", block);
    }
    {
        CDraft draft(tip);
        COutPoint prevout = CDraft::CoinbaseOf(*vMain[36]);
        CTransaction tx = draft.MakeSpend({prevout}, {PayToKeyHash(1)});
        // Signed by K2 where the output wants K1: a well-formed signature that does not verify.
        const CScript& scriptPubKey = draft.view.at(prevout).out.scriptPubKey;
        uint256 hash = SignatureHash(scriptPubKey, tx, 0, 1);
        std::vector<unsigned char> vchSig;
        Check(vKeys[2].key.Sign(hash, vchSig), "Sign failed");
        vchSig.push_back(1);
        tx.vin[0].scriptSig = CScript() << vchSig << vKeys[CoinbaseKey(36)].vchPubKey;
        Check(!VerifySignature(vMain[36]->block.vtx[0], tx, 0, true, 0), "the bad signature verifies");
        draft.Add(tx);
        CBlock block = draft.Assemble(coinbase(draft, "bad-signature"), nTimeNext);
        bad("bad-signature", "ConnectBlock: spends the coinbase of height 36 (K1) with a signature by K2",
            block);
    }

    {
        // The legacy count is exactly the limit; the 2-of-3 multisig redeem script behind
        // pay-to-script-hash adds 3 more, which only a block stamped at or after the switch counts.
        CDraft draft(tip);
        CTransaction txFund = draft.Spend({CDraft::CoinbaseOf(*vMain[37])}, {scriptP2SH});
        draft.Spend({COutPoint(txFund.GetHash(), 0)}, {PayToKeyHash(1)});
        CTransaction txCoinbase = coinbase(draft, "p2sh-sigops");
        txCoinbase.vout.push_back(CTxOut(0, SigOpScript(MAX_BLOCK_SIGOPS - 2)));
        CBlock block = draft.Assemble(txCoinbase, nTimeNext);
        unsigned int nLegacy = 0;
        for (const CTransaction& tx : block.vtx)
            nLegacy += tx.GetBasicSigOpCount();
        Check(nLegacy == MAX_BLOCK_SIGOPS, "p2sh-sigops: the legacy count is not the limit");
        bad("p2sh-sigops",
            "ConnectBlock: tx 1 spends the coinbase of height 37 into the 2-of-3 multisig behind "
            "pay-to-script-hash, tx 2 spends that to K1; the legacy count is exactly 20000, and the redeem "
            "script's 3 make 20003",
            block);
    }

    // The blocks from wrong-bits on pass CheckBlock.
    bool fContextual = false;
    for (CBad& b : vBad) {
        fContextual = fContextual || b.strName == "wrong-bits";
        Mine(b.block, "test bad " + b.strName);
        Check(fDryRun || b.block.CheckBlock() == fContextual,
              b.strName + ": CheckBlock gives the wrong result");
        output.Write("testnet-bad.dat", b.block, MAIN_TIP + 1, b.strName, b.strNote);
    }
}

void MakeMainChain()
{
    fTestNetwork = false;
    output.AddFile("mainnet-chain.dat", "main");
    const CChainBlock* p = &AcceptGenesis();
    output.Write("mainnet-chain.dat", p->block, 0, "", "the genesis block");
    for (int nHeight = 1; nHeight <= MAINNET_TIP; nHeight++) {
        CDraft draft(*p);
        CBlock block =
            draft.Assemble(draft.MakeCoinbase(PayToKeyHash(0), "mainnet"), p->block.nTime + MAIN_SPACING);
        std::string strWhat = FormatString("main network %d", nHeight);
        Mine(block, strWhat);
        p = &Accept(block, *p, strWhat);
        output.Write("mainnet-chain.dat", p->block, nHeight, "", "coinbase to K0");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    static CChainState chainState;
    InstallChainState(&chainState);
    nThreadCount = std::max(1u, std::thread::hardware_concurrency());
    int nArg = 1;
    for (; nArg < argc && argv[nArg][0] == '-'; nArg++) {
        const std::string strArg = argv[nArg];
        if (strArg == "-dry")
            fDryRun = true;
        else if (strArg.rfind("-threads=", 0) == 0)
            nThreadCount = std::max(1, std::atoi(strArg.c_str() + 9));
        else
            break;
    }
    if (argc != nArg + 1) {
        fprintf(stderr, "usage: mkchain [-dry] [-threads=<n>] <output directory>\n");
        return 2;
    }
    output.strDir = argv[nArg];
    // The chain code logs as it goes; keep that off the user's data directory.
    fLogToConsole = true;
    fprintf(stderr, "mkchain: mining on %u threads\n", nThreadCount);
    LoadEarlierBlocks(output.strDir);

    MakeKeys();
    MakeTestChain();
    MakeMainChain();

    output.Finish({
        "# Fixture block chains of the tests, made by tests/tools/mkchain.cpp with:",
        "#     mkchain tests/data/chain",
        FormatString("# (%d blocks mined on %u threads in %.0f s; %d blocks kept from an earlier run)",
                     nBlocksMined, nThreadCount, Seconds(timeStart), nBlocksReused),
        "# Block files hold records: network magic (4 bytes), block size (4 bytes, little-endian), the block",
        "# in disk form. 'block' lines are blocks of valid chains; 'bad' lines are blocks on the main tip of",
        "# testnet-chain.dat that each break the one rule named after '|' and pass every rule checked before "
        "it.",
        "# Secrets are 32 bytes, big-endian. Coinbases mature 30 blocks above their own block.",
        "# A keyid is the key's hash written as a number, most significant byte first: output scripts and",
        "# addresses hold its 20 bytes in the reverse order.",
    });
    fprintf(stderr, "mkchain: %d blocks in %.0f s\n", nBlocksMined, Seconds(timeStart));
    return 0;
}
