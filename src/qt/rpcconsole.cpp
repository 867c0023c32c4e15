/*
 * Runs the debug window, whose console hands entered lines to an RPCExecutor on a second thread
 * and shows the answers as they come back. A line goes from the return key through message() into
 * the transcript, then as cmdRequest into the executor's event queue. The reply comes back as a
 * queued call on the window's own thread, so the command thread never touches a widget.
 * setClientModel fills the information tab, and the two count slots keep it current.
 */
#include "qt/rpcconsole.h"

#include "init/helpmessage.h"
#include "qt/clientmodel.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/helpmessagebox.h"
#include "qt/rpcexecutor.h"

#include "ui_rpcconsole.h"

#include <QDateTime>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QTime>
#include <QUrl>

#include <openssl/crypto.h>

namespace {

const int CONSOLE_ICON_SIZE = 24;

// Each url is an image name in the transcript and must equal a result of classNameForCategory, or
// the rows of that category lose their icon. Replies and errors share a picture; the style sheet's
// red tells errors apart.
const struct
{
    const char* url;
    const char* source;
} ICON_MAPPING[] = {
    {"cmd-request", ":/icons/tx_input"},
    {"cmd-reply", ":/icons/tx_output"},
    {"cmd-error", ":/icons/tx_output"},
    {"misc", ":/icons/tx_inout"},
};

} // namespace

RPCConsole::RPCConsole(QWidget* parent) : QDialog(parent), ui((InitGuiResources(), new Ui::RPCConsole))
{
    // setupUi also connects slots such as on_lineEdit_returnPressed by matching their names with
    // the widgets at run time: a renamed slot still compiles but is no longer called.
    ui->setupUi(this);
    ui->openDebugLogfileButton->setIcon(QIcon(QStringLiteral(":/icons/export")));
    ui->showCLOptionsButton->setIcon(QIcon(QStringLiteral(":/icons/options")));
    ui->lineEdit->installEventFilter(this);
    connect(ui->clearButton, &QPushButton::clicked, this, &RPCConsole::clear);
    ui->openSSLVersion->setText(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)));
    startExecutor();
    clear();
}

RPCConsole::~RPCConsole()
{
    stopCommandThread();
    delete ui;
}

void RPCConsole::stopCommandThread()
{
    if (!executorThread) return;
    // Commands entered from now on go nowhere.
    disconnect(this, &RPCConsole::cmdRequest, nullptr, nullptr);
    emit stopExecutor();
    // The thread ends once its event loop has run the quit; the commands still queued are
    // dropped with the executor.
    executorThread->wait();
    executorThread = nullptr;
}

