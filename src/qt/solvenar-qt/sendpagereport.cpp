/*
 * Polls the window's send pages from a timer and rewrites a report file when the collected text
 * differs from the last one saved.
 */
#include "sendpagereport.h"

#include "qt/sendcoinsdialog.h"
#include "qt/sendcoinsentry.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <memory>

void InstallSendPageReport(QWidget* pWindow)
{
    const QString strPath = qEnvironmentVariable("SOLVENAR_QT_TEST_SENDPAGE_REPORT");
    if (strPath.isEmpty()) return;

    // The window owns the timer, so polling ends with it.
    auto* timer = new QTimer(pWindow);
    // Shared with the lambda, so the last saved report outlives this function and carries over
    // between ticks.
    auto strLast = std::make_shared<QByteArray>();
    QPointer<QWidget> window(pWindow);
    QObject::connect(timer, &QTimer::timeout, pWindow, [window, strPath, strLast] {
        if (!window) return;
        QByteArray report;
        for (SendCoinsDialog* page : window->findChildren<SendCoinsDialog*>()) {
            report += "shown=" + QByteArray(page->isVisibleTo(window) ? "1" : "0") + "\n";
            for (SendCoinsEntry* entry : page->findChildren<SendCoinsEntry*>()) {
                const SendCoinsRecipient rcp = entry->recipient();
                report += "address=" + rcp.address.toUtf8() + "\n";
                report += "label=" + rcp.label.toUtf8() + "\n";
                report += "amount=" + QByteArray::number(static_cast<qlonglong>(rcp.amount)) + "\n";
            }
        }
        if (report == *strLast) return;
        QSaveFile file(strPath);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(report);
        // QSaveFile replaces the target only on commit, so a reader does not meet a half-written
        // report. After a failure strLast stays as it was and the next tick tries again.
        if (file.commit()) *strLast = report;
    });
    timer->start(100);
}
