#ifndef SOLVENAR_QT_GUIUTIL_H
#define SOLVENAR_QT_GUIUTIL_H

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class QAbstractItemView;
class QDateTime;
class QLineEdit;
class QValidatedLineEdit;
class QScreen;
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
// The families of amounts (amount boxes, balances, the amount columns of lists), in the order
// they are tried: the monospaced "DejaVu Sans Mono", "Liberation Mono" and "Noto Sans Mono", then
// the family of fixedPitchFont(). The window's family draws the decimal point as a dot against
// the digit before it, so that "1.50000000" would read as "150000000"; in these the point stands
// in a cell of its own.
QStringList amountFontFamilies();
// The font of amounts: amountFontFamilies at the size of windowFont, no kerning.
QFont amountFont();
// The same with the weight, style and size of base (a bold balance label).
QFont amountFont(const QFont& base);
// A font whose characters all advance as far, for text laid out in columns of spaces: the first of
// the desktop's fixed-pitch family, "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono" and any
// other installed family (those declared fixed-pitch first) in which the printable ASCII
// characters and those of sample share one advance. A family is judged
// by its glyphs, not by what it declares: some monospaced faces do not call themselves fixed-pitch,
// and where no monospaced face is installed the desktop's fixed family is a proportional one.
QFont fixedPitchFont(const QString& sample = QString());
// The same, trying preferredFamily before the desktop's fixed-pitch family.
QFont fixedPitchFont(const QString& preferredFamily, const QString& sample);
// Whether every character of chars advances as far as a blank in font (spaces included).
bool sharesOneAdvance(const QFont& font, const QString& chars);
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

// Room that a window manager's frame takes around a window (borders, and the title bar above).
inline constexpr int WINDOW_FRAME_WIDTH = 16;
inline constexpr int WINDOW_FRAME_HEIGHT = 64;
// The size that a window wanting `wanted` gets on a screen whose free area (without panels) is
// available: at most that area less the frame's room, and never below minimum (the layout's own
// limit wins over the screen). An empty area leaves wanted as it is.
QSize sizeWithinScreen(const QSize& wanted, const QRect& available, const QSize& minimum = QSize());
// Where such a window's frame goes: centred in the available area, its top (the title bar) never
// above the area's top.
QPoint framePositionOnScreen(const QSize& size, const QRect& available);
// Sizes and places a top-level window, before it is first shown, within the available area of
// its screen (the primary one where it has none yet).
void placeOnScreen(QWidget* window);
// The splash picture scaled down (never up) to fit within half the available area of the screen.
QPixmap splashPictureForScreen(const QPixmap& picture, const QScreen* screen);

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
