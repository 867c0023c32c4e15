// The debug console: the tokenizer's rules, the executor's replies on its own thread, the
// transcript of real commands, the history rules, secrets kept out of the history and the
// transcript, and destruction while a command is on its way.
#include "guiwallettest.h"

#include "qt/rpcconsole.h"
#include "qt/rpcexecutor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using guitest::ProcessEventsUntil;

namespace {

TEST(ConsoleTokenizerTest, SplitsAsTheEscapedListRulesSay)
{
    struct Case
    {
        const char* line;
        bool fOk;
        std::vector<std::string> args;
    };
    // Each single space separates, so a double or trailing space yields an empty argument. An open
    // quote runs to the end of the line. A backslash may precede a space, a quote, another
    // backslash or n; before x, or as the last character, it makes the whole line fail.
    const std::vector<Case> cases = {
        {"getblockcount", true, {"getblockcount"}},
        {"setlabel abc \"my label\"", true, {"setlabel", "abc", "my label"}},
        {"m  a", true, {"m", "", "a"}},
        {"m a ", true, {"m", "a", ""}},
        {"m \"open quote runs on", true, {"m", "open quote runs on"}},
        {"m a\\ b c\\\"d e\\\\f", true, {"m", "a b", "c\"d", "e\\f"}},
        {"m line\\nbreak", true, {"m", "line\nbreak"}},
        {"m ends\\", false, {}},
        {"m bad\\x", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> vArgs;
        EXPECT_EQ(ParseConsoleCommand(c.line, vArgs), c.fOk);
        // After a failure the content of vArgs is not checked, so callers should not rely on it.
        if (c.fOk) {
            EXPECT_EQ(vArgs, c.args);
        }
    }
}

TEST(ConsoleTokenizerTest, LinesWithSecretsAreRecognisedAndMasked)
{
    struct Case
    {
        const char* line;
        bool fSecret;
    };
    // The command name alone does not decide: signrawtransaction counts only when private keys are
    // given, and help about a secret command does not. A line that fails to parse, such as the one
    // ending in a backslash, must still be recognised, since a mistyped passphrase line is a
    // secret too.
    const std::vector<Case> cases = {
        {"walletpassphrase hunter2 60", true},
        {"walletpassphrasechange old new", true},
        {"encryptwallet \"a long pass\"", true},
        {"importprivkey 5Kxyz label", true},
        {"walletpassphrase broken\\", true},
        {"signrawtransaction 0100 [] [\"5Kxyz\"]", true},
        {"signrawtransaction 0100", false},
        {"getinfo", false},
        {"help walletpassphrase", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ConsoleCommandCarriesSecret(c.line), c.fSecret);
        QString shown = ConsoleCommandForDisplay(QString::fromLatin1(c.line));
        if (c.fSecret) {
            // The fragments include later parts of a line: "new" is a second argument and pass"
            // the end of a quoted one, so masking only the first word after the command would fail
            // here.
            EXPECT_FALSE(shown.contains(QStringLiteral("hunter2")) || shown.contains(QStringLiteral("5Kxyz")) ||
                         shown.contains(QStringLiteral("new")) || shown.contains(QStringLiteral("pass\"")));
        } else {
            EXPECT_EQ(shown, QString::fromLatin1(c.line));
        }
    }
}

// Runs each console test against a started wallet whose main chain has height 20; that is where
// the "20" expected from getblockcount comes from.
class RPCConsoleTest : public guitest::GuiWalletTest
{
protected:
    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(20);
    }

    static QString Transcript(RPCConsole& console)
    {
        return console.findChild<QTextEdit*>(QStringLiteral("messagesWidget"))->toPlainText();
    }

    // Replaces whatever the input line holds, a browsed history entry included, and presses
    // Return. The reply arrives later through the event loop, so a test that needs it must wait
    // with ProcessEventsUntil.
    static void Enter(RPCConsole& console, const QString& line)
    {
        QLineEdit* edit = console.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        edit->setText(line);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(RPCConsoleTest, ExecutorRepliesOnItsOwnThread)
{
    RPCExecutor executor;
    QThread thread;
    // Queued calls to the executor now run in this thread's event loop and not on the test's
    // thread.
    executor.moveToThread(&thread);
    thread.start();
    // Each reply as the executor's thread emits it, with that thread; read here under the mutex.
    struct Reply
    {
        int category;
        QString text;
        QThread* pThread;
    };
    std::mutex mutexReplies;
    std::vector<Reply> vReplies;
    // A direct connection runs the lambda on the emitting thread, which is what pThread should
    // record. An automatic one would queue a reply emitted elsewhere over to the executor's
    // thread, and the thread check would pass regardless.
    QObject::connect(
        &executor, &RPCExecutor::reply, &executor,
        [&](int category, const QString& text) {
            std::lock_guard<std::mutex> lock(mutexReplies);
            vReplies.push_back(Reply{category, text, QThread::currentThread()});
        },
        Qt::DirectConnection);
    // Takes the mutex itself, so it must not be called while the lock is held: std::mutex is not
    // recursive.
    auto Count = [&] {
        std::lock_guard<std::mutex> lock(mutexReplies);
        return vReplies.size();
    };

    struct Case
    {
        const char* line;
        int category;
        QString reply;
    };
    // Category 3 marks a result and 4 an error. The trailing backslash is refused by the
    // tokenizer, so it gives a plain "Parse error" and not a JSON error object.
    const std::vector<Case> cases = {
        {"getblockcount", 3, QStringLiteral("20")},
        {"nosuchcommand", 4, QStringLiteral("{\"code\":-32601,\"message\":\"Method not found\"}")},
        {"getblockcount \\", 4, QStringLiteral("Parse error")},
        // An amount is one whole number: "1,5" is refused before anything runs, never sent as 1.
        {"sendtoaddress mzTe6RcjYaNgDoUuQHtC8xzvAu1Bz2iUnd 1,5", 4, QStringLiteral("Error: Error parsing JSON:1,5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The count is taken before the request is posted; taken afterwards, it could already
        // include the reply and the wait would never end successfully.
        const size_t nBefore = Count();
        QMetaObject::invokeMethod(&executor, "request", Qt::QueuedConnection,
                                  Q_ARG(QString, QString::fromLatin1(c.line)));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Count() > nBefore; }));
        std::lock_guard<std::mutex> lock(mutexReplies);
        EXPECT_EQ(vReplies.back().category, c.category);
        EXPECT_EQ(vReplies.back().text, c.reply);
        EXPECT_EQ(vReplies.back().pThread, &thread);
    }
    // The thread has to finish before the locals go: destroying a running QThread is fatal, and
    // the lambda refers to the mutex and the reply list.
    thread.quit();
    thread.wait();
}

TEST_F(RPCConsoleTest, TranscriptOfRealCommands)
{
    RPCConsole console;
    EXPECT_TRUE(Transcript(console).contains(QStringLiteral("Welcome to the Solvenar RPC console.")));

    Enter(console, QStringLiteral("getblockcount"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Transcript(console).contains(QStringLiteral("\n20")); }));
    Enter(console, QStringLiteral("help"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Transcript(console).contains(QStringLiteral("getblockcount\n")); }));
    Enter(console, QStringLiteral("nosuchcommand"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Transcript(console).contains(QStringLiteral("Method not found")); }));

    // Plain text keeps no markup, so the kinds of rows are looked for in the rich text.
    const QString html = console.findChild<QTextEdit*>(QStringLiteral("messagesWidget"))->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("cmd-request")));
    EXPECT_TRUE(html.contains(QStringLiteral("cmd-error")));

    // The clear button (Ctrl+L) empties the transcript and shows the welcome text again; the
    // history survives.
    QPushButton* clearButton = console.findChild<QPushButton*>(QStringLiteral("clearButton"));
    EXPECT_EQ(clearButton->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    clearButton->click();
    EXPECT_FALSE(Transcript(console).contains(QStringLiteral("Method not found")));
    EXPECT_TRUE(Transcript(console).contains(QStringLiteral("Welcome to the Solvenar RPC console.")));
    // Three commands were entered, and the one that failed is remembered too.
    EXPECT_EQ(console.history().size(), 3);
}

