/*
 * A 10 ms timer looks for the active modal dialog. Timers fire in whichever event loop is running,
 * so the look also happens inside the nested loop of exec(), while the caller is still blocked. A
 * dialog not met before is recorded and compared with the front of the expectation queue alone,
 * then clicked, handed to the handler or rejected, and this lets exec() return. Live drivers share
 * one stack, and one that isn't on top does nothing on its ticks.
 */
#include "modaldialogdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A function-local static is built on first use, so it exists whenever a driver is constructed. It
// holds plain pointers and owns no driver.
std::vector<ModalDialogDriver*>& DriverStack()
{
    static std::vector<ModalDialogDriver*> stack;
    return stack;
}

} // namespace

ModalDialogDriver::ModalDialogDriver()
{
    DriverStack().push_back(this);
    connect(&timer, &QTimer::timeout, this, &ModalDialogDriver::poll);
    timer.start(10);
}

ModalDialogDriver::~ModalDialogDriver()
{
    std::vector<ModalDialogDriver*>& stack = DriverStack();
    // Removing by value instead of popping the back keeps the stack right even if drivers are
    // destroyed out of order.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    for (const Expectation& expected : expectations)
        ADD_FAILURE() << "expected modal dialog never shown: \"" << expected.title.toStdString() << "\": \""
                      << expected.text.toStdString() << "\"";
}

void ModalDialogDriver::expectMessageBox(const QString& title, const QString& text,
                                         QMessageBox::StandardButton answer)
{
    expectations.push_back(Expectation{title, text, false, true, answer, nullptr});
}

void ModalDialogDriver::expectMessageBoxContaining(const QString& title, const QString& fragment,
                                                   QMessageBox::StandardButton answer)
{
    expectations.push_back(Expectation{title, fragment, true, true, answer, nullptr});
}

void ModalDialogDriver::expectDialog(const QString& title, std::function<void(QDialog*)> handler)
{
    expectations.push_back(
        Expectation{title, QString(), false, false, QMessageBox::NoButton, std::move(handler)});
}

void ModalDialogDriver::poll()
{
    // This return comes before the count, so looks() stands still while a newer driver is on top.
    if (DriverStack().empty() || DriverStack().back() != this) return;
    nLooks++;
    QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // A window-modal dialog is one the test opened itself (open()): the code under test runs its
    // dialogs with exec(), application-modal. Once such a box closes, the test's own dialog is the
    // active modal widget again, and the next tick must leave it alone.
    if (dialog->windowModality() == Qt::WindowModal) return;
    // A dialog can stay active for further ticks after its answer, for instance while a handler
    // spins the event loop; without this check it would use up the next expectation. A QPointer
    // turns null when its dialog is destroyed, so a later dialog at the same address still counts
    // as new.
    for (const QPointer<QDialog>& handled : vHandled) {
        if (handled == dialog) return;
    }
    // Marked before answering, because answer() may run a nested loop that calls poll() again.
    vHandled.emplace_back(dialog);
    answer(dialog);
}

void ModalDialogDriver::answer(QDialog* dialog)
{
    SeenDialog seenDialog;
    seenDialog.className = QString::fromLatin1(dialog->metaObject()->className());
    seenDialog.title = dialog->windowTitle();
    QMessageBox* box = qobject_cast<QMessageBox*>(dialog);
    if (box) {
        seenDialog.text = box->text();
        seenDialog.informativeText = box->informativeText();
        seenDialog.detailedText = box->detailedText();
        seenDialog.icon = box->icon();
    }
    vSeen.push_back(seenDialog);

    bool fMatch = false;
    if (!expectations.empty()) {
        const Expectation& expected = expectations.front();
        fMatch = expected.title == seenDialog.title;
        if (expected.fMessageBox) {
            // Requiring box here is what lets the button lookup below use it without another null
            // check.
            fMatch = fMatch && box &&
                     (expected.fContains ? seenDialog.text.contains(expected.text)
                                         : seenDialog.text == expected.text);
        }
    }
    // A mismatch leaves the expectation in the queue, so a later dialog can still meet it.
    if (!fMatch) {
        ADD_FAILURE() << "unexpected modal " << seenDialog.className.toStdString() << " \""
                      << seenDialog.title.toStdString() << "\": \"" << seenDialog.text.toStdString() << "\"";
        dialog->reject();
        return;
    }

    // Taken off the queue before the handler or the click runs: either may open another dialog,
    // whose poll() must find the next expectation at the front.
    Expectation expected = std::move(expectations.front());
    expectations.pop_front();
    if (!expected.fMessageBox) {
        expected.handler(dialog);
        return;
    }
    QAbstractButton* button = box->button(expected.answer);
    if (!button) {
        ADD_FAILURE() << "message box \"" << seenDialog.title.toStdString() << "\" has no button "
                      << static_cast<int>(expected.answer);
        dialog->reject();
        return;
    }
    button->click();
}
