/*
 * Collects the network's settings from the parsed option maps into one value and hands that value
 * to the installed network state. ReadNetOptions needs no state, so it can run before one exists;
 * SetNetOptions and NetOptions go through NetState(), which stops the program when none is
 * installed.
 */
#include "net/netoptions.h"

#include "net/netstate.h"
#include "util/args.h"

#include <utility>

namespace {

std::vector<std::string> MultiValues(const char* pszName)
{
    auto it = mapArgMultiValues.find(pszName);
    return it == mapArgMultiValues.end() ? std::vector<std::string>() : it->second;
}

} // namespace

CNetOptions ReadNetOptions()
{
    CNetOptions options;
    // Each field's own initial value is passed as the fallback, so the defaults live in
    // CNetOptions alone: without -maxconnections, 125 goes in and 125 comes back.
    options.nMaxConnections = GetArgInt64("-maxconnections", options.nMaxConnections);
    options.nMaxReceiveBuffer = GetArgInt64("-maxreceivebuffer", options.nMaxReceiveBuffer);
    options.nMaxSendBuffer = GetArgInt64("-maxsendbuffer", options.nMaxSendBuffer);
    // Presence is tested first because 0 is a value too: -port=0 stores 0, while no -port leaves
    // the optional empty.
    if (mapArgValues.count("-port")) options.nPort = GetArgInt64("-port", 0);
    options.fDebugNet = GetArgBool("-debugnet", options.fDebugNet);
    options.fDnsSeed = GetArgBool("-dnsseed", options.fDnsSeed);
    if (mapArgValues.count("-dropmessagestest")) options.nDropMessagesTest = GetArgInt64("-dropmessagestest", 0);
    options.nBanScore = GetArgInt64("-banscore", options.nBanScore);
    options.nBanTimeSeconds = GetArgInt64("-bantime", options.nBanTimeSeconds);
    options.fAllowReceiveByIP = GetArgBool("-allowreceivebyip", options.fAllowReceiveByIP);
    options.fIrc = GetArgBool("-irc", options.fIrc);
    options.fConnectGiven = mapArgValues.count("-connect") != 0;
    options.vConnect = MultiValues("-connect");
    options.fAddNodeGiven = mapArgValues.count("-addnode") != 0;
    options.vAddNode = MultiValues("-addnode");
    return options;
}

void SetNetOptions(CNetOptions options)
{
    NetState().options = std::move(options);
}

const CNetOptions& NetOptions()
{
    // The reference points into the state, so it must not outlive it.
    return NetState().options;
}
