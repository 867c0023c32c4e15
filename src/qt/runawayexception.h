#ifndef SOLVENAR_QT_RUNAWAYEXCEPTION_H
#define SOLVENAR_QT_RUNAWAYEXCEPTION_H

#include <exception>

// The graphical program's last resort for an exception that nothing else caught (pex, or none
// when it was no standard exception): reports it (log, standard error, the warning text), shows
// it in a critical box titled "Runaway exception" and ends the process with status 1.
[[noreturn]] void ShowRunawayException(const std::exception* pex);

#endif // SOLVENAR_QT_RUNAWAYEXCEPTION_H
