#include "net/outsidehosts.h"

const unsigned char FIXED_SEED_ADDRESSES[FIXED_SEED_COUNT][4] = {
    {127, 0, 0, 1},
    {127, 0, 0, 2},
    {127, 0, 0, 3},
};

const CDnsSeedEntry DNS_SEED_TABLE[DNS_SEED_COUNT] = {
    {"127.0.0.1", "127.0.0.1"},
    {"127.0.0.2", "127.0.0.2"},
};

CIrcServerSetting GetIrcServerSetting()
{
    return CIrcServerSetting{"127.0.0.1", "127.0.0.1", 6667};
}

std::vector<CEchoServiceSetting> GetEchoServiceSettings()
{
    return {
        CEchoServiceSetting{"127.0.0.1", "127.0.0.1", 80, "/", "Address:"},
        CEchoServiceSetting{"127.0.0.1", "127.0.0.1", 80, "/simple/", ""},
    };
}
