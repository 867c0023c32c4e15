// The main window's status bar: the lock, miner, peer and chain icons at the right end, the
// download label and bar at the left, and the tool tips that carry the details.

#include "qt/talverngui.h"

#include "qt/clientmodel.h"
#include "qt/overviewpage.h"
#include "qt/walletmodel.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// A block older than this is not up to date, whatever the peers say.
constexpr qint64 MAX_UP_TO_DATE_AGE_SECS = 90 * 60;

} // namespace

// Giving all state icons one size keeps the bar from shifting when a state changes.
QPixmap TalvernGUI::statusIcon(const QString& path)
{
    return QIcon(path).pixmap(16, 16);
}

// Must run before the setters below, because they use the labels and the animation created here
// without testing for null.
void TalvernGUI::setUpStatusBar()
{
    QFrame* stateIconFrame = new QFrame();
    stateIconFrame->setObjectName("stateIconFrame");
    stateIconFrame->setContentsMargins(0, 0, 0, 0);
    // Equal minimum and maximum fix the width, so the frame does not shrink when the lock icon is
    // hidden for an unencrypted wallet.
    stateIconFrame->setMinimumWidth(73);
    stateIconFrame->setMaximumWidth(73);
    QHBoxLayout* iconLayout = new QHBoxLayout(stateIconFrame);
    iconLayout->setContentsMargins(3, 0, 3, 0);
    iconLayout->setSpacing(3);
    lockStateIcon = new QLabel();
    minerStateIcon = new QLabel();
    peerCountIcon = new QLabel();
    chainStateIcon = new QLabel();
    lockStateIcon->setObjectName("lockStateIcon");
    minerStateIcon->setObjectName("minerStateIcon");
    peerCountIcon->setObjectName("peerCountIcon");
    chainStateIcon->setObjectName("chainStateIcon");
    // The stretches before, between and after the icons share the spare room, which keeps the
    // visible icons spread out.
    iconLayout->addStretch();
    iconLayout->addWidget(lockStateIcon);
    iconLayout->addStretch();
    iconLayout->addWidget(minerStateIcon);
    iconLayout->addStretch();
    iconLayout->addWidget(peerCountIcon);
    iconLayout->addStretch();
    iconLayout->addWidget(chainStateIcon);
    iconLayout->addStretch();

    syncTextLabel = new QLabel();
    syncTextLabel->setObjectName("syncTextLabel");
    // Label and bar stay hidden until setNumBlocks has something to report.
    syncTextLabel->setVisible(false);
    syncProgressBar = new QProgressBar();
    syncProgressBar->setObjectName("syncProgressBar");
    syncProgressBar->setAlignment(Qt::AlignCenter);
    syncProgressBar->setVisible(false);

    // Ordinary widgets sit at the left and can be covered by a temporary status message. The
    // permanent widget added last sits at the right and stays visible.
    statusBar()->addWidget(syncTextLabel);
    statusBar()->addWidget(syncProgressBar);
    statusBar()->addPermanentWidget(stateIconFrame);

    // Qt 6 reads no MNG; the spinner is an animated GIF behind the same resource path.
    catchingUpAnimation = new QMovie(":/movies/update_spinner", QByteArray(), this);
}

// The icon shows bands of three, the tool tip the exact number: 5 connections give connect_2 and a
// tip that says 5.
void TalvernGUI::setNumConnections(int count)
{
    QString icon;
    if (count == 0)
        icon = ":/icons/connect_0";
    else if (count >= 1 && count <= 3)
        icon = ":/icons/connect_1";
    else if (count >= 4 && count <= 6)
        icon = ":/icons/connect_2";
    else if (count >= 7 && count <= 9)
        icon = ":/icons/connect_3";
    else // 10 or more, and any negative count
        icon = ":/icons/connect_4";
    peerCountIcon->setPixmap(statusIcon(icon));
    // Passing count as the third argument fills %n and lets the translation choose its plural
    // form.
    peerCountIcon->setToolTip(tr("%n active connection(s) to Solvenar network", "", count));
}

// hashrate is used only while mining is true.
void TalvernGUI::setMining(bool mining, int hashrate)
{
    if (mining) {
        minerStateIcon->setPixmap(statusIcon(":/icons/mining_active"));
        minerStateIcon->setToolTip(tr("Mine Solvenars at %1 hashes per second").arg(hashrate));
    } else {
        minerStateIcon->setPixmap(statusIcon(":/icons/mining_inactive"));
        minerStateIcon->setToolTip(tr("Not mining Solvenars"));
    }
}

// Keeps the lock icon and the two wallet actions in step with the wallet. The check mark means
// encrypted, whether locked or not, and the encrypt action can be used only while the wallet is
// unencrypted. An unknown status changes nothing.
void TalvernGUI::setEncryptionStatus(int status)
{
    switch (status) {
    case WalletModel::Unencrypted:
        lockStateIcon->hide();
        // setChecked() emits toggled but not triggered, so this refresh does not act like a click
        // on the action.
        actEncryptWallet->setChecked(false);
        actChangePassphrase->setEnabled(false);
        actEncryptWallet->setEnabled(true);
        break;
    case WalletModel::Unlocked:
        lockStateIcon->show();
        lockStateIcon->setPixmap(statusIcon(":/icons/lock_open"));
        lockStateIcon->setToolTip(tr("Wallet is <b>encrypted</b> and currently <b>unlocked</b>"));
        actEncryptWallet->setChecked(true);
        actChangePassphrase->setEnabled(true);
        actEncryptWallet->setEnabled(false);
        break;
    case WalletModel::Locked:
        lockStateIcon->show();
        lockStateIcon->setPixmap(statusIcon(":/icons/lock_closed"));
        lockStateIcon->setToolTip(tr("Wallet is <b>encrypted</b> and currently <b>locked</b>"));
        actEncryptWallet->setChecked(true);
        actChangePassphrase->setEnabled(true);
        actEncryptWallet->setEnabled(false);
        break;
    default:
        break;
    }
}

