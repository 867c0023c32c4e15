/*
 * Delivers a notice through the tray or, for critical ones without it, in a message box. Both
 * constructors end in the one that takes a messenger, which settles the mode; notify follows that
 * mode, and showTrayBalloon turns the notice's class into the matching tray icon. Balloon mode
 * implies a messenger, so showTrayBalloon uses it without a null check.
 */
#include "qt/notificator.h"

#include <QMessageBox>
#include <QWidget>

namespace {

// The messenger of a real tray icon, which it does not own.
class SystemTrayMessenger : public TrayMessenger
{
public:
    explicit SystemTrayMessenger(QSystemTrayIcon* trayIconIn) : trayIcon(trayIconIn) {}
    bool supportsMessages() const override { return QSystemTrayIcon::supportsMessages(); }
    void showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                     int millisTimeout) override
    {
        trayIcon->showMessage(title, text, icon, millisTimeout);
    }

private:
    // Must outlive the messenger, which uses it without a check.
    QSystemTrayIcon* trayIcon;
};

std::unique_ptr<TrayMessenger> MessengerFor(QSystemTrayIcon* trayIcon)
{
    // No icon means no messenger, which leaves the mode at NoBalloons.
    if (!trayIcon) return nullptr;
    return std::make_unique<SystemTrayMessenger>(trayIcon);
}

} // namespace

Notificator::Notificator(QSystemTrayIcon* trayIcon, QWidget* parentIn)
    : Notificator(MessengerFor(trayIcon), parentIn)
{
}

Notificator::Notificator(std::unique_ptr<TrayMessenger> trayIn, QWidget* parentIn)
    : QObject(parentIn), parentWidget(parentIn), tray(std::move(trayIn))
{
    // Tests the member and not trayIn, which is null after the move.
    if (tray && tray->supportsMessages()) mode = TrayBalloons;
}

Notificator::~Notificator() = default;

void Notificator::notify(Class cls, const QString& title, const QString& text, const QIcon&,
                         int millisTimeout)
{
    if (mode == TrayBalloons)
        showTrayBalloon(cls, title, text, millisTimeout);
    else if (cls == Critical)
        QMessageBox::critical(parentWidget, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Notificator::showTrayBalloon(Class cls, const QString& title, const QString& text, int millisTimeout)
{
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    switch (cls) {
    case Information:
        icon = QSystemTrayIcon::Information;
        break;
    case Warning:
        icon = QSystemTrayIcon::Warning;
        break;
    case Critical:
        icon = QSystemTrayIcon::Critical;
        break;
    }
    tray->showMessage(title, text, icon, millisTimeout);
}
