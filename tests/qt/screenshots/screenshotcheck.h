// Pictures of the window and its dialogs on a real display, and the structural checks made on
// them: nothing cut off, icons drawn, the colours the pages are meant to show at the places they
// show them, the texts read back. Never a comparison with a stored picture.
#ifndef SOLVENAR_TESTS_QT_SCREENSHOTS_SCREENSHOTCHECK_H
#define SOLVENAR_TESTS_QT_SCREENSHOTS_SCREENSHOTCHECK_H

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace screenshot {

// The language the pictures are taken in (the program's argument --screenshot-language=de, fr ...;
// CTest runs the pictures once in each shipped language), empty for English.
inline QString Language()
{
    const QString prefix = QStringLiteral("--screenshot-language=");
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(prefix)) return argument.mid(prefix.size());
    return QString();
}

// A text as the installed translators give it in the picture's language.
inline QString Translated(const char* pszContext, const char* pszText)
{
    return QCoreApplication::translate(pszContext, pszText);
}

// Where the pictures go (screenshots/ in the build folder, screenshots/<language>/ for a language
// other than English), made when missing.
inline QString OutputDirectory()
{
    const QString strDir = QStringLiteral(SOLVENAR_SCREENSHOT_DIR) + (Language().isEmpty() ? QString() : "/" + Language());
    QDir().mkpath(strDir);
    return strDir;
}

// Shows the widget as a window, waits until the display has drawn it and returns its picture,
// written as <name>.png into the output directory.
inline QImage Shoot(QWidget* widget, const QString& strName)
{
    // Shown for the picture only, never waited on.
    widget->setWindowModality(Qt::NonModal);
    widget->show();
    widget->raise();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget)) << strName.toStdString();
    for (int i = 0; i < 5; i++)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QImage image = widget->grab().toImage();
    const QString strDir = OutputDirectory();
    if (!strDir.isEmpty()) {
        EXPECT_TRUE(image.save(strDir + "/" + strName + ".png")) << strName.toStdString();
    }
    return image;
}

// The rectangle of a descendant in the coordinates of top.
inline QRect RectIn(const QWidget* top, const QWidget* widget)
{
    return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
}

inline bool InsideScrolledContent(const QWidget* top, const QWidget* widget)
{
    for (const QWidget* p = widget->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// Nothing is cut off: the window is at least as large as its layout needs, every visible widget
// lies inside it, and no label or button is narrower than its text.
inline void ExpectNotClipped(QWidget* top, const std::string& strName)
{
    const QSize minimum = top->minimumSizeHint();
    EXPECT_GE(top->width(), minimum.width()) << strName;
    EXPECT_GE(top->height(), minimum.height()) << strName;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(top) || child->isWindow() || InsideScrolledContent(top, child)) continue;
        const QRect rect = RectIn(top, child);
        EXPECT_TRUE(top->rect().contains(rect))
            << strName << ": " << child->metaObject()->className() << " " << child->objectName().toStdString()
            << " lies outside the window";
        const bool fText = (qobject_cast<QLabel*>(child) && !static_cast<QLabel*>(child)->wordWrap() &&
                            !static_cast<QLabel*>(child)->text().isEmpty() &&
                            static_cast<QLabel*>(child)->pixmap().isNull()) ||
                           (qobject_cast<QAbstractButton*>(child) &&
                            !static_cast<QAbstractButton*>(child)->text().isEmpty());
        if (fText) {
            EXPECT_GE(child->width(), child->minimumSizeHint().width())
                << strName << ": " << child->metaObject()->className() << " " << child->objectName().toStdString()
                << " is cut off";
        }
    }
}

// How many different colours the rectangle of the picture holds.
inline int DistinctColours(const QImage& image, const QRect& rect)
{
    QSet<QRgb> setColours;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y++)
        for (int x = r.left(); x <= r.right(); x++)
            setColours.insert(image.pixel(x, y));
    return setColours.size();
}

// Whether some pixel of the rectangle has the colour, each channel within the tolerance.
inline bool HasColour(const QImage& image, const QRect& rect, const QColor& colour, int nTolerance = 24)
{
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y++) {
        for (int x = r.left(); x <= r.right(); x++) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= nTolerance && std::abs(c.green() - colour.green()) <= nTolerance &&
                std::abs(c.blue() - colour.blue()) <= nTolerance)
                return true;
        }
    }
    return false;
}

// The picture's rectangle of a descendant: the picture is of top, at the display's pixel ratio.
inline QRect PictureRect(const QImage& image, const QWidget* top, const QWidget* widget)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect r = RectIn(top, widget);
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

} // namespace screenshot

#endif // SOLVENAR_TESTS_QT_SCREENSHOTS_SCREENSHOTCHECK_H
