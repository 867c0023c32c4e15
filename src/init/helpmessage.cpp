/*
 * Builds the usage text from two constant tables, the general options first and the TLS options
 * second, each under its own translated header. Every row goes through one helper that pads the
 * option to the table's column, so the descriptions line up in a fixed-width font. The tables feed
 * only this text: adding or removing a row does not change which options the node reads. One
 * description contains a literal %s, so the result must be printed as data and not used as a
 * printf format.
 */
#include "init/helpmessage.h"

#include "util/uisignals.h"

#include <cstddef>

namespace {

// One line of the help. Both pointers refer to string literals, which live as long as the process,
// so nothing is copied or freed.
struct CHelpRow
{
    const char* pszOption;
    // Untranslated English: AppendRow translates it when the help is built, so the table needs no
    // translation at static initialisation.
    const char* pszDescription;
};

// Rows appear in the text in this order. The defaults are typed by hand: the 25 and 100 for
// -dbcache and -dblogsize repeat the initial values in CDBOptions, so a change there must be made
// here too. The longest option, -maxreceivebuffer=<n>, takes 21 characters, 23 with the indent,
// and so fits the column of 25.
const CHelpRow vOptionRows[] = {
    {"-conf=<file>", "Specify configuration file (default: solvenar.conf)"},
    {"-pid=<file>", "Specify pid file (default: solvenard.pid)"},
    {"-gen", "Generate coins"},
    {"-gen=0", "Don't generate coins"},
    {"-datadir=<dir>", "Specify data directory"},
    {"-dbcache=<n>", "Set database cache size in megabytes (default: 25)"},
    {"-dblogsize=<n>", "Set database disk log size in megabytes (default: 100)"},
    {"-timeout=<n>", "Specify connection timeout (in milliseconds)"},
    {"-proxy=<ip:port>", "Connect through socks proxy"},
    {"-socks=<n>", "Select the version of socks proxy to use (4-5, default: 5)"},
    {"-tor=<ip:port>", "Use proxy to reach tor hidden services (default: same as -proxy)"},
    {"-dns", "Allow DNS lookups for -addnode, -seednode and -connect"},
    {"-port=<port>", "Listen for connections on <port> (default: 33112 or testnet: 32112)"},
    {"-maxconnections=<n>", "Maintain at most <n> connections to peers (default: 125)"},
    {"-addnode=<ip>", "Add a node to connect to and attempt to keep the connection open"},
    {"-connect=<ip>", "Connect only to the specified node(s)"},
    {"-seednode=<ip>", "Connect to a node to retrieve peer addresses, and disconnect"},
    {"-externalip=<ip>", "Specify your own public address"},
    {"-onlynet=<net>", "Only connect to nodes in network <net> (IPv4, IPv6 or Tor)"},
    {"-discover", "Discover own IP address (default: 1 when listening and no -externalip)"},
    {"-irc", "Find peers using internet relay chat (default: 0)"},
    {"-listen", "Accept connections from outside (default: 1 if no -proxy or -connect)"},
    {"-bind=<addr>", "Bind to given address. Use [host]:port notation for IPv6"},
    {"-dnsseed", "Find peers using DNS lookup (default: 1 unless -connect)"},
    {"-banscore=<n>", "Threshold for disconnecting misbehaving peers (default: 100)"},
    {"-bantime=<n>", "Number of seconds to keep misbehaving peers from reconnecting (default: 86400)"},
    {"-maxreceivebuffer=<n>", "Maximum per-connection receive buffer, <n>*1000 bytes (default: 5000)"},
    {"-maxsendbuffer=<n>", "Maximum per-connection send buffer, <n>*1000 bytes (default: 1000)"},
    {"-upnp", "Use UPnP to map the listening port (default: 1 when listening)"},
    {"-detachdb", "Detach block and address databases. Increases shutdown time (default: 0)"},
    {"-paytxfee=<amt>", "Fee per KB to add to transactions you send"},
    {"-mininput=<amt>", "When creating transactions, ignore inputs with value less than this (default: 0.0001)"},
    {"-server", "Accept command line and JSON-RPC commands"},
    {"-testnet", "Use the test network"},
    {"-debug", "Output extra debugging information. Implies all other -debug* options"},
    {"-debugnet", "Output extra network debugging information"},
    {"-logtimestamps", "Prepend debug output with timestamp"},
    {"-printtoconsole", "Send trace/debug info to console instead of debug.log file"},
    {"-printtodebugger", "Send trace/debug info to debugger"},
    {"-rpcuser=<user>", "Username for JSON-RPC connections"},
    {"-rpcpassword=<pw>", "Password for JSON-RPC connections"},
    {"-rpcport=<port>", "Listen for JSON-RPC connections on <port> (default: 33111)"},
    {"-rpcallowip=<ip>", "Allow JSON-RPC connections from specified IP address"},
    {"-rpcconnect=<ip>", "Send commands to node running on <ip> (default: 127.0.0.1)"},
    {"-blocknotify=<cmd>", "Execute command when the best block changes (%s in cmd is replaced by block hash)"},
    {"-upgradewallet", "Upgrade wallet to latest format"},
    {"-keypool=<n>", "Set key pool size to <n> (default: 100)"},
    {"-rescan", "Rescan the block chain for missing wallet transactions"},
    {"-checkblocks=<n>", "How many blocks to check at startup (default: 2500, 0 = all)"},
    {"-checklevel=<n>", "How thorough the block verification is (0-6, default: 1)"},
    {"-loadblock=<file>", "Imports blocks from external blk000?.dat file"},
    {"-?", "This help message"},
};

// A separate table lets these longer names have a wider column: the longest takes 39 characters,
// 41 with the indent, against a column of 43.
const CHelpRow vTlsRows[] = {
    {"-rpcssl", "Use OpenSSL (https) for JSON-RPC connections"},
    {"-rpcsslcertificatechainfile=<file.cert>", "Server certificate file (default: server.cert)"},
    {"-rpcsslprivatekeyfile=<file.pem>", "Server private key (default: server.pem)"},
    {"-rpcsslciphers=<ciphers>",
     "Acceptable ciphers (default: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)"},
};

// Two spaces, the option padded with spaces to nColumn characters in all (the two spaces
// included), the translated description and a line feed. An option too long for its column
// still gets one blank.
void AppendRow(std::string& strText, const CHelpRow& row, size_t nColumn)
{
    std::string strOption = std::string("  ") + row.pszOption;
    // For "-gen" and column 25 the indented text has 6 characters and gets 19 blanks. At exactly
    // 25 there would be nothing to pad, so that case takes the single blank below, which keeps the
    // option from running into its description.
    if (strOption.size() < nColumn)
        strOption.append(nColumn - strOption.size(), ' ');
    else
        strOption += ' ';
    strText += strOption;
    strText += TranslateText(row.pszDescription);
    strText += '\n';
}

} // namespace

std::string BuildHelpMessage()
{
    std::string strText = TranslateText("Options:") + "\n";
    for (const CHelpRow& row : vOptionRows)
        AppendRow(strText, row, 25);
    // The leading line feed belongs to the translated text and makes the empty line between the
    // tables; a translation without it loses the gap. The closing line feed is added outside the
    // translation.
    strText += TranslateText("\nSSL options: (see the Talvern Wiki for SSL setup instructions)") + "\n";
    for (const CHelpRow& row : vTlsRows)
        AppendRow(strText, row, 43);
    return strText;
}
