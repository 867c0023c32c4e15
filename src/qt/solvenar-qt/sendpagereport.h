#ifndef SOLVENAR_QT_SOLVENAR_QT_SENDPAGEREPORT_H
#define SOLVENAR_QT_SOLVENAR_QT_SENDPAGEREPORT_H

class QWidget;

// For the process tests only: when the environment names a file in
// SOLVENAR_QT_TEST_SENDPAGE_REPORT, writes there, whenever it changes, whether the send page is
// the page in view and the recipient of each of its rows ("shown=1", then "address=", "label=",
// "amount=" lines per row). Does nothing otherwise.
void InstallSendPageReport(QWidget* pWindow);

#endif // SOLVENAR_QT_SOLVENAR_QT_SENDPAGEREPORT_H