TEST_F(RPCConsoleTest, HistoryKeepsTheLastFiftyAndBrowsingThenEnteringCutsIt)
{
    RPCConsole console;
    QLineEdit* edit = console.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    // 51 commands, numbered 0 to 50, are one more than fit, so number 0 drops out. The history is
    // filled on entering, so no reply is awaited.
    for (int i = 0; i < 51; i++)
        Enter(console, QStringLiteral("getblockcount %1").arg(i));
    ASSERT_EQ(console.history().size(), RPCConsole::MAX_HISTORY);
    EXPECT_EQ(console.history().first(), QStringLiteral("getblockcount 1"));

    // Browsing starts behind the newest entry: Up shows 50, then 49; Down goes back to 50 and then
    // to an empty line, where a further Down stays.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("getblockcount 50"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("getblockcount 49"));
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(edit->text().isEmpty());

    // Up twice, then a new command: the browsed entry and the newer one go.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    Enter(console, QStringLiteral("getinfo"));
    // Entries 49 and 50 are cut and getinfo is added: 50 - 2 + 1 = 49. Indexes 0 to 47 then hold
    // numbers 1 to 48, and getinfo is at 48.
    ASSERT_EQ(console.history().size(), 49);
    EXPECT_EQ(console.history().last(), QStringLiteral("getinfo"));
    EXPECT_EQ(console.history().at(47), QStringLiteral("getblockcount 48"));

    // An empty line does nothing.
    Enter(console, QString());
    EXPECT_EQ(console.history().size(), 49);
}

TEST_F(RPCConsoleTest, ASecretNeverReachesTheHistoryOrTheTranscript)
{
    RPCConsole console;
    Enter(console, QStringLiteral("walletpassphrase hunter2 60"));
    // The harmless second command gives the test a reply to wait for before it looks for traces of
    // the first.
    Enter(console, QStringLiteral("getblockcount"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Transcript(console).contains(QStringLiteral("\n20")); }));
    // The secret line leaves no entry at all, not even a masked one. The transcript does keep its
    // command name, and the log must not hold the passphrase either.
    EXPECT_EQ(console.history(), QStringList{QStringLiteral("getblockcount")});
    EXPECT_FALSE(Transcript(console).contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(Transcript(console).contains(QStringLiteral("walletpassphrase")));
    EXPECT_EQ(LogSinceStart().find("hunter2"), std::string::npos);
}

TEST_F(RPCConsoleTest, DestroyedWithACommandOnItsWay)
{
    for (int i = 0; i < 3; i++) {
        auto console = std::make_unique<RPCConsole>();
        Enter(*console, QStringLiteral("help"));
        Enter(*console, QStringLiteral("getblockcount"));
        // Destroys the console without waiting for either reply. Draining the events afterwards
        // delivers what is still queued, so a late reply to the dead console would show up here.
        // There is nothing to compare: the test passes by neither crashing nor hanging, and
        // repeats because the timing varies.
        console.reset();
        guitest::DrainEvents();
    }
}

} // namespace
