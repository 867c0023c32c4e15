// The pool miner's command line: the URL rule, the arguments in their order, and the command as
// the log shows it, with the password masked.
#include "qt/poolminercommand.h"

#include <gtest/gtest.h>

namespace {

TEST(PoolMinerCommandTest, TheUrlGetsAPrefixOnlyWithoutAScheme)
{
    const struct {
        const char* server;
        const char* port;
        const char* url;
    } cases[] = {
        {"pool.example", "9332", "http://pool.example:9332"},
        {"127.0.0.1", "9332", "http://127.0.0.1:9332"},
        {"http://pool.example", "8080", "http://pool.example:8080"},
        {"stratum+tcp://pool.example", "3333", "stratum+tcp://pool.example:3333"},
        {"", "9332", "http://:9332"},
        {"pool.example", "", "http://pool.example:"},
        {"", "", "http://:"},
    };
    for (const auto& c : cases) EXPECT_EQ(PoolMinerUrl(c.server, c.port), c.url) << c.server << " " << c.port;
}

TEST(PoolMinerCommandTest, TheArgumentsComeInTheirFixedOrder)
{
    PoolMinerSettings settings{"5", "127.0.0.1", "9332", "worker", "p:ss word", "12"};
    const QStringList expected{"--algo", "scrypt", "--scantime", "5", "--url", "http://127.0.0.1:9332",
                               "--userpass", "worker:p:ss word", "--threads", "12", "--retries", "-1", "-P"};
    EXPECT_EQ(PoolMinerArguments(settings), expected);

    // A value goes to the program as an 8-bit C string would: up to an embedded NUL.
    settings.username = QStringLiteral("wor") + QChar(0) + QStringLiteral("ker");
    EXPECT_EQ(PoolMinerArguments(settings)[7], "wor");
    settings.username = QString::fromUtf8("w\u00f6rker");
    EXPECT_EQ(PoolMinerArguments(settings)[7], QString::fromUtf8("w\u00f6rker:p:ss word"));
}

TEST(PoolMinerCommandTest, TheLoggedCommandMasksThePassword)
{
    const QStringList args = PoolMinerArguments({"5", "127.0.0.1", "9332", "worker", "s3cret:x", "2"});
    const QString shown = PoolMinerCommandForLog("/opt/bin/minerd", args);
    EXPECT_EQ(shown, "/opt/bin/minerd --algo scrypt --scantime 5 --url http://127.0.0.1:9332 "
                     "--userpass worker:******** --threads 2 --retries -1 -P");
    EXPECT_FALSE(shown.contains("s3cret"));
}

} // namespace