void RPCConsole::startExecutor()
{
    // Neither object gets a parent: Qt refuses to move an object with a parent to another thread,
    // and both are deleted through the thread's finished signal.
    QThread* thread = new QThread;
    RPCExecutor* executor = new RPCExecutor;
    executor->moveToThread(thread);
    executorThread = thread;

    connect(thread, &QThread::started, executor, &RPCExecutor::start);
    // With this as the context, the lambda runs on the window's thread, not the executor's. It
    // leaves html at false, so result text is escaped instead of read as markup.
    connect(executor, &RPCExecutor::reply, this, [this](int category, const QString& text) { message(category, text); });
    connect(this, &RPCConsole::cmdRequest, executor, &RPCExecutor::request);
    connect(this, &RPCConsole::stopExecutor, thread, &QThread::quit);
    // The executor goes with its thread: the thread deletes it as it finishes, after the last
    // event it ran. (A deleteLater queued beside the quit could be left behind in the stopped
    // event loop, and the executor with it.)
    connect(thread, &QThread::finished, executor, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

bool RPCConsole::eventFilter(QObject* object, QEvent* event)
{
    if (object == ui->lineEdit && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Up) {
            browseHistory(-1);
            return true;
        }
        if (keyEvent->key() == Qt::Key_Down) {
            browseHistory(1);
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

void RPCConsole::setClientModel(ClientModel* model)
{
    clientModel = model;
    if (!model) return;
    // The signals tell of changes, so the present values are fetched by the direct calls below.
    // setNumBlocks needs clientModel already set, as it reads the date of the last block from it.
    connect(model, &ClientModel::numConnectionsChanged, this, &RPCConsole::setNumConnections);
    connect(model, &ClientModel::numBlocksChanged, this, &RPCConsole::setNumBlocks);
    ui->clientVersion->setText(model->formatFullVersion());
    ui->clientName->setText(model->clientName());
    ui->buildDate->setText(model->formatBuildDate());
    ui->startupTime->setText(model->formatClientStartupTime());
    setNumConnections(model->getNumConnections());
    ui->isTestNet->setChecked(model->isTestNet());
    setNumBlocks(model->getNumBlocks(), model->getNumBlocksOfPeers());
}

QString RPCConsole::classNameForCategory(int category)
{
    switch (category) {
    case CMD_REQUEST: return QStringLiteral("cmd-request");
    case CMD_REPLY: return QStringLiteral("cmd-reply");
    case CMD_ERROR: return QStringLiteral("cmd-error");
    default: return QStringLiteral("misc");
    }
}

// Rebuilds the transcript; the constructor uses it for the first screen too. The history stays.
// The style sheet is set before the welcome message because it affects only HTML inserted
// afterwards.
void RPCConsole::clear()
{
    ui->messagesWidget->clear();
    ui->lineEdit->clear();
    ui->lineEdit->setFocus();

    for (const auto& icon : ICON_MAPPING) {
        ui->messagesWidget->document()->addResource(
            QTextDocument::ImageResource, QUrl(QString::fromLatin1(icon.url)),
            QImage(QString::fromLatin1(icon.source))
                .scaled(CONSOLE_ICON_SIZE, CONSOLE_ICON_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    ui->messagesWidget->document()->setDefaultStyleSheet(QStringLiteral(
        "table { }"
        "td.time { color: #808080; padding-top: 3px; } "
        "td.message { font-family: Monospace; font-size: 12px; } "
        "td.cmd-request { color: #006060; } "
        "td.cmd-error { color: red; } "
        "b { color: #006060; } "));

    message(CMD_REPLY,
            tr("Welcome to the Solvenar RPC console.") + QStringLiteral("<br>") +
                tr("Use up and down arrows to navigate history, and <b>Ctrl-L</b> to clear screen.") +
                QStringLiteral("<br>") + tr("Type <b>help</b> for an overview of available commands."),
            true);
}

// One class name picks both the icon and the cell style. With html true the text goes in as
// markup, which the welcome text needs; otherwise it is escaped.
void RPCConsole::message(int category, const QString& text, bool html)
{
    const QString className = classNameForCategory(category);
    QString out;
    out += QStringLiteral("<table><tr><td class=\"time\" width=\"65\">") +
           QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("</td>");
    out += QStringLiteral("<td class=\"icon\" width=\"32\"><img src=\"") + className + QStringLiteral("\"></td>");
    out += QStringLiteral("<td class=\"message ") + className + QStringLiteral("\" valign=\"middle\">");
    out += html ? text : GUIUtil::htmlEscape(text, true);
    out += QStringLiteral("</td></tr></table>");
    ui->messagesWidget->append(out);
}

void RPCConsole::setNumConnections(int count)
{
    ui->numberOfConnections->setText(QString::number(count));
}

void RPCConsole::setNumBlocks(int count, int countOfPeers)
{
    ui->numberOfBlocks->setText(QString::number(count));
    ui->totalBlocks->setText(QString::number(countOfPeers));
    if (clientModel) {
        int nPeers = clientModel->getNumBlocksOfPeers();
        ui->totalBlocks->setText(nPeers == 0 ? tr("N/A") : QString::number(nPeers));
        ui->lastBlockTime->setText(clientModel->getLastBlockDate().toString());
    }
    // A node ahead of its peers, say with 120 blocks against their 100, shows its own 120 as the
    // total.
    if (count > countOfPeers) ui->totalBlocks->setText(QString::number(count));
}

void RPCConsole::on_lineEdit_returnPressed()
{
    QString cmd = ui->lineEdit->text();
    ui->lineEdit->clear();
    if (cmd.isEmpty()) return;

    // The request row is written before the signal goes out, so it stands above its reply, which
    // arrives through the event loop.
    message(CMD_REQUEST, ConsoleCommandForDisplay(cmd));
    emit cmdRequest(cmd);

    // A line with a passphrase or private keys is not kept, so Up never brings it back.
    if (!ConsoleCommandCarriesSecret(cmd.toUtf8().toStdString())) {
        while (commandHistory.size() > historyPosition) commandHistory.removeLast();
        // Entering a line while browsing drops the entries from the browsed one on: with five
        // commands and Up pressed three times the position is 2, so the first two stay and the new
        // line becomes the third.
        commandHistory.append(cmd);
        while (commandHistory.size() > MAX_HISTORY) commandHistory.removeFirst();
    }
    historyPosition = commandHistory.size();
    scrollToEnd();
}

// The position runs from 0, the oldest command, to the size of the history, which stands for an
// empty new line. With 3 commands and position 3, Up shows the third command at position 2, and
// Down empties the field again.
void RPCConsole::browseHistory(int offset)
{
    historyPosition += offset;
    if (historyPosition < 0) historyPosition = 0;
    if (historyPosition > commandHistory.size()) historyPosition = commandHistory.size();
    QString cmd;
    if (historyPosition < commandHistory.size()) cmd = commandHistory.at(historyPosition);
    ui->lineEdit->setText(cmd);
}

void RPCConsole::scrollToEnd()
{
    QScrollBar* scrollbar = ui->messagesWidget->verticalScrollBar();
    scrollbar->setValue(scrollbar->maximum());
}

void RPCConsole::on_tabWidget_currentChanged(int index)
{
    if (ui->tabWidget->widget(index) == ui->tab_console) ui->lineEdit->setFocus();
}

void RPCConsole::on_openDebugLogfileButton_clicked()
{
    GUIUtil::openDebugLogfile();
}

void RPCConsole::on_showCLOptionsButton_clicked()
{
    GUIUtil::HelpMessageBox help(BuildHelpMessage());
    help.showUsage();
}
