#ifndef SOLVENAR_TESTS_COMMON_BLOCKFIXTURES_H
#define SOLVENAR_TESTS_COMMON_BLOCKFIXTURES_H

// The fixture chains of tests/data/chain (made by tests/tools/mkchain.cpp): block files of records
// (magic, size, block) and manifest.txt, which names every block and key.
//
// Manifest lines are words of the form name=value, then " | " and a free note:
//   file  name=<file> network=<main|test> blocks=<n> bytes=<n>
//   key   name=<Kn> secret=<hex> compressed=<0|1> pubkey=<hex> keyid=<hex>
//   block file=<file> index=<i> height=<h> hash=<hex> parent=<hex> time=<t> bits=<hex> txs=<n> | note
//   bad   (as block, with name=<rule name> after index)

#include "chain/block.h"
#include "chain/chainparams.h"
#include "key/key.h"
#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/strencodings.h"
#include "util/uint256.h"
#include "util/version.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

inline std::string FixturePath(const std::string& strName)
{
    return std::string(SOLVENAR_TEST_DATA_DIR) + "/chain/" + strName;
}

inline std::vector<unsigned char> ReadFixtureBytes(const std::string& strName)
{
    std::ifstream file(FixturePath(strName), std::ios::binary);
    if (!file) throw std::runtime_error("cannot open fixture " + strName);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The raw bytes of a block-file record of the block: magic, size, the block's disk form.
inline std::vector<unsigned char> BlockRecord(const CBlock& block, const unsigned char pchMagic[4])
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << block;
    const uint32_t nSize = static_cast<uint32_t>(ss.size());
    std::vector<unsigned char> vch(8 + ss.size());
    std::memcpy(vch.data(), pchMagic, 4);
    std::memcpy(vch.data() + 4, &nSize, 4);
    std::memcpy(vch.data() + 8, ss.data(), ss.size());
    return vch;
}

// Every block of a block file, in file order. Throws when a record is not well formed: wrong
// magic, a size that runs past the end, or a block whose bytes do not fill its record exactly.
inline std::vector<CBlock> ReadFixtureBlocks(const std::string& strName, const unsigned char pchMagic[4])
{
    std::vector<unsigned char> vch = ReadFixtureBytes(strName);
    std::vector<CBlock> vBlocks;
    size_t nPos = 0;
    while (nPos < vch.size()) {
        if (vch.size() - nPos < 8 || std::memcmp(&vch[nPos], pchMagic, 4) != 0)
            throw std::runtime_error(strName + ": no record start at offset " + std::to_string(nPos));
        uint32_t nSize;
        std::memcpy(&nSize, &vch[nPos + 4], 4);
        nPos += 8;
        if (nSize > vch.size() - nPos) throw std::runtime_error(strName + ": record runs past the end");
        CDataStream ss(vch.begin() + nPos, vch.begin() + nPos + nSize, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        CBlock block;
        ss >> block;
        if (!ss.empty()) throw std::runtime_error(strName + ": block shorter than its record");
        vBlocks.push_back(block);
        nPos += nSize;
    }
    return vBlocks;
}

// One line of the manifest.
struct CManifestLine
{
    std::string strKind; // "file", "key", "block" or "bad"
    std::map<std::string, std::string> mapWords;
    std::string strNote;

    const std::string& Get(const std::string& strWord) const
    {
        auto mi = mapWords.find(strWord);
        if (mi == mapWords.end()) throw std::runtime_error("manifest line without " + strWord);
        return mi->second;
    }
    int GetInt(const std::string& strWord) const { return std::stoi(Get(strWord)); }
    uint256 GetHash(const std::string& strWord) const
    {
        uint256 hash;
        hash.SetFromHex(Get(strWord));
        return hash;
    }
};

inline std::vector<CManifestLine> ReadFixtureManifest()
{
    std::ifstream file(FixturePath("manifest.txt"));
    if (!file) throw std::runtime_error("cannot open the fixture manifest");
    std::vector<CManifestLine> vLines;
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        CManifestLine line;
        size_t nBar = strLine.find(" | ");
        if (nBar != std::string::npos) {
            line.strNote = strLine.substr(nBar + 3);
            strLine.resize(nBar);
        }
        std::istringstream words(strLine);
        words >> line.strKind;
        std::string strWord;
        while (words >> strWord) {
            size_t nEq = strWord.find('=');
            if (nEq == std::string::npos) throw std::runtime_error("manifest word without '=': " + strWord);
            line.mapWords[strWord.substr(0, nEq)] = strWord.substr(nEq + 1);
        }
        vLines.push_back(line);
    }
    return vLines;
}

// A block of the fixtures with its manifest line.
struct CFixtureBlock
{
    CManifestLine line;
    CBlock block;
};

