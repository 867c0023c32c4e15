// Every outside host the node contacts by itself, in one place: the fixed seed nodes, the DNS
// seeds, the IRC discovery server and the address echo services. These are settings of the
// deployment; this build carries loopback values only, so that nothing leaves the machine unless
// they are replaced here. Each component that contacts one of them takes its endpoint as an
// argument, and its thread entry passes the values below.
#ifndef SOLVENAR_NET_OUTSIDEHOSTS_H
#define SOLVENAR_NET_OUTSIDEHOSTS_H

#include "net/netaddress.h"

#include <cstdint>
#include <string>
#include <vector>

// Seed nodes of the main network, 4 bytes each in network order, used with its default port.
inline constexpr unsigned int FIXED_SEED_COUNT = 3;
inline constexpr unsigned char FIXED_SEED_ADDRESSES[FIXED_SEED_COUNT][4] = {
    {127, 0, 0, 1},
    {127, 0, 0, 2},
    {127, 0, 0, 3},
};

// A DNS seed: the label resolves to the source recorded with what the host yields.
struct CDnsSeedEntry
{
    const char* pszLabel;
    const char* pszHost;
};
inline constexpr unsigned int DNS_SEED_COUNT = 2;
inline constexpr CDnsSeedEntry DNS_SEED_TABLE[DNS_SEED_COUNT] = {
    {"127.0.0.1", "127.0.0.1"},
    {"127.0.0.2", "127.0.0.2"},
};

// The IRC discovery server: an address literal, and a host name that replaces it when it
// resolves to a valid address.
struct CIrcServerSetting
{
    std::string strAddress;
    std::string strHostName;
    uint16_t nPort;
};
CIrcServerSetting GetIrcServerSetting();

// An HTTP service that echoes the caller's address: its fixed address, its host name (sent in the
// Host line and resolved in the second pass), its port, the request path and the keyword that
// precedes the address in the body (empty: the first body line is the address).
struct CEchoServiceSetting
{
    std::string strAddress;
    std::string strHostName;
    uint16_t nPort;
    std::string strPath;
    std::string strKeyword;
};
std::vector<CEchoServiceSetting> GetEchoServiceSettings();

#endif // SOLVENAR_NET_OUTSIDEHOSTS_H
