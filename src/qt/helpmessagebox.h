#ifndef SOLVENAR_QT_HELPMESSAGEBOX_H
#define SOLVENAR_QT_HELPMESSAGEBOX_H

#include <QMessageBox>
#include <QString>

#include <string>

namespace GUIUtil {

// The command-line usage in a message box: the version and usage line in view, the core's option
// list and the options of the graphical program behind the details button.
class HelpMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    // strCoreOptions is the core's usage text as the start-up layer builds it (UTF-8); the callers
    // pass it in, so that the box needs nothing of the start-up layer itself.
    explicit HelpMessageBox(const std::string& strCoreOptions, QWidget* parent = nullptr);

    // Shows the box modally and returns when the user closes it.
    void showUsage();

private:
    QString headerText;
    QString coreOptionsText;
    QString guiOptionsText;
};

} // namespace GUIUtil

#endif // SOLVENAR_QT_HELPMESSAGEBOX_H
