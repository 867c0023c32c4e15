/*
 * Runs solo or pool mining from one start button and turns what happens into log rows, labels and
 * calls to the client model. In solo mode the button calls minerStarted and minerFinished
 * directly; in pool mode the child process's signals call them. Output passes from
 * readProcessOutput through the line buffer to handleMinerLine, which feeds reportToList and
 * updateSpeed. miningActive decides whether a press starts or stops, and the type box is locked
 * for the user while it is set, so that a stop takes the same branch as its start.
 */
#include "qt/miningpage.h"
#include "ui_miningpage.h"

#include "qt/poolminercommand.h"

#include <QListWidgetItem>
#include <QTime>
#include <QTimer>

#include <climits>
#include <utility>

namespace {

// Type codes of the log rows: what a row does to the share counters before it is added.
enum ReportType {
    REPORT_STARTED = 0,  // the pool miner started
    REPORT_ACCEPTED = 1, // a share accepted: counted, labels refreshed
    REPORT_REJECTED = 2, // a share rejected: counted, labels refreshed
    REPORT_NOTICE = 3,   // no effect
    REPORT_NEWBLOCK = 4, // a new block: the round counters restart
};

// The timer works beside the readyRead signal: both lead to readProcessOutput, which returns at
// once when nothing is waiting.
constexpr int kReadIntervalMs = 500;

} // namespace

MiningPage::MiningPage(QWidget* parent)
    : QWidget(parent), miningActive(false), minerProcess(nullptr), readTimer(nullptr),
      acceptedShares(0), rejectedShares(0), roundAcceptedShares(0), roundRejectedShares(0),
      threadCount(0), ui(new Ui::MiningPage), clientModel(nullptr)
{
    ui->setupUi(this);
    // At least this large, and as wide as its labels need in the language (a fixed 400 pixels cut
    // the French and Spanish ones).
    setMinimumSize(400, 420);

    minerProcess = new QProcess(this);
    // Standard error arrives in the same stream as standard output, so one readAll gets both.
    minerProcess->setProcessChannelMode(QProcess::MergedChannels);
    readTimer = new QTimer(this);

    connect(readTimer, &QTimer::timeout, this, &MiningPage::readProcessOutput);
    connect(ui->startButton, &QPushButton::pressed, this, &MiningPage::startPressed);
    connect(ui->typeBox, &QComboBox::currentIndexChanged, this, &MiningPage::typeChanged);
    connect(ui->debugCheckBox, &QCheckBox::toggled, this, &MiningPage::debugToggled);
    connect(minerProcess, &QProcess::started, this, &MiningPage::minerStarted);
    connect(minerProcess, &QProcess::errorOccurred, this, &MiningPage::minerError);
    connect(minerProcess, &QProcess::finished, this, &MiningPage::minerFinished);
    connect(minerProcess, &QProcess::readyRead, this, &MiningPage::readProcessOutput);
}

MiningPage::~MiningPage()
{
    // Nothing of the page may run while the miner goes: its finished signal would reach a page
    // that is half destroyed.
    disconnect(minerProcess, nullptr, this, nullptr);
    readTimer->stop();
    if (minerProcess->state() != QProcess::NotRunning) {
        // kill returns before the process is gone, hence the wait after it.
        minerProcess->kill();
        minerProcess->waitForFinished();
    }
    // Frees only the holder of the pointers; the widgets are children of the page and go with it.
    delete ui;
}

void MiningPage::setModel(ClientModel* model)
{
    clientModel = model;
    if (!clientModel) return;
    loadSettings();
    ui->threadsBox->setValue(clientModel->getMiningThreads());
    // A change of index also runs typeChanged, which sets the pool fields to match the type.
    ui->typeBox->setCurrentIndex(clientModel->getMiningType() == ClientModel::PoolMining ? 1 : 0);
}

void MiningPage::loadSettings()
{
    if (!clientModel) return;
    // If this changes the box, debugToggled writes the same value back to the model, which does no
    // harm.
    ui->debugCheckBox->setChecked(clientModel->getMiningDebug());
    ui->scantimeBox->setValue(clientModel->getMiningScanTime());
    ui->serverLine->setText(clientModel->getMiningServer());
    ui->portLine->setText(clientModel->getMiningPort());
    ui->usernameLine->setText(clientModel->getMiningUsername());
    ui->passwordLine->setText(clientModel->getMiningPassword());
}

// Runs at every start, in solo mode too. The type and thread count are not stored here; they reach
// the model through setClientMining.
void MiningPage::saveSettings()
{
    if (!clientModel) return;
    clientModel->setMiningDebug(ui->debugCheckBox->isChecked());
    clientModel->setMiningScanTime(ui->scantimeBox->value());
    clientModel->setMiningServer(ui->serverLine->text());
    clientModel->setMiningPort(ui->portLine->text());
    clientModel->setMiningUsername(ui->usernameLine->text());
    clientModel->setMiningPassword(ui->passwordLine->text());
}

