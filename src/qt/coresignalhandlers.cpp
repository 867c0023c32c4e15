#include "qt/coresignalhandlers.h"

#include "qt/guiutil.h"
#include "util/log.h"
#include "util/uisignals.h"
#include "wallet/walletsettings.h"

#include <QApplication>
#include <QColor>
#include <QMetaObject>
#include <QSplashScreen>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace {

// One call from another thread that waits for the GUI thread.
struct CWindowCall
{
    bool fDone = false;      // the slot has run
    bool fCancelled = false; // the window was released first; the slot will not run
};

// The window and the callers waiting for it. The window's pointer is read and a call is posted
// to it under the mutex only, so the window cannot be released (and then deleted) in between.
class CWindowGate
{
public:
    void Set(QObject* pWindowIn)
    {
        std::lock_guard<std::mutex> guard(mutex);
        pWindow = pWindowIn;
        if (pWindow) return;
        for (const std::shared_ptr<CWindowCall>& call : setWaiting)
            call->fCancelled = true;
        setWaiting.clear();
        condDone.notify_all();
    }

    bool Has()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return pWindow != nullptr;
    }

    // Runs fnCall with the window on the GUI thread. With fWait it returns whether it ran: at once
    // when the caller is the GUI thread, else queued while the caller waits until it has run or
    // the window is released. Without fWait the call is always queued and the result says only
    // that it was.
    bool Call(const std::function<void(QObject*)>& fnCall, bool fWait)
    {
        if (fWait && GUIUtil::guiThreadConnectionType() == Qt::DirectConnection) {
            QObject* pTarget = nullptr;
            {
                std::lock_guard<std::mutex> guard(mutex);
                pTarget = pWindow;
            }
            if (!pTarget) return false;
            fnCall(pTarget);
            return true;
        }

        std::unique_lock<std::mutex> lock(mutex);
        if (!pWindow) return false;
        auto call = std::make_shared<CWindowCall>();
        if (fWait) setWaiting.insert(call);
        QMetaObject::invokeMethod(
            pWindow,
            [this, call, fnCall] {
                QObject* pTarget = nullptr;
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    if (!call->fCancelled) pTarget = pWindow;
                }
                if (pTarget) fnCall(pTarget);
                std::lock_guard<std::mutex> guard(mutex);
                call->fDone = pTarget != nullptr;
                setWaiting.erase(call);
                condDone.notify_all();
            },
            Qt::QueuedConnection);
        if (!fWait) return true;
        condDone.wait(lock, [&call] { return call->fDone || call->fCancelled; });
        return call->fDone;
    }

private:
    std::mutex mutex;
    std::condition_variable condDone;
    QObject* pWindow = nullptr;
    std::set<std::shared_ptr<CWindowCall>> setWaiting;
};

CWindowGate& WindowGate()
{
    // Never destroyed: core threads may still emit while the process ends.
    static CWindowGate* pGate = new CWindowGate();
    return *pGate;
}

QSplashScreen* pSplashScreen = nullptr;

std::atomic<bool> fQuitRequested{false};
std::atomic<bool> fMainEventLoopRunning{false};

void LogMissingSlot(const char* pszSlot)
{
    WriteDebugLog("The main window has no slot %s\n", pszSlot);
}

} // namespace

void SetMainWindow(QObject* pWindow)
{
    WindowGate().Set(pWindow);
}

bool HasMainWindow()
{
    return WindowGate().Has();
}

void SetSplashScreen(QSplashScreen* pSplash)
{
    pSplashScreen = pSplash;
}

void ConnectCoreSignalHandlers()
{
    coreUISignals.ShowMessageBox.connect(OnShowMessageBox);
    coreUISignals.AskFeeApproval.connect(OnAskFeeApproval);
    coreUISignals.HandlePaymentURI.connect(OnHandlePaymentURI);
    coreUISignals.ShowInitMessage.connect(OnShowInitMessage);
    coreUISignals.RequestQuit.connect(OnRequestQuit);
    coreUISignals.TranslateString.connect(OnTranslateString);
}

void OnShowMessageBox(const std::string& message, const std::string& caption, int style)
{
    const bool fModal = (style & MSGBOX_MODAL) != 0;
    const QString strCaption = QString::fromStdString(caption);
    const QString strMessage = QString::fromStdString(message);
    const bool fShown = WindowGate().Call(
        [strCaption, strMessage, fModal](QObject* pWindow) {
            if (!QMetaObject::invokeMethod(pWindow, "error", Qt::DirectConnection, Q_ARG(QString, strCaption),
                                           Q_ARG(QString, strMessage), Q_ARG(bool, fModal)))
                LogMissingSlot("error");
        },
        fModal);
    if (!fShown) ConsoleMessageBox(message, caption, style);
}

bool OnAskFeeApproval(int64_t nFee, const std::string& /*caption*/)
{
    if (!HasMainWindow()) return false;
    if (nFee < FEE_APPROVAL_LIMIT) return true;
    if (nFee <= nTransactionFee) return true;

    auto fPay = std::make_shared<bool>(false);
    const bool fAsked = WindowGate().Call(
        [nFee, fPay](QObject* pWindow) {
            bool fAnswer = false;
            if (!QMetaObject::invokeMethod(pWindow, "askFee", Qt::DirectConnection, Q_ARG(qint64, nFee),
                                           Q_ARG(bool*, &fAnswer)))
                LogMissingSlot("askFee");
            *fPay = fAnswer;
        },
        true);
    return fAsked && *fPay;
}

void OnHandlePaymentURI(const std::string& strURI)
{
    const QString uri = QString::fromStdString(strURI);
    const bool fHandled = WindowGate().Call(
        [uri](QObject* pWindow) {
            if (!QMetaObject::invokeMethod(pWindow, "handleURI", Qt::DirectConnection, Q_ARG(QString, uri)))
                LogMissingSlot("handleURI");
        },
        true);
    if (!fHandled) WriteDebugLog("Payment URI dropped: no main window\n");
}

void OnShowInitMessage(const std::string& message)
{
    if (!pSplashScreen) return;
    pSplashScreen->showMessage(QString::fromStdString(message), Qt::AlignBottom | Qt::AlignHCenter,
                               QColor(255, 255, 200));
    QApplication::processEvents();
}

bool QuitRequested()
{
    return fQuitRequested;
}

void SetMainEventLoopRunning(bool fRunning)
{
    fMainEventLoopRunning = fRunning;
}

void OnRequestQuit()
{
    fQuitRequested = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            // quit() does nothing outside QApplication::exec; exit() ends every running loop,
            // the modal box of a start-up step among them, and later boxes return at once.
            if (fMainEventLoopRunning)
                QCoreApplication::quit();
            else
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

std::string OnTranslateString(const char* psz)
{
    return QCoreApplication::translate("talvern-core", psz).toStdString();
}
