// Whether a font draws the decimal point of an amount so that it cannot be missed: "1.50" drawn in
// it (black on white, antialiased, as the window draws text) shows four inked runs of columns, one
// per character, with blank columns between them, and the point is darker than a light grey.
#ifndef SOLVENAR_TESTS_QT_DECIMALPOINT_H
#define SOLVENAR_TESTS_QT_DECIMALPOINT_H

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace guitest {

// An empty text when the point stands apart, else what is wrong with it.
inline std::string DecimalPointFault(const QFont& font)
{
    const QString text = QStringLiteral("1.50");
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(10, 10 + metrics.ascent(), text);
    }
    // The darkest pixel of each column, then the runs of inked columns.
    struct Run
    {
        int nFirst;
        int nLast;
        int nDarkest;
    };
    std::vector<Run> runs;
    for (int x = 0; x < image.width(); x++) {
        int nDarkest = 255;
        for (int y = 0; y < image.height(); y++)
            nDarkest = std::min(nDarkest, qGray(image.pixel(x, y)));
        if (nDarkest > 235) continue;
        if (!runs.empty() && runs.back().nLast == x - 1) {
            runs.back().nLast = x;
            runs.back().nDarkest = std::min(runs.back().nDarkest, nDarkest);
        } else {
            runs.push_back({x, x, nDarkest});
        }
    }
    if (runs.size() != 4)
        return std::to_string(runs.size()) + " separate marks for the 4 characters of \"1.50\"";
    if (runs[1].nDarkest > 160) return "the point is a light grey mark (" + std::to_string(runs[1].nDarkest) + ")";
    return std::string();
}

} // namespace guitest

#endif // SOLVENAR_TESTS_QT_DECIMALPOINT_H
