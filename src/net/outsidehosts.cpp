/*
 * Hands out the endpoint settings for IRC discovery and the address echo services, built anew on
 * each call.
 */
#include "net/outsidehosts.h"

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