// The blocks of the given manifest kind ("block" or "bad"), in manifest order, each read from its
// file at its index.
inline std::vector<CFixtureBlock> LoadFixtureBlocks(const std::string& strKind)
{
    std::vector<CManifestLine> vLines = ReadFixtureManifest();
    std::map<std::string, std::vector<CBlock>> mapFiles;
    for (const CManifestLine& line : vLines) {
        if (line.strKind == "file")
            mapFiles[line.Get("name")] = ReadFixtureBlocks(
                line.Get("name"), line.Get("network") == "test" ? TEST_MESSAGE_MAGIC : MAIN_MESSAGE_MAGIC);
    }
    std::vector<CFixtureBlock> vRet;
    for (const CManifestLine& line : vLines) {
        if (line.strKind != strKind) continue;
        const std::vector<CBlock>& vBlocks = mapFiles.at(line.Get("file"));
        size_t nIndex = static_cast<size_t>(line.GetInt("index"));
        if (nIndex >= vBlocks.size())
            throw std::runtime_error("manifest index past the end of " + line.Get("file"));
        vRet.push_back(CFixtureBlock{line, vBlocks[nIndex]});
    }
    return vRet;
}

// The bad fixture block of that name.
inline CFixtureBlock LoadBadFixtureBlock(const std::string& strName)
{
    for (const CFixtureBlock& b : LoadFixtureBlocks("bad")) {
        if (b.line.Get("name") == strName) return b;
    }
    throw std::runtime_error("no bad fixture block named " + strName);
}

// The fixture chains as the chain tests use them.
struct CFixtureChain
{
    // The test network's main branch by height (0 to 90), its side branch (heights 87 to 91, off
    // main 86), the bad blocks on the main tip by name, and the main network's chain by height.
    std::vector<CFixtureBlock> vMain;
    std::vector<CFixtureBlock> vSide;
    std::map<std::string, CFixtureBlock> mapBad;
    std::vector<CFixtureBlock> vMainNet;
    // The keys K0 to K4, in manifest order.
    std::vector<CKey> vKeys;
};

// Throws when the fixtures are not what CFixtureChain describes: a branch out of height order or
// of another length, a side branch that does not leave the main one at 86, a key whose secret does
// not give its public key.
inline CFixtureChain LoadFixtureChain()
{
    CFixtureChain chain;
    for (CFixtureBlock& b : LoadFixtureBlocks("block")) {
        const std::string& strFile = b.line.Get("file");
        if (strFile == "testnet-chain.dat")
            chain.vMain.push_back(b);
        else if (strFile == "testnet-side.dat")
            chain.vSide.push_back(b);
        else if (strFile == "mainnet-chain.dat")
            chain.vMainNet.push_back(b);
    }
    for (CFixtureBlock& b : LoadFixtureBlocks("bad"))
        chain.mapBad.emplace(b.line.Get("name"), b);

    const std::pair<const std::vector<CFixtureBlock>*, int> branches[] = {
        {&chain.vMain, 0}, {&chain.vSide, 87}, {&chain.vMainNet, 0}};
    for (const auto& [pv, nFirstHeight] : branches) {
        for (size_t i = 0; i < pv->size(); i++) {
            if ((*pv)[i].line.GetInt("height") != nFirstHeight + static_cast<int>(i))
                throw std::runtime_error("block " + std::to_string(i) + " of " + (*pv)[i].line.Get("file") +
                                         " is not at the height of its place");
        }
    }
    if (chain.vMain.size() != 91) throw std::runtime_error("the main fixture branch is not 91 blocks");
    if (chain.vSide.size() != 5) throw std::runtime_error("the side fixture branch is not 5 blocks");
    if (chain.vSide[0].block.hashPrevBlock != chain.vMain[86].block.GetHash())
        throw std::runtime_error("the side fixture branch does not leave the main one at 86");

    for (const CManifestLine& line : ReadFixtureManifest()) {
        if (line.strKind != "key") continue;
        std::vector<unsigned char> vch = HexToBytes(line.Get("secret"));
        CKeySecret vchSecret(vch.begin(), vch.end());
        CKey key;
        if (!key.SetSecret(vchSecret, line.Get("compressed") == "1") ||
            BytesToHex(key.GetPubKey()) != line.Get("pubkey"))
            throw std::runtime_error("fixture key " + line.Get("name") + " does not match its public key");
        chain.vKeys.push_back(key);
    }
    if (chain.vKeys.size() != 5) throw std::runtime_error("the fixtures do not hold 5 keys");
    return chain;
}

#endif // SOLVENAR_TESTS_COMMON_BLOCKFIXTURES_H
