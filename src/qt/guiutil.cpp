#include "qt/guiutil.h"

#include "qt/qvalidatedlineedit.h"
#include "qt/talvernaddressvalidator.h"
#include "util/datadir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace GUIUtil {

QStringList windowFontFamilies()
{
    QStringList families{QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")};
    // Then the desktop's own; asked before any application font is set, so that it is the system's.
    static const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!systemFamily.isEmpty() && !families.contains(systemFamily)) families << systemFamily;
    return families;
}

QFont windowFont()
{
    QFont font = addressFont();
    font.setPointSize(10);
    return font;
}

QFont addressFont()
{
    // A single family would let fontconfig put any face it likes in its place (a calligraphic
    // italic on a plain Debian desktop); the list is searched in order among the installed ones.
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setFamilies(windowFontFamilies());
    return font;
}

bool sharesOneAdvance(const QFont& font, const QString& chars)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char(' '));
    if (advance <= 0) return false;
    for (const QChar ch : chars) {
        if (ch == QLatin1Char('\n') || ch.isLowSurrogate() || ch.isHighSurrogate()) continue;
        if (!qFuzzyCompare(metrics.horizontalAdvance(ch), advance)) return false;
    }
    return true;
}

QFont fixedPitchFont(const QString& preferredFamily, const QString& sample)
{
    QString chars;
    for (char16_t c = 0x20; c < 0x7f; ++c) chars += QChar(c);
    chars += sample;
    const QFont systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QStringList families;
    if (!preferredFamily.isEmpty()) families << preferredFamily;
    families << systemFixed.family() << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
             << QStringLiteral("Noto Sans Mono");
    // Then any installed family, those that declare a fixed pitch first: a desktop without the
    // named ones may still have a monospaced face under another name.
    const QStringList installed = QFontDatabase::families();
    for (const bool fDeclared : {true, false})
        for (const QString& family : installed)
            if (QFontDatabase::isFixedPitch(family) == fDeclared && !families.contains(family)) families << family;
    for (const QString& family : families) {
        QFont font(systemFixed);
        font.setFamilies({family});
        font.setStyleHint(QFont::Monospace);
        // Kerning would move a character by its neighbour, and a column with it.
        font.setKerning(false);
        // Only a family that is installed: another would be drawn in whatever face replaces it.
        if (!installed.contains(QFontInfo(font).family())) continue;
        if (sharesOneAdvance(font, chars)) return font;
    }
    return systemFixed;
}

QFont fixedPitchFont(const QString& sample)
{
    return fixedPitchFont(QString(), sample);
}

QStringList amountFontFamilies()
{
    QStringList families{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                         QStringLiteral("Noto Sans Mono")};
    // Then the first installed family whose characters are all as wide (where none of the named
    // ones is installed); asked once.
    static const QString monospacedFamily = QFontInfo(fixedPitchFont()).family();
    if (!monospacedFamily.isEmpty() && !families.contains(monospacedFamily)) families << monospacedFamily;
    return families;
}

QFont amountFont(const QFont& base)
{
    QFont font(base);
    font.setFamilies(amountFontFamilies());
    font.setStyleHint(QFont::Monospace);
    font.setKerning(false);
    return font;
}

QFont amountFont()
{
    return amountFont(windowFont());
}

namespace {
// The longest address: a script address of the test network.
constexpr int MAX_ADDRESS_CHARS = 35;
} // namespace

void setupAddressWidget(QLineEdit* widget, QWidget* parent)
{
    widget->setMaxLength(MAX_ADDRESS_CHARS);
    widget->setValidator(new TalvernAddressValidator(parent));
    widget->setFont(addressFont());
}

bool setAddressText(QValidatedLineEdit* widget, const QString& text)
{
    // Trimming only looks at the ends: a long text costs no more than its white space there. The
    // white space goes before the field's length applies, which would cut the address instead.
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.size() > MAX_ADDRESS_CHARS) {
        widget->clear();
        widget->setValid(false);
        return false;
    }
    widget->setText(trimmed.toString());
    return true;
}

void copyEntryData(QAbstractItemView* view, int column, int role)
{
    if (!view || !view->selectionModel()) return;
    QModelIndexList selection = view->selectionModel()->selectedRows(column);
    if (!selection.isEmpty())
        QApplication::clipboard()->setText(selection.at(0).data(role).toString(), QClipboard::Clipboard);
}

QString htmlEscape(const QString& str, bool fMultiLine)
{
    QString escaped = str.toHtmlEscaped();
    if (fMultiLine) escaped.replace(QStringLiteral("\n"), QStringLiteral("<br>\n"));
    return escaped;
}

QString htmlEscape(const std::string& str, bool fMultiLine)
{
    return htmlEscape(QString::fromStdString(str), fMultiLine);
}

QString dateTimeStr(const QDateTime& date)
{
    return QLocale::system().toString(date.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
           date.toString(QStringLiteral("hh:mm"));
}

QString dateTimeStr(int64_t nTime)
{
    return dateTimeStr(QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(nTime)));
}

QSize sizeWithinScreen(const QSize& wanted, const QRect& available, const QSize& minimum)
{
    if (available.isEmpty()) return wanted;
    QSize size = wanted.boundedTo(QSize(available.width() - WINDOW_FRAME_WIDTH, available.height() - WINDOW_FRAME_HEIGHT));
    if (minimum.isValid()) size = size.expandedTo(minimum);
    return size;
}

QPoint framePositionOnScreen(const QSize& size, const QRect& available)
{
    const int nFrameWidth = size.width() + WINDOW_FRAME_WIDTH;
    const int nFrameHeight = size.height() + WINDOW_FRAME_HEIGHT;
    return QPoint(available.x() + std::max(0, (available.width() - nFrameWidth) / 2),
                  available.y() + std::max(0, (available.height() - nFrameHeight) / 2));
}

void placeOnScreen(QWidget* window)
{
    if (!window) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    window->resize(sizeWithinScreen(window->size(), available, window->minimumSizeHint()));
    window->move(framePositionOnScreen(window->size(), available));
}

QPixmap splashPictureForScreen(const QPixmap& picture, const QScreen* screen)
{
    if (!screen || picture.isNull()) return picture;
    const QSize room = screen->availableGeometry().size() / 2;
    const QSize logical = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    if (room.isEmpty() || (logical.width() <= room.width() && logical.height() <= room.height())) return picture;
    QPixmap scaled = picture.scaled(room * picture.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(picture.devicePixelRatio());
    return scaled;
}

void openDebugLogfile()
{
    // An unusable data directory gives the empty path; a bare "debug.log" would be looked for
    // in the working directory.
    const boost::filesystem::path& pathData = GetDataDirectory();
    if (pathData.empty()) return;
    boost::filesystem::path pathDebug = pathData / "debug.log";
    QString strPath = QString::fromStdString(pathDebug.string());
    if (QFileInfo(strPath).exists()) QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}

bool isPointOnWindow(QWidget* window, const QPoint& point)
{
    QWidget* atPoint = QApplication::widgetAt(window->mapToGlobal(point));
    if (!atPoint) return false;
    return atPoint->window() == window;
}

bool isWindowCovered(QWidget* window)
{
    int w = window->width();
    int h = window->height();
    const QPoint points[] = {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                             QPoint(w / 2, h / 2)};
    for (const QPoint& point : points) {
        if (!isPointOnWindow(window, point)) return true;
    }
    return false;
}

Qt::ConnectionType guiThreadConnectionType()
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return Qt::BlockingQueuedConnection;
    return Qt::DirectConnection;
}

} // namespace GUIUtil
