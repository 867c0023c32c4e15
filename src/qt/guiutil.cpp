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
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QThread>
#include <QUrl>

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
