#ifndef SOLVENAR_QT_TOOLTIPTORICHTEXTFILTER_H
#define SOLVENAR_QT_TOOLTIPTORICHTEXTFILTER_H

#include <QObject>

namespace GUIUtil {

// Installed on the application, turns every plain tool tip longer than the threshold into rich
// text, so that the tool-tip window wraps it instead of showing one endless line.
class ToolTipToRichTextFilter : public QObject
{
    Q_OBJECT

public:
    ToolTipToRichTextFilter(int size_threshold, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* obj, QEvent* evt) override;

private:
    int size_threshold;
};

} // namespace GUIUtil

#endif // SOLVENAR_QT_TOOLTIPTORICHTEXTFILTER_H
