#include "qt/clientmodel.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "mining/hashmeter.h"
#include "mining/miner.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/network.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/uisignals.h"
#include "util/version.h"
#include "wallet/mainwallet.h"

#include <QMetaObject>
#include <QTimer>

#include <functional>

namespace {

// When the process started, taken once as the module's static data is built.
const int64_t nClientStartupTime = GetUnixTime();

// The core-side handlers.

void NotifyBlocksUpdated(ClientModel* /*clientmodel*/)
{
    // Block changes are seen by the poll.
}

// Runs on the socket thread: only queues the new count to the GUI thread.
void NotifyConnectionCountChanged(ClientModel* clientmodel, int newNumConnections)
{
    QMetaObject::invokeMethod(clientmodel, "updateNumConnections", Qt::QueuedConnection,
                              Q_ARG(int, newNumConnections));
}

} // namespace

ClientModel::ClientModel(OptionsModel* optionsModelIn, QObject* parent)
    : QObject(parent), optionsModel(optionsModelIn), cachedNumBlocks(0), cachedNumBlocksOfPeers(0),
      cachedHashrate(0), miningType(SoloMining), miningThreads(1), mining(false), miningDebug(false),
      miningScanTime(30), numBlocksAtStartup(-1), clock(&GetUnixTimeMillis)
{
    // The flag follows the node's real generate state (mining is off unless -gen started it), so
    // that the first solo start really starts the miner.
    mining = fGenerateBlocks;

    pollTimer = new QTimer(this);
    pollTimer->setInterval(500);
    pollTimer->start();
    connect(pollTimer, &QTimer::timeout, this, &ClientModel::updateTimer);

    subscribeToCoreSignals();
}

ClientModel::~ClientModel()
{
    unsubscribeFromCoreSignals();
}

int ClientModel::getNumBlocks() const
{
    LOCK(ChainState().cs_main);
    return ChainState().nBestHeight;
}

int ClientModel::getNumBlocksAtStartup()
{
    if (numBlocksAtStartup == -1) numBlocksAtStartup = getNumBlocks();
    return numBlocksAtStartup;
}

int ClientModel::getNumBlocksOfPeers() const
{
    return EstimatePeersBlockCount();
}

bool ClientModel::isInitialSync() const
{
    return IsInitialSync();
}

int ClientModel::getNumConnections() const
{
    LOCK(NetState().cs_vNodes);
    return static_cast<int>(NetState().vNodes.size());
}

QDateTime ClientModel::getLastBlockDate() const
{
    LOCK(ChainState().cs_main);
    if (!ChainState().pindexTip) return QDateTime();
    return QDateTime::fromSecsSinceEpoch(ChainState().pindexTip->GetBlockTime());
}

double ClientModel::getDifficulty() const
{
    uint32_t nBits;
    {
        LOCK(ChainState().cs_main);
        if (!ChainState().pindexTip) return 1.0;
        nBits = ChainState().pindexTip->nBits;
    }
    int nShift = (nBits >> 24) & 0xff;
    double dDiff = 65535.0 / static_cast<double>(nBits & 0x00ffffff);
    while (nShift < 29) {
        dDiff *= 256.0;
        nShift++;
    }
    while (nShift > 29) {
        dDiff *= 0.00390625;
        nShift--;
    }
    return dDiff;
}

bool ClientModel::isTestNet() const
{
    return fTestNetwork;
}

QString ClientModel::getStatusBarWarnings() const
{
    return QString::fromStdString(GetWarnings("statusbar"));
}

QString ClientModel::formatFullVersion() const
{
    return QString::fromStdString(GetBuildVersionString());
}

QString ClientModel::clientName() const
{
    return QString::fromStdString(ClientNameText);
}

QString ClientModel::formatBuildDate() const
{
    return QString::fromStdString(ClientBuildDateText);
}

QString ClientModel::formatClientStartupTime() const
{
    return QDateTime::fromSecsSinceEpoch(nClientStartupTime).toString(Qt::TextDate);
}

int ClientModel::getHashrate() const
{
    if (clock() - nHashMeterStart > 8000) return 0;
    return static_cast<int>(static_cast<int64_t>(dMinerHashRate.load()));
}

void ClientModel::setClock(MillisClock clockIn)
{
    clock = clockIn ? std::move(clockIn) : MillisClock(&GetUnixTimeMillis);
}

void ClientModel::setMining(MiningType type, bool miningIn, int threads, int hashrate)
{
    if (type == SoloMining && miningIn != mining) SetGenerateState(miningIn, pwalletMain);
    mining = miningIn;
    miningType = type;
    // Kept so that the mining page shows the count it was last given.
    miningThreads = threads;
    emit miningChanged(mining, hashrate);
}

void ClientModel::updateTimer()
{
    // The poll never waits for cs_main: a core thread may hold it for long (a block being
    // checked and written); this tick is skipped and the next one tries again.
    int newNumBlocks = 0;
    int newNumBlocksOfPeers = 0;
    {
        if (!TRY_LOCK(ChainState().cs_main)) return;
        ADOPT_LOCK(ChainState().cs_main, lockMain);
        newNumBlocks = ChainState().nBestHeight;
        newNumBlocksOfPeers = EstimatePeersBlockCount();
    }

    if (cachedNumBlocks != newNumBlocks || cachedNumBlocksOfPeers != newNumBlocksOfPeers)
        emit numBlocksChanged(newNumBlocks, newNumBlocksOfPeers);
    cachedNumBlocks = newNumBlocks;
    cachedNumBlocksOfPeers = newNumBlocksOfPeers;

    if (miningType == SoloMining) {
        int newHashrate = getHashrate();
        if (cachedHashrate != newHashrate) emit miningChanged(mining, newHashrate);
        cachedHashrate = newHashrate;
    }
}

void ClientModel::updateNumConnections(int numConnections)
{
    emit numConnectionsChanged(numConnections);
}

void ClientModel::subscribeToCoreSignals()
{
    using namespace std::placeholders;
    vCoreConnections.push_back(
        coreUISignals.NotifyBlocksUpdated.connect(std::bind(&NotifyBlocksUpdated, this)));
    vCoreConnections.push_back(coreUISignals.NotifyConnectionCountChanged.connect(
        std::bind(&NotifyConnectionCountChanged, this, _1)));
}

void ClientModel::unsubscribeFromCoreSignals()
{
    for (boost::signals2::connection& connection : vCoreConnections)
        connection.disconnect();
    vCoreConnections.clear();
}
