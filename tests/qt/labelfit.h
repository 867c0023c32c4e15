// Whether the texts of a window's labels are drawn whole and in the window's own font: for every
// visible label of a top-level widget, the text's advance (with the overhang of its last glyph,
// which an italic face draws past the advance) fits the label's contents rectangle, and the font
// the label draws with is one of the window's families (or of its figures'), not a face the
// system put in its place.
#ifndef SOLVENAR_TESTS_QT_LABELFIT_H
#define SOLVENAR_TESTS_QT_LABELFIT_H

#include "qt/guiutil.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace guitest {

// The width the label's text needs in its font: the widest line of plain text, or the ideal width
// of rich text laid out without margins.
inline int TextWidthNeeded(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    const QString text = label->text();
    const bool fRich = label->textFormat() == Qt::RichText ||
                       (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (fRich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        return qCeil(doc.idealWidth());
    }
    int nWidest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString shown = line;
        shown.remove(QLatin1Char('&')); // a mnemonic marker takes no room
        int nWidth = metrics.horizontalAdvance(shown);
        if (!shown.isEmpty()) nWidth += std::max(0, -metrics.rightBearing(shown.back()));
        nWidest = std::max(nWidest, nWidth);
    }
    return nWidest;
}

// Checks every visible label of top: its text fits, and its font resolves to a window family.
inline void ExpectLabelsFit(QWidget* top, const std::string& strWhere)
{
    // Amounts are drawn in the figures' families.
    const QStringList families = GUIUtil::windowFontFamilies() + GUIUtil::amountFontFamilies();
    for (QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(top) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const std::string strLabel = strWhere + ": label " + label->objectName().toStdString() + " \"" +
                                     label->text().left(60).toStdString() + "\"";
        const QString family = QFontInfo(label->font()).family();
        EXPECT_TRUE(families.contains(family)) << strLabel << " is drawn in " << family.toStdString();
        // A wrapping label breaks its lines to its width.
        if (label->wordWrap()) continue;
        // A framed label without its own indent keeps half an "x" clear on its aligned side.
        int nIndent = label->indent();
        if (nIndent < 0) nIndent = label->frameWidth() > 0 ? QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const int nRoom = label->contentsRect().width() - 2 * label->margin() - nIndent;
        EXPECT_LE(TextWidthNeeded(label), nRoom) << strLabel << " is cut (" << label->width() << " wide)";
    }
}

} // namespace guitest

#endif // SOLVENAR_TESTS_QT_LABELFIT_H