void MiningPage::startPressed()
{
    // Taken before either branch, because setClientMining and the scaling in updateSpeed use this
    // copy and not the box.
    threadCount = ui->threadsBox->value();
    if (!miningActive) {
        saveSettings();
        if (getMiningType() == ClientModel::SoloMining)
            minerStarted();
        else
            startPoolMining();
    } else {
        if (getMiningType() == ClientModel::SoloMining)
            minerFinished();
        else
            stopPoolMining();
    }
}

void MiningPage::startPoolMining()
{
    PoolMinerSettings settings;
    settings.scantime = ui->scantimeBox->text();
    settings.server = ui->serverLine->text();
    settings.port = ui->portLine->text();
    settings.username = ui->usernameLine->text();
    settings.password = ui->passwordLine->text();
    settings.threads = ui->threadsBox->text();
    const QStringList args = PoolMinerArguments(settings);

    threadSpeeds.clear();
    acceptedShares = 0;
    rejectedShares = 0;
    roundAcceptedShares = 0;
    roundRejectedShares = 0;
    // The unfinished last line of an earlier run would otherwise be joined to the first line of
    // this one.
    outputBuffer.clear();

    const QString program = FindPoolMinerProgram();
    if (ui->debugCheckBox->isChecked()) ui->list->addItem(PoolMinerCommandForLog(program, args));

    ui->mineSpeedLabel->setText(tr("Speed: N/A"));
    ui->shareCount->setText(tr("Accepted: 0 - Rejected: 0"));

    minerProcess->start(program, args, QIODevice::ReadWrite);
    // -1 sets no time limit: the GUI thread stands still until the start has succeeded or failed.
    minerProcess->waitForStarted(-1);

    readTimer->start(kReadIntervalMs);
}

void MiningPage::stopPoolMining()
{
    ui->mineSpeedLabel->setText(QString());
    // miningActive stays set until the finished signal arrives, so a second press before that
    // kills again and cannot start another miner.
    minerProcess->kill();
    readTimer->stop();
}

void MiningPage::readProcessOutput()
{
    const QByteArray output = minerProcess->readAll();
    if (output.isEmpty()) return;
    const QStringList lines = outputBuffer.feed(output);
    for (const QString& line : lines) handleMinerLine(line);
}

void MiningPage::handleMinerLine(const QString& line)
{
    if (!IsConsideredPoolMinerLine(line)) return;

    // With debug on, a recognised share line shows twice: as printed here, and as the page's own
    // row below.
    if (ui->debugCheckBox->isChecked()) {
        ui->list->addItem(line.trimmed());
        ui->list->scrollToBottom();
    }

    switch (MatchPoolMinerLine(line)) {
    case PoolMinerPattern::ShareAccepted:
        reportToList(tr("Share accepted"), REPORT_ACCEPTED, getTime(line));
        break;
    case PoolMinerPattern::ShareRejected:
        reportToList(tr("Share rejected"), REPORT_REJECTED, getTime(line));
        break;
    case PoolMinerPattern::NewBlock:
        reportToList(tr("LONGPOLL detected a new block"), REPORT_NEWBLOCK, getTime(line));
        break;
    case PoolMinerPattern::BadOptions:
        // The empty time makes reportToList stamp the row with the current time; the share and
        // block rows keep the miner's own time.
        reportToList(tr("Miner didn't start properly. Try checking your settings."), REPORT_NOTICE, QString());
        break;
    case PoolMinerPattern::AuthRefused:
        reportToList(tr("Couldn't connect. Please check your username and password."), REPORT_NOTICE, QString());
        break;
    case PoolMinerPattern::HttpFailed:
        reportToList(tr("Couldn't connect. Please check pool server and port."), REPORT_NOTICE, QString());
        break;
    case PoolMinerPattern::RpcFailed:
        reportToList(tr("Couldn't communicate with server. Retrying in 30 seconds."), REPORT_NOTICE, QString());
        break;
    case PoolMinerPattern::ThreadSpeed:
        // A later report replaces the thread's earlier one, so each thread counts once in the sum:
        // 100 and then 110 from one thread leaves 110.
        threadSpeeds[PoolMinerThreadNumber(line)] = PoolMinerThreadSpeed(line);
        updateSpeed();
        break;
    case PoolMinerPattern::None:
        break;
    }
}

QString MiningPage::getTime(QString time)
{
    return PoolMinerTimeOfDay(time);
}

