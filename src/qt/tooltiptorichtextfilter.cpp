/*
 * Catches tool-tip changes on widgets and replaces a long plain text with an escaped rich one;
 * events it does not replace go on to the base class.
 */
#include "qt/tooltiptorichtextfilter.h"

#include "qt/guiutil.h"

#include <QEvent>
#include <QTextDocument>
#include <QWidget>

namespace GUIUtil {

ToolTipToRichTextFilter::ToolTipToRichTextFilter(int size_thresholdIn, QObject* parent)
    : QObject(parent), size_threshold(size_thresholdIn)
{
}

bool ToolTipToRichTextFilter::eventFilter(QObject* obj, QEvent* evt)
{
    QWidget* widget = evt->type() == QEvent::ToolTipChange ? qobject_cast<QWidget*>(obj) : nullptr;
    if (widget) {
        QString tooltip = widget->toolTip();
        // Text that may already be rich is left alone, since escaping it would show its tags.
        if (tooltip.size() > size_threshold && !tooltip.startsWith(QLatin1String("<qt/>")) &&
            !Qt::mightBeRichText(tooltip)) {
            // Setting the new tool tip raises another change event, which passes: it begins
            // with "<qt/>".
            widget->setToolTip(QStringLiteral("<qt/>") + htmlEscape(tooltip, true));
            // Returning true keeps the event for the replaced text from reaching the widget.
            return true;
        }
    }
    return QObject::eventFilter(obj, evt);
}

} // namespace GUIUtil
