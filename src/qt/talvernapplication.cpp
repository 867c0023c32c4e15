/*
 * Qt delivers events through notify, so one try block around the base call covers the handlers and
 * the slots they run.
 */
#include "qt/talvernapplication.h"

#include "qt/runawayexception.h"

#include <exception>

TalvernApplication::TalvernApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TalvernApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowRunawayException(&e);
    } catch (...) {
        ShowRunawayException(nullptr);
    }
}
