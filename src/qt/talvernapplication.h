#ifndef SOLVENAR_QT_TALVERNAPPLICATION_H
#define SOLVENAR_QT_TALVERNAPPLICATION_H

#include <QApplication>

// The application object of the graphical program. An exception thrown by a slot or an event
// handler must not unwind through the toolkit's event loop (which is not exception-safe): it ends
// here, in ShowRunawayException.
class TalvernApplication : public QApplication
{
    Q_OBJECT

public:
    TalvernApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

#endif // SOLVENAR_QT_TALVERNAPPLICATION_H
