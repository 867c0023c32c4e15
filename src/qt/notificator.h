#ifndef SOLVENAR_QT_NOTIFICATOR_H
#define SOLVENAR_QT_NOTIFICATOR_H

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QWidget;

// What notices need of the system tray: whether it shows messages, and showing one. The
// notificator reaches the tray only through this, so that a run without a tray (headless, or a
// desktop without one) can stand in its own.
class TrayMessenger
{
public:
    virtual ~TrayMessenger() = default;
    virtual bool supportsMessages() const = 0;
    virtual void showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                             int millisTimeout) = 0;
};

// Short desktop notices of the main window: balloon messages of the tray icon where the platform
// shows them; otherwise critical notices open a message box and the others are dropped. The
// delivery mode is decided once, at construction. GUI thread only.
class Notificator : public QObject
{
    Q_OBJECT

public:
    enum Class { Information, Warning, Critical };
    enum DeliveryMode { NoBalloons, TrayBalloons };

    // trayIcon may be null and is not owned; parent is also the fallback box's parent.
    Notificator(QSystemTrayIcon* trayIcon, QWidget* parent);
    // Notices go to the given tray messenger (may be null) instead of a tray icon.
    Notificator(std::unique_ptr<TrayMessenger> tray, QWidget* parent);
    ~Notificator() override;

    DeliveryMode deliveryMode() const { return mode; }

public Q_SLOTS:
    // The icon is accepted and not shown: balloons carry the standard icon of their class, the
    // box its critical icon. A critical box blocks until the user closes it.
    void notify(Class cls, const QString& title, const QString& text, const QIcon& icon = QIcon(),
                int millisTimeout = 10000);

private:
    void showTrayBalloon(Class cls, const QString& title, const QString& text, int millisTimeout);

    QWidget* parentWidget;
    std::unique_ptr<TrayMessenger> tray;
    DeliveryMode mode = NoBalloons;
};

#endif // SOLVENAR_QT_NOTIFICATOR_H
