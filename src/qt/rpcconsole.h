#ifndef SOLVENAR_QT_RPCCONSOLE_H
#define SOLVENAR_QT_RPCCONSOLE_H

// The debug window: facts about the running node on the information tab, and a console that runs
// JSON-RPC command lines inside the process on a thread of its own (RPCExecutor), with a
// transcript and a history of the last 50 commands. Command lines that carry a secret stay out of
// the history and show only their method name; the transcript is never written to the log.

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QString>
#include <QStringList>

namespace Ui {
class RPCConsole;
}
class ClientModel;
class QThread;

class RPCConsole : public QDialog
{
    Q_OBJECT

public:
    // Transcript categories.
    enum MessageClass { MC_ERROR = 0, MC_DEBUG = 1, CMD_REQUEST = 2, CMD_REPLY = 3, CMD_ERROR = 4 };
    static constexpr int MAX_HISTORY = 50;

    explicit RPCConsole(QWidget* parent = nullptr);
    // Stops the command thread and waits for it (stopCommandThread).
    ~RPCConsole() override;
    RPCConsole(const RPCConsole&) = delete;
    RPCConsole& operator=(const RPCConsole&) = delete;

    // Not owned. Fills the information tab and follows the model's count changes.
    void setClientModel(ClientModel* model);

    // The class name of a category ("cmd-request", "cmd-reply", "cmd-error", else "misc").
    static QString classNameForCategory(int category);

    // Stops the command thread and waits for it: a command still running finishes first, the
    // ones queued behind it and any entered later never run. The window calls it before the node
    // shuts down, so that no command reaches a wallet being closed. Does nothing the second time.
    void stopCommandThread();
    bool isCommandThreadRunning() const { return executorThread && executorThread->isRunning(); }

    // The commands entered, oldest first.
    const QStringList& history() const { return commandHistory; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void clear();
    void message(int category, const QString& message, bool html = false);
    void setNumConnections(int count);
    void setNumBlocks(int count, int countOfPeers);
    void browseHistory(int offset);
    void scrollToEnd();

private slots:
    void on_lineEdit_returnPressed();
    void on_tabWidget_currentChanged(int index);
    void on_openDebugLogfileButton_clicked();
    void on_showCLOptionsButton_clicked();

signals:
    void cmdRequest(const QString& command);
    void stopExecutor();

private:
    void startExecutor();

    Ui::RPCConsole* ui;
    ClientModel* clientModel = nullptr;
    QStringList commandHistory;
    int historyPosition = 0;
    QPointer<QThread> executorThread;
};

#endif // SOLVENAR_QT_RPCCONSOLE_H
