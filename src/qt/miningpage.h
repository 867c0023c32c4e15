#ifndef SOLVENAR_QT_MININGPAGE_H
#define SOLVENAR_QT_MININGPAGE_H

// The mining page: solo mining through the node's own miner threads (switched by the client
// model) or pool mining through the external "minerd" program run as a child process. The page
// keeps a log list, counts accepted and rejected shares, shows the pool miner's speed, and keeps
// the pool settings in the client model for the life of the process. Everything runs on the GUI
// thread: the process's signals, the 500 ms read timer and the button arrive through the event
// loop.

#include "qt/clientmodel.h"
#include "qt/poolmineroutput.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QWidget>

class QTimer;

namespace Ui {
class MiningPage;
}

class MiningPage : public QWidget
{
    Q_OBJECT

public:
    explicit MiningPage(QWidget* parent = nullptr);
    // Kills a running pool miner (its signals are disconnected first, so nothing of the page runs
    // while it goes) and waits for it to end; the client model is not told.
    ~MiningPage() override;

    // Binds the page to the client model (not owned): loads the pool settings, the thread count
    // and the mining type from it.
    void setModel(ClientModel* model);

public slots:
    void startPressed();

    // Builds the miner's command line, empties the speeds and counters, starts the program and
    // waits until it has started or failed to, then starts the read timer.
    void startPoolMining();
    // Kills the pool miner; its finished signal returns the page to idle.
    void stopPoolMining();
    // Reads what the pool miner printed since the last read and acts on each complete line; a
    // line without its line feed yet is kept for the next read.
    void readProcessOutput();
    // The time of day of a miner line's bracketed timestamp ("hh:mm:ss"); empty without a "[".
    QString getTime(QString time);

    // Refreshes the speed and share labels and reports the pool hash rate to the client model.
    void updateSpeed();

    void loadSettings();
    void saveSettings();

    // Adds the log row "[time] - message" (the current time of day when time is empty) after
    // applying the type code's effect on the share counters.
    void reportToList(QString message, int type, QString time);

    void minerStarted();
    void minerError(QProcess::ProcessError error);
    void minerFinished();

    void enableMiningControls(bool enable);
    void enablePoolMiningControls(bool enable);

    ClientModel::MiningType getMiningType();
    void typeChanged(int index);
    void debugToggled(bool checked);

private:
    void showMiningState();
    // The pool miner's line acted on: the debug row, then the row or speed it stands for.
    void handleMinerLine(const QString& line);
    void setClientMining(bool on, int hashrate);

    bool miningActive;
    QProcess* minerProcess;
    QMap<int, double> threadSpeeds;
    QTimer* readTimer;
    int acceptedShares;
    int rejectedShares;
    int roundAcceptedShares;
    int roundRejectedShares;
    int threadCount;
    Ui::MiningPage* ui;
    ClientModel* clientModel;
    // Output of the pool miner after its last line feed.
    PoolMinerLineBuffer outputBuffer;
};

#endif // SOLVENAR_QT_MININGPAGE_H
