// Helpers of the address-manager tests: addresses, a seeded random source, and the bucket recipe
// computed here from its description, independently of the manager's code.
#ifndef SOLVENAR_TESTS_NET_ADDRMANTESTUTIL_H
#define SOLVENAR_TESTS_NET_ADDRMANTESTUTIL_H

#include "net/addrman.h"

#include <arpa/inet.h>
#include <openssl/sha.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline CNetAddr IPv4Addr(uint32_t n)
{
    struct in_addr a;
    a.s_addr = htonl(n);
    return CNetAddr(a);
}

inline CNetAddr IPv4Addr(const char* text)
{
    struct in_addr a;
    inet_pton(AF_INET, text, &a);
    return CNetAddr(a);
}

inline CPeerAddress PeerAt(const CNetAddr& addr, uint16_t nPort, uint32_t nSeenTime)
{
    CPeerAddress peer(CService(addr, nPort), 1);
    peer.nSeenTime = nSeenTime;
    return peer;
}

// A seeded source of uniform draws in [0, n).
inline CAddressManager::RandomIntBelow SeededRandom(uint32_t nSeed)
{
    auto pEngine = std::make_shared<std::mt19937>(nSeed);
    return [pEngine](int n) {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(*pEngine);
    };
}

// The recipe: low64 of the double SHA-256 of byte strings, each written as a compact size (a
// single byte here, all are short) and its bytes, then an 8-byte little-endian number.
namespace recipe {
inline void AppendVector(std::string& s, const std::vector<unsigned char>& v)
{
    s += static_cast<char>(v.size());
    s.append(v.begin(), v.end());
}

inline void AppendUint64(std::string& s, uint64_t n)
{
    for (int i = 0; i < 8; i++)
        s += static_cast<char>((n >> (8 * i)) & 0xff);
}

inline uint64_t Low64(const std::string& s)
{
    unsigned char h1[32], h2[32];
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), h1);
    SHA256(h1, 32, h2);
    uint64_t n = 0;
    for (int i = 7; i >= 0; i--)
        n = (n << 8) | h2[i];
    return n;
}

inline int NewBucket(const std::vector<unsigned char>& key, const CNetAddr& addr, const CNetAddr& source)
{
    std::string s1;
    AppendVector(s1, key);
    AppendVector(s1, addr.GetAddressGroup());
    AppendVector(s1, source.GetAddressGroup());
    std::string s2;
    AppendVector(s2, key);
    AppendVector(s2, source.GetAddressGroup());
    AppendUint64(s2, Low64(s1) % 32);
    return static_cast<int>(Low64(s2) % 256);
}

inline int TriedBucket(const std::vector<unsigned char>& key, const CService& addr)
{
    std::string s1;
    AppendVector(s1, key);
    AppendVector(s1, addr.GetKeyBytes());
    std::string s2;
    AppendVector(s2, key);
    AppendVector(s2, addr.GetAddressGroup());
    AppendUint64(s2, Low64(s1) % 4);
    return static_cast<int>(Low64(s2) % 64);
}
} // namespace recipe

#endif // SOLVENAR_TESTS_NET_ADDRMANTESTUTIL_H
