/*
 * Sends notices through a recording tray, through no tray and through a real tray icon, and checks
 * where each one ends up. What deliveryMode reports decides the path: with balloons a notice goes
 * to the tray's showMessage, without them a critical notice opens a modal message box and other
 * classes are dropped. The tray is handed over by unique_ptr, so its record is kept in a vector
 * that the test owns. A box blocks inside notify, so what the driver should do with it must be set
 * up before that call.
 */
#include "qt/notificator.h"

#include "modaldialogdriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A tray that records the balloons it is asked to show.
class RecordingTray : public TrayMessenger
{
public:
    struct Balloon
    {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
        int millisTimeout;
    };

    // The vector is borrowed and must outlive the tray, which is why the tests declare it before
    // the notificator that owns the tray.
    RecordingTray(bool fSupportsIn, std::vector<Balloon>* pBalloonsIn)
        : fSupports(fSupportsIn), pBalloons(pBalloonsIn)
    {
    }
    bool supportsMessages() const override { return fSupports; }
    void showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                     int millisTimeout) override
    {
        pBalloons->push_back({title, text, icon, millisTimeout});
    }

private:
    bool fSupports;
    std::vector<Balloon>* pBalloons;
};

} // namespace

TEST(NotificatorTest, BalloonsThroughATrayThatShowsMessages)
{
    std::vector<RecordingTray::Balloon> balloons;
    Notificator notificator(std::make_unique<RecordingTray>(true, &balloons), nullptr);
    EXPECT_EQ(notificator.deliveryMode(), Notificator::TrayBalloons);

    // No timeout is given here, so the balloon must carry the default of 10000 ms.
    notificator.notify(Notificator::Information, "Incoming transaction", "Amount: 1.00 KOLT");
    notificator.notify(Notificator::Warning, "URI handling", "bad URI", QIcon(), 2500);
    notificator.notify(Notificator::Critical, "Error", "disk full", QIcon(), 0);
    // A class other than the three above still gets its balloon, only without an icon.
    notificator.notify(static_cast<Notificator::Class>(7), "Odd", "class");

    ASSERT_EQ(balloons.size(), 4u);
    EXPECT_EQ(balloons[0].title, "Incoming transaction");
    EXPECT_EQ(balloons[0].text, "Amount: 1.00 KOLT");
    EXPECT_EQ(balloons[0].icon, QSystemTrayIcon::Information);
    EXPECT_EQ(balloons[0].millisTimeout, 10000);
    EXPECT_EQ(balloons[1].icon, QSystemTrayIcon::Warning);
    EXPECT_EQ(balloons[1].millisTimeout, 2500);
    EXPECT_EQ(balloons[2].icon, QSystemTrayIcon::Critical);
    // Zero is passed on as it is and not replaced by the default.
    EXPECT_EQ(balloons[2].millisTimeout, 0);
    EXPECT_EQ(balloons[3].icon, QSystemTrayIcon::NoIcon);
}

TEST(NotificatorTest, WithoutTrayMessagesOnlyCriticalNoticesShowAsABox)
{
    std::vector<RecordingTray::Balloon> balloons;
    for (bool fHaveTray : {true, false}) {
        SCOPED_TRACE(fHaveTray);
        Notificator notificator(fHaveTray ? std::make_unique<RecordingTray>(false, &balloons) : nullptr,
                                nullptr);
        EXPECT_EQ(notificator.deliveryMode(), Notificator::NoBalloons);

        // A new driver each round, so the count of one box below covers this round alone.
        ModalDialogDriver driver;
        notificator.notify(Notificator::Information, "Incoming transaction", "dropped");
        notificator.notify(Notificator::Warning, "URI handling", "dropped");
        notificator.notify(static_cast<Notificator::Class>(7), "Odd", "dropped");
        EXPECT_TRUE(driver.seen().empty());

        driver.expectMessageBox("Error", "disk full", QMessageBox::Ok);
        notificator.notify(Notificator::Critical, "Error", "disk full", QIcon(), 5);
        ASSERT_EQ(driver.seen().size(), 1u);
        EXPECT_EQ(driver.seen()[0].icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(balloons.empty());
}

TEST(NotificatorTest, CriticalBoxHasOnlyOkAndTheParentWindow)
{
    QWidget parent;
    Notificator notificator(nullptr, &parent);
    EXPECT_EQ(notificator.parent(), &parent);
    ModalDialogDriver driver;
    // Filled by the callback while notify blocks; it stays null, and fails the last check, if no
    // box comes up.
    QWidget* boxParent = nullptr;
    driver.expectDialog("Error", [&boxParent](QDialog* dialog) {
        QMessageBox* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        boxParent = box->parentWidget();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // The cast gives both sides the same pointer type for the comparison.
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
        // The click ends the box's modal loop and lets notify return.
        box->button(QMessageBox::Ok)->click();
    });
    notificator.notify(Notificator::Critical, "Error", "text");
    EXPECT_EQ(boxParent, &parent);
}

TEST(NotificatorTest, RealTrayIconIsUsedOnlyWhereThePlatformShowsMessages)
{
    QSystemTrayIcon trayIcon;
    Notificator notificator(&trayIcon, nullptr);
    // The expected mode is asked of Qt, so the test holds on desktops with and without tray
    // messages.
    EXPECT_EQ(notificator.deliveryMode(),
              QSystemTrayIcon::supportsMessages() ? Notificator::TrayBalloons : Notificator::NoBalloons);
    Notificator withoutIcon(static_cast<QSystemTrayIcon*>(nullptr), nullptr);
    EXPECT_EQ(withoutIcon.deliveryMode(), Notificator::NoBalloons);
}