// Adds up the last speed of each thread and scales the sum while the number of reporting threads
// differs from threadCount. With 4 threads of which two have reported 100 and 120, the sum 220
// becomes 220 / 2 * 4 = 440, shown with a "~", and the client model gets 440000.
void MiningPage::updateSpeed()
{
    double sum = 0;
    for (double speed : std::as_const(threadSpeeds)) sum += speed;
    const int reported = threadSpeeds.size();

    int hashrate = 0;
    if (reported == 0) {
        // No thread has reported yet: there is no speed to show or to scale.
        ui->mineSpeedLabel->setText(tr("Speed: N/A"));
    } else {
        double total = sum;
        if (reported != threadCount) total = sum / reported * threadCount;
        const QString format = reported == threadCount ? tr("Speed: %1 khash/sec - %2 thread(s)")
                                                       : tr("Speed: ~%1 khash/sec - %2 thread(s)");
        ui->mineSpeedLabel->setText(format.arg(QString::number(total, 'g', 6), QString::number(threadCount)));
        const double rate = total * 1000;
        // Converting a double beyond the range of int is undefined, so the rate stops at INT_MAX,
        // reached at about 2147484 khash/sec.
        hashrate = rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
    }

    // Each arg call fills the lowest marker left, so the calls follow the numbers and not the
    // places in the text: 5, 1, 2 and 0 give "Accepted: 5 (2) - Rejected: 1 (0)".
    ui->shareCount->setText(tr("Accepted: %1 (%3) - Rejected: %2 (%4)")
                                .arg(acceptedShares)
                                .arg(rejectedShares)
                                .arg(roundAcceptedShares)
                                .arg(roundRejectedShares));

    setClientMining(true, hashrate);
}

void MiningPage::reportToList(QString message, int type, QString time)
{
    const QString stamp = time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : time;
    // Both values go in with one call, so a "%1" inside the message is not replaced.
    const QString row = QStringLiteral("[%1] - %2").arg(stamp, message);

    switch (type) {
    case REPORT_ACCEPTED:
        ++acceptedShares;
        ++roundAcceptedShares;
        // Follows the counting, since updateSpeed writes the counters into the label.
        updateSpeed();
        break;
    case REPORT_REJECTED:
        ++rejectedShares;
        ++roundRejectedShares;
        updateSpeed();
        break;
    case REPORT_NEWBLOCK:
        // Only the round restarts; the totals run on. The label shows the old round until the next
        // share or speed line calls updateSpeed.
        roundAcceptedShares = 0;
        roundRejectedShares = 0;
        break;
    // Start and notice rows change no counter; startPoolMining has already zeroed them for a new
    // run.
    default:
        break;
    }

    ui->list->addItem(row);
    ui->list->scrollToBottom();
}

void MiningPage::minerStarted()
{
    // The row is written only on the change from idle to running.
    if (!miningActive) {
        if (getMiningType() == ClientModel::SoloMining)
            reportToList(tr("Solo dig start"), REPORT_NOTICE, QString());
        else
            reportToList(tr("Dig start"), REPORT_STARTED, QString());
    }
    // Must be set before showMiningState, which derives the button text and the locked controls
    // from it.
    miningActive = true;
    showMiningState();
    // The rate is 0 until updateSpeed sends a measured one.
    setClientMining(true, 0);
}

void MiningPage::minerError(QProcess::ProcessError error)
{
    // After a failed start no finished signal comes, so this row is the only report and the page
    // is still idle. Other errors add no row here; a crash is reported through minerFinished.
    if (error == QProcess::FailedToStart) reportToList(tr("No dig such fail"), REPORT_NOTICE, QString());
}

void MiningPage::minerFinished()
{
    if (getMiningType() == ClientModel::SoloMining)
        reportToList(tr("Solo dig stop"), REPORT_NOTICE, QString());
    else
        reportToList(tr("Dig exit"), REPORT_NOTICE, QString());
    // An empty row sets this run apart from the next in the log.
    ui->list->addItem(QString());
    miningActive = false;
    showMiningState();
    setClientMining(false, 0);
}

void MiningPage::setClientMining(bool on, int hashrate)
{
    // threadCount is the number taken at the last press of the button, so the stop call carries
    // the same count as the start.
    if (clientModel) clientModel->setMining(getMiningType(), on, threadCount, hashrate);
}

void MiningPage::enableMiningControls(bool enable)
{
    ui->typeBox->setEnabled(enable);
    ui->threadsBox->setEnabled(enable);
    enablePoolMiningControls(enable);
}

void MiningPage::enablePoolMiningControls(bool enable)
{
    ui->scantimeBox->setEnabled(enable);
    ui->serverLine->setEnabled(enable);
    ui->portLine->setEnabled(enable);
    ui->usernameLine->setEnabled(enable);
    ui->passwordLine->setEnabled(enable);
}

ClientModel::MiningType MiningPage::getMiningType()
{
    // Any index other than 1 counts as solo, also the -1 of a box without a selection.
    return ui->typeBox->currentIndex() == 1 ? ClientModel::PoolMining : ClientModel::SoloMining;
}

// An index other than 0 or 1, such as -1, leaves the fields as they are.
void MiningPage::typeChanged(int index)
{
    if (index == 0)
        enablePoolMiningControls(false);
    else if (index == 1)
        enablePoolMiningControls(true);
}

void MiningPage::debugToggled(bool checked)
{
    // Stored at once and not only at the next start: the box stays usable while mining, and
    // handleMinerLine reads it for each line.
    if (clientModel) clientModel->setMiningDebug(checked);
}

void MiningPage::showMiningState()
{
    ui->startButton->setText(miningActive ? tr("Stop Dig") : tr("Start Dig"));
    enableMiningControls(!miningActive);
}
