#ifndef SOLVENAR_QT_CLIENTMODEL_H
#define SOLVENAR_QT_CLIENTMODEL_H

// The node as the graphical side sees it: block counts and the peers' estimate (polled every
// 500 ms), the connection count (a core notification queued to the GUI thread), the best block's
// time and difficulty, the network, the version texts, the warnings and the built-in miner's
// hash rate; and the mining page's state and settings for as long as the program runs. Every
// operation runs on the GUI thread; reads of the chain take cs_main, except the poll's, which
// only try it (a core thread may hold it long) and skip a tick when it is taken.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <vector>

class OptionsModel;
class QTimer;

class ClientModel : public QObject
{
    Q_OBJECT

public:
    enum MiningType {
        SoloMining = 0, // the node's own miner threads
        PoolMining = 1, // the external pool miner the mining page runs
    };

    // Milliseconds since 1970; the hash-rate check reads the time through it.
    typedef std::function<int64_t()> MillisClock;

    explicit ClientModel(OptionsModel* optionsModel, QObject* parent = nullptr);
    ~ClientModel() override;

    OptionsModel* getOptionsModel() const { return optionsModel; }

    // Best-chain height; -1 before any block is known.
    int getNumBlocks() const;
    // The height at the first call that knew a block; -1 (remembering nothing) before.
    int getNumBlocksAtStartup();
    int getNumBlocksOfPeers() const;
    bool isInitialSync() const;
    int getNumConnections() const;
    // The best block's time; an invalid date-time without a best block.
    QDateTime getLastBlockDate() const;
    // The best block's difficulty; 1.0 without a best block.
    double getDifficulty() const;
    bool isTestNet() const;
    QString getStatusBarWarnings() const;

    QString formatFullVersion() const;
    QString clientName() const;
    QString formatBuildDate() const;
    QString formatClientStartupTime() const;

    // The built-in miner's hashes per second; 0 when its current measurement started more than
    // 8 seconds ago (so also while it does not run).
    int getHashrate() const;

    MiningType getMiningType() const { return miningType; }
    bool isMining() const { return mining; }
    int getMiningThreads() const { return miningThreads; }
    bool getMiningDebug() const { return miningDebug; }
    int getMiningScanTime() const { return miningScanTime; }
    QString getMiningServer() const { return miningServer; }
    QString getMiningPort() const { return miningPort; }
    QString getMiningUsername() const { return miningUsername; }
    QString getMiningPassword() const { return miningPassword; }

    void setMiningDebug(bool debug) { miningDebug = debug; }
    void setMiningScanTime(int scantime) { miningScanTime = scantime; }
    void setMiningServer(const QString& server) { miningServer = server; }
    void setMiningPort(const QString& port) { miningPort = port; }
    void setMiningUsername(const QString& username) { miningUsername = username; }
    void setMiningPassword(const QString& password) { miningPassword = password; }
    // Solo: starts or stops the node's miner threads when the flag changes. Stores the type, the
    // flag and the thread count, and emits miningChanged with the given rate.
    void setMining(MiningType type, bool mining, int threads, int hashrate);

    // Replaces the clock of the hash-rate check (tests); an empty clock goes back to the wall clock.
    void setClock(MillisClock clock);

signals:
    void numConnectionsChanged(int count);
    void numBlocksChanged(int count, int countOfPeers);
    void miningChanged(bool mining, int count);
    // Declared for the window's message display; the model itself never emits it.
    void error(const QString& title, const QString& message, bool modal);

public slots:
    // The 500 ms poll of the block count, the peers' estimate and, in solo type, the hash rate.
    // Never waits for cs_main: when a core thread holds it, this tick does nothing.
    void updateTimer();
    void updateNumConnections(int numConnections);

private:
    void subscribeToCoreSignals();
    void unsubscribeFromCoreSignals();

    OptionsModel* optionsModel;

    int cachedNumBlocks;
    int cachedNumBlocksOfPeers;
    int cachedHashrate;

    MiningType miningType;
    int miningThreads;
    bool mining;
    bool miningDebug;
    int miningScanTime;
    QString miningServer;
    QString miningPort;
    QString miningUsername;
    QString miningPassword;

    int numBlocksAtStartup;

    QTimer* pollTimer;
    MillisClock clock;

    std::vector<boost::signals2::connection> vCoreConnections;
};

#endif // SOLVENAR_QT_CLIENTMODEL_H
