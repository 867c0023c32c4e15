// Answers the modal dialogs that the code under test opens, as a user would. Tell the driver, in
// order, which boxes to expect, by title and text, and which button to press; it watches for the
// active modal dialog while the code runs its nested event loop and answers the next expectation.
// A dialog that matches no expectation fails the test and is closed (rejected); expectations left
// unmet fail the test when the driver goes. Only dialogs run in a nested event loop (exec(), as the
// code under test runs them: application-modal) are answered; a dialog the test opens itself
// with open() is window-modal and never taken for an unexpected one.
//
//     ModalDialogDriver driver;
//     driver.expectMessageBox("Solvenar", "Wallet is locked", QMessageBox::Ok);
//     page.send();                         // opens the box; the driver presses Ok
//     EXPECT_EQ(driver.seen().size(), 1u);
//
// Drivers stack: only the newest one answers. The environment keeps one at the bottom of every
// test that expects nothing, so a forgotten box fails the test instead of hanging it.
#ifndef SOLVENAR_TESTS_QT_HARNESS_MODALDIALOGDRIVER_H
#define SOLVENAR_TESTS_QT_HARNESS_MODALDIALOGDRIVER_H

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QDialog;

class ModalDialogDriver : public QObject
{
    Q_OBJECT

public:
    // What a dialog showed when the driver met it; the texts are those of a QMessageBox.
    struct SeenDialog
    {
        QString className;
        QString title;
        QString text;
        QString informativeText;
        QString detailedText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    ModalDialogDriver();
    ~ModalDialogDriver() override;
    ModalDialogDriver(const ModalDialogDriver&) = delete;
    ModalDialogDriver& operator=(const ModalDialogDriver&) = delete;

    // The next modal dialog is a message box with exactly this title and text; press answer.
    void expectMessageBox(const QString& title, const QString& text,
                          QMessageBox::StandardButton answer = QMessageBox::Ok);
    // The same, with the text only required to contain fragment.
    void expectMessageBoxContaining(const QString& title, const QString& fragment,
                                    QMessageBox::StandardButton answer = QMessageBox::Ok);
    // The next modal dialog, of any class, has this window title; handler answers it and must
    // close it (accept, reject, or a button click).
    void expectDialog(const QString& title, std::function<void(QDialog*)> handler);

    // Every dialog met so far, in order, expected or not.
    const std::vector<SeenDialog>& seen() const { return vSeen; }
    // Expectations not met yet.
    size_t pending() const { return expectations.size(); }
    // How many times the driver has looked for a dialog: a test lets a few looks pass.
    size_t looks() const { return nLooks; }

private:
    struct Expectation
    {
        QString title;
        QString text;
        bool fContains = false;
        bool fMessageBox = true;
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        std::function<void(QDialog*)> handler;
    };

    void poll();
    void answer(QDialog* dialog);

    QTimer timer;
    std::deque<Expectation> expectations;
    std::vector<SeenDialog> vSeen;
    std::vector<QPointer<QDialog>> vHandled;
    size_t nLooks = 0;
};

#endif // SOLVENAR_TESTS_QT_HARNESS_MODALDIALOGDRIVER_H
