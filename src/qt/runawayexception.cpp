/*
 * Reports the exception before opening the box, because the report sets the warning text that the
 * box ends with; std::exit then ends the process without unwinding the stack.
 */
#include "qt/runawayexception.h"

#include "util/log.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <cstdlib>

void ShowRunawayException(const std::exception* pex)
{
    ReportException(pex, "Runaway exception");
    QMessageBox::critical(nullptr, QStringLiteral("Runaway exception"),
                          QCoreApplication::translate("TalvernGUI", "A fatal error occured. Solvenar can no longer "
                                                                    "continue safely and will quit.") +
                              QStringLiteral("\n\n") + QString::fromStdString(GetWarningText()));
    std::exit(1);
}
