/*
 * Finds the notify signal of a widget's user property through Qt's meta-object system, so that no
 * widget class needs code of its own.
 */
#include "qt/monitoreddatamapper.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QWidget>

MonitoredDataMapper::MonitoredDataMapper(QObject* parent) : QDataWidgetMapper(parent)
{
}

void MonitoredDataMapper::addMapping(QWidget* widget, int section)
{
    QDataWidgetMapper::addMapping(widget, section);
    addChangeMonitor(widget);
}

void MonitoredDataMapper::addChangeMonitor(QWidget* widget)
{
    QMetaProperty property = widget->metaObject()->userProperty();
    const int nSignal = property.isValid() ? property.notifySignalIndex() : -1;
    const int nTarget = metaObject()->indexOfMethod("viewModified()");
    if (nSignal == -1 || nTarget == -1) return;
    // Joins signal to signal: viewModified takes no arguments, so the new value is dropped.
    QObject::connect(widget, widget->metaObject()->method(nSignal), this, metaObject()->method(nTarget));
}
