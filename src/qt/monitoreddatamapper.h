#ifndef SOLVENAR_QT_MONITOREDDATAMAPPER_H
#define SOLVENAR_QT_MONITOREDDATAMAPPER_H

// A widget mapper that also reports every change of a mapped widget's value, so that a dialog in
// manual-submit mode can enable its save buttons after the first edit.

#include <QDataWidgetMapper>

class QWidget;

class MonitoredDataMapper : public QDataWidgetMapper
{
    Q_OBJECT

public:
    explicit MonitoredDataMapper(QObject* parent = nullptr);

    // Maps the widget as the base class does and watches the notify signal of its user property
    // (a check box's toggled, a line edit's textChanged, ...). A widget without a user property
    // or without a notify signal is mapped but never reports. Mapping a widget twice watches it
    // twice; removing a mapping keeps the watch.
    void addMapping(QWidget* widget, int section);

signals:
    // Once for every change of a watched widget's value, by the user or by the program (loading
    // values through the mapper included).
    void viewModified();

private:
    void addChangeMonitor(QWidget* widget);
};

#endif // SOLVENAR_QT_MONITOREDDATAMAPPER_H