// Picks the largest fitting unit and rounds down: 3599 seconds give 59 minutes, 7199 give 1 hour
// and 90000 give 1 day. The text is empty for zero or a negative age, as when the block's time
// lies ahead of the clock, and setNumBlocks then leaves the line out.
QString TalvernGUI::blockAgeText(qint64 secs) const
{
    if (secs <= 0) return QString();
    if (secs < 60) return tr("%n second(s) ago", "", static_cast<int>(secs));
    if (secs < 60 * 60) return tr("%n minute(s) ago", "", static_cast<int>(secs / 60));
    if (secs < 24 * 60 * 60) return tr("%n hour(s) ago", "", static_cast<int>(secs / (60 * 60)));
    return tr("%n day(s) ago", "", static_cast<int>(secs / (24 * 60 * 60)));
}

void TalvernGUI::setNumBlocks(int count, int countOfPeers)
{
    // Without peers there is no target to measure against. Label and bar disappear, while the
    // chain icon, the tool tips and the overview page keep their last state.
    if (!boundClientModel || boundClientModel->getNumConnections() == 0) {
        syncTextLabel->setVisible(false);
        syncProgressBar->setVisible(false);
        return;
    }

    QString tooltip;
    if (count < countOfPeers) {
        // Single precision throughout, as the figure has always been shown.
        const float percentageDone = count / (countOfPeers * 0.01f);
        // A warning takes the label away from the progress text and hides the bar, but the tool
        // tip still carries the progress.
        if (boundClientModel->getStatusBarWarnings().isEmpty()) {
            syncTextLabel->setText(tr("Synchronizing with network..."));
            syncTextLabel->setVisible(true);
            // The bar's text shows what is left while its fill shows what is done: at 150 of 200
            // it reads 50 remaining and is three quarters full.
            syncProgressBar->setFormat(tr("~%n block(s) remaining", "", countOfPeers - count));
            syncProgressBar->setMaximum(countOfPeers);
            syncProgressBar->setValue(count);
            syncProgressBar->setVisible(true);
        } else {
            syncTextLabel->setText(boundClientModel->getStatusBarWarnings());
            syncTextLabel->setVisible(true);
            syncProgressBar->setVisible(false);
        }
        tooltip = tr("Downloaded %1 of %2 blocks of transaction history (%3% done).")
                      .arg(count)
                      .arg(countOfPeers)
                      .arg(percentageDone, 0, 'f', 2);
    } else {
        // Once the peers' count is reached the label has only warnings to show.
        if (boundClientModel->getStatusBarWarnings().isEmpty()) {
            syncTextLabel->setVisible(false);
        } else {
            syncTextLabel->setText(boundClientModel->getStatusBarWarnings());
            syncTextLabel->setVisible(true);
        }
        syncProgressBar->setVisible(false);
        tooltip = tr("Downloaded %1 blocks of transaction history.").arg(count);
    }

    // From here on, lines are put in front of the text, so the order of these steps matters. The
    // finished tip reads state, difficulty, downloaded blocks, then block age.
    tooltip = tr("Difficulty %1.").arg(boundClientModel->getDifficulty(), 0, 'g', 6) + "<br>" + tooltip;

    // When clock is set it replaces the system time, which makes the age below repeatable.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const qint64 secs = boundClientModel->getLastBlockDate().secsTo(now);
    const QString ageText = blockAgeText(secs);

    // Both conditions are needed. A newest block two hours old means catching up even when count
    // equals the peers' figure, and an age of exactly 5400 seconds is already too old. A block
    // dated ahead of the clock has a negative age and passes as fresh.
    if (secs < MAX_UP_TO_DATE_AGE_SECS && count >= countOfPeers) {
        tooltip = tr("Up to date") + ".<br>" + tooltip;
        chainStateIcon->setPixmap(statusIcon(":/icons/synced"));
        pageOverview->showOutOfSync(false);
    } else {
        tooltip = tr("Catching up...") + "<br>" + tooltip;
        // A QLabel shows either a movie or a pixmap, so this replaces the synced icon, and
        // setPixmap above replaces the movie. start() does nothing when the movie is already
        // running.
        chainStateIcon->setMovie(catchingUpAnimation);
        catchingUpAnimation->start();
        pageOverview->showOutOfSync(true);
    }

    if (!ageText.isEmpty()) tooltip += "<br>" + tr("Last received block was generated %1.").arg(ageText);

    // The nobr element stops wrapping, so lines break only at the explicit br tags.
    tooltip = "<nobr>" + tooltip + "</nobr>";
    chainStateIcon->setToolTip(tooltip);
    syncTextLabel->setToolTip(tooltip);
    syncProgressBar->setToolTip(tooltip);
}
