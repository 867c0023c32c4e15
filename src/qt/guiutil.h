#ifndef SOLVENAR_QT_GUIUTIL_H
#define SOLVENAR_QT_GUIUTIL_H

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class QAbstractItemView;
class QDateTime;
class QLineEdit;
class QValidatedLineEdit;
class QPoint;
class QWidget;

// Small functions that the whole user interface shares. All of them run in the GUI thread, but
// guiThreadConnectionType, which exists to be called from other threads. The save dialog, the
// start-at-login entry and the payment-URI parser of this namespace have headers of their own.
namespace GUIUtil {

// The families of the window's text, in the order they are tried: "Comic Sans MS"; where it is
// not installed, the look-alike "Comic Neue" (which has a bold face); then Debian's sans serif
// "DejaVu Sans" and the desktop's general family.
QStringList windowFontFamilies();
// The window's font, for every page and dialog: windowFontFamilies, 10 points, default weight.
QFont windowFont();
// Font of addresses shown and typed: windowFontFamilies, default size and weight.
QFont addressFont();
// Limits the field to 35 characters, gives it an address validator owned by parent and the
// address font.
void setupAddressWidget(QLineEdit* widget, QWidget* parent);
// Puts a pasted or handed-in text into an address field set up as above. A text longer than any
// address, white space around it aside, is refused by its length alone, before any check of its
// characters: the field is cleared and marked invalid (rather than the text cut to the field's
// length), and the result is false.
bool setAddressText(QValidatedLineEdit* widget, const QString& text);

// Puts the text of the first selected row's cell in the column, under the role, on the
// clipboard. Nothing happens without a view, a selection model or a selection.
void copyEntryData(QAbstractItemView* view, int column, int role = Qt::EditRole);

// "<", ">", "&" and '"' as entities; with fMultiLine every line feed then becomes "<br>\n".
QString htmlEscape(const QString& str, bool fMultiLine = false);
// The same for a UTF-8 byte string.
QString htmlEscape(const std::string& str, bool fMultiLine = false);

// The local date in the system locale's short format, a blank, and the time as "hh:mm".
QString dateTimeStr(const QDateTime& datetime);
// The same for seconds since 1970 UTC, of which the low 32 bits are taken, unsigned (the width of
// the time fields of blocks and transactions).
QString dateTimeStr(int64_t nTime);

// Hands "debug.log" of the data directory to the desktop's default handler when it exists.
void openDebugLogfile();

// Whether the widget at the point (in the window's coordinates) belongs to the window.
bool isPointOnWindow(QWidget* window, const QPoint& point);
// True as soon as one of the corners or the centre of the window is not on it.
bool isWindowCovered(QWidget* window);

// Qt::BlockingQueuedConnection off the GUI thread, Qt::DirectConnection on it: a call into the
// GUI thread with it always waits for the answer. Any thread.
Qt::ConnectionType guiThreadConnectionType();

} // namespace GUIUtil

#endif // SOLVENAR_QT_GUIUTIL_H
