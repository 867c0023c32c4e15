/*
 * Exercises the GUIUtil helpers through live widgets, fonts, files and the clipboard, comparing
 * what they return or leave behind with fixed expectations. Where a helper would reach outside the
 * program, the test takes the other end: ScopedSaveFileName supplies the answer of the save
 * dialog, and UrlRecorder receives the file URLs meant for the desktop. Several tests lean on the
 * harness, which gives each one empty folders, a data directory setting of its own and UTC as the
 * time zone. The tooltip filter, the URL handler and the working directory belong to the whole
 * process, so the tests that change them put them back at their end.
 */
#include "qt/guiutil.h"
#include "qt/overviewpage.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/savefiledialog.h"
#include "qt/sendcoinsdialog.h"
#include "qt/talvernamountfield.h"
#include "qt/talvernaddressvalidator.h"
#include "qt/tooltiptorichtextfilter.h"

#include "decimalpoint.h"
#include "guitestenv.h"
#include "savefilename.h"

#include "util/args.h"
#include "util/datadir.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QUrl>

#include "qtprinters.h"

#include <gtest/gtest.h>

TEST(GUIUtilTest, HtmlEscape)
{
    EXPECT_EQ(GUIUtil::htmlEscape(QStringLiteral("plain text 123")), "plain text 123");
    // The double quote is escaped but the apostrophe comes through as it is.
    EXPECT_EQ(GUIUtil::htmlEscape(QStringLiteral("<b>\"A&B\"</b>'")),
              "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;'");
    EXPECT_EQ(GUIUtil::htmlEscape(QStringLiteral("a\nb\n"), false), "a\nb\n");
    // Multi-line mode puts the break before the newline and keeps the newline, so the source text
    // still has its lines.
    EXPECT_EQ(GUIUtil::htmlEscape(QStringLiteral("a\nb\n"), true), "a<br>\nb<br>\n");
    EXPECT_EQ(GUIUtil::htmlEscape(QStringLiteral("<\n>"), true), "&lt;<br>\n&gt;");
    // The byte-string form reads UTF-8.
    EXPECT_EQ(GUIUtil::htmlEscape(std::string("Caf\xc3\xa9 <x>\n"), true),
              QString::fromUtf8("Caf\xc3\xa9 &lt;x&gt;<br>\n"));
}

TEST(GUIUtilTest, LongToolTipsBecomeRichText)
{
    // The limit is inclusive: 80 characters stay plain and the 81st makes the filter step in.
    GUIUtil::ToolTipToRichTextFilter filter(80);
    qApp->installEventFilter(&filter);
    QWidget widget;

    const QString exactly80(80, QLatin1Char('x'));
    widget.setToolTip(exactly80);
    EXPECT_EQ(widget.toolTip(), exactly80);

    // The first part is 16 characters with its newline, and 16 + 65 = 81, one over the limit. It
    // carries each character that needs escaping, so a rewrite that only added the mark would
    // show.
    const QString long81 = QStringLiteral("x & \"q\" 5>3 a<b\n") + QString(65, QLatin1Char('y'));
    ASSERT_EQ(long81.size(), 81);
    // QWidget sends the tooltip change event from within setToolTip, so the filter has already
    // replaced the text when the next line reads it.
    widget.setToolTip(long81);
    EXPECT_EQ(widget.toolTip(),
              "<qt/>x &amp; &quot;q&quot; 5&gt;3 a&lt;b<br>\n" + QString(65, QLatin1Char('y')));

    // Already marked, or already rich text: left alone.
    const QString marked = "<qt/>" + QString(100, QLatin1Char('z')) + "\n";
    // At 106 characters this is over the limit, so length alone would have it rewritten. A second
    // pass would escape the mark and put a break before the last newline.
    widget.setToolTip(marked);
    EXPECT_EQ(widget.toolTip(), marked);
    const QString rich = "<b>bold</b> " + QString(100, QLatin1Char('z'));
    widget.setToolTip(rich);
    EXPECT_EQ(widget.toolTip(), rich);

    qApp->removeEventFilter(&filter);
    // With the filter off the same 81 characters stay plain, which shows that the rewrite came
    // from the filter and not from the widget.
    widget.setToolTip(long81);
    EXPECT_EQ(widget.toolTip(), long81);
}

TEST(GUIUtilTest, SaveFileNameTakesTheSuffixOfTheFilter)
{
    const QString csv = QStringLiteral("Comma separated file (*.csv)");
    struct Case
    {
        QString chosen;
        QString selectedFilter;
        QString result;
        // The suffix reported through the pointer argument. It comes from the selected filter, not
        // from the name: "report.txt" keeps its ending and still reports "csv".
        QString suffix;
    };
    const QString dir = GuiTestDirectory();
    // A suffix is added only where the file name has none. "report." gains just "csv" after its
    // dot, and the dot in "my.folder" does not count as a suffix of "report". A cancelled dialog
    // keeps its empty result instead of becoming ".csv".
    const Case cases[] = {
        {dir + "/report", csv, dir + "/report.csv", "csv"},
        {dir + "/report.", csv, dir + "/report.csv", "csv"},
        {dir + "/report.txt", csv, dir + "/report.txt", "csv"},
        {dir + "/my.folder/report", csv, dir + "/my.folder/report.csv", "csv"},
        {"", csv, "", "csv"},
        {dir + "/report", "All files (*)", dir + "/report", ""},
        // The whole filter text has to match.
        {dir + "/report", "Comma separated file (*.csv) trailing", dir + "/report", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString() + " / " + c.selectedFilter.toStdString());
        // Made anew for each case, so the single call expected below is the call of this case
        // alone.
        ScopedSaveFileName answer(c.chosen, c.selectedFilter);
        // Starts as neither "csv" nor empty, so a helper that left the suffix unwritten would fail
        // even where an empty one is expected.
        QString suffix = QStringLiteral("untouched");
        QString result = GUIUtil::getSaveFileName(nullptr, "Export", dir, csv, &suffix);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(answer.calls(), 1);
        EXPECT_EQ(answer.lastCaption(), "Export");
        EXPECT_EQ(answer.lastDirectory(), dir);
        EXPECT_EQ(answer.lastFilter(), csv);
    }
    // The braces matter: with parentheses the line would declare a function. This call also leaves
    // out the suffix pointer, which is optional.
    ScopedSaveFileName cancelled{QString()};
    EXPECT_TRUE(GUIUtil::getSaveFileName(nullptr, "Export", dir, csv).isEmpty());
}

TEST(GUIUtilTest, SaveFileNameStartsInTheDocumentsFolderOrTheHomeFolderWithoutADirectory)
{
    // Without a documents folder the dialog must not be given its path, or it proposes the name
    // "Documents"; the home folder comes instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    // A precondition of the first pass. It holds because HOME is a new folder for each test and
    // asking Qt for the location does not create it.
    ASSERT_FALSE(QFileInfo(documents).exists());
    // The order counts: the folder made in the second pass stays, so the pass without it has to
    // come first.
    for (const bool fDocuments : {false, true}) {
        SCOPED_TRACE(fDocuments);
        if (fDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        ScopedSaveFileName answer(GuiTestDirectory() + "/out");
        EXPECT_EQ(GUIUtil::getSaveFileName(nullptr, "Export", QString(), "Comma separated file (*.csv)"),
                  GuiTestDirectory() + "/out.csv");
        EXPECT_EQ(answer.lastDirectory(), fDocuments ? documents : QDir::homePath());
        EXPECT_EQ(GUIUtil::defaultSaveFolder(), answer.lastDirectory());
    }
}

TEST(GUIUtilTest, DateTimeText)
{
    // The date part follows the system locale, so the expected text is built from it too and not
    // written out.
    const QString epochDate = QLocale::system().toString(QDate(1970, 1, 1), QLocale::ShortFormat);
    EXPECT_EQ(GUIUtil::dateTimeStr(int64_t{0}), epochDate + " 00:00");
    // Seconds are cut off, not rounded: 13:05:59 reads 13:05.
    EXPECT_EQ(GUIUtil::dateTimeStr(QDateTime(QDate(2013, 5, 4), QTime(13, 5, 59))),
              QLocale::system().toString(QDate(2013, 5, 4), QLocale::ShortFormat) + " 13:05");
    // Six characters take in the space before the time, which shows that the hour is padded to two
    // digits.
    EXPECT_EQ(GUIUtil::dateTimeStr(QDateTime(QDate(2013, 5, 4), QTime(9, 7))).right(6), " 09:07");
    // Seconds read as the 32-bit unsigned time of blocks and transactions.
    EXPECT_EQ(GUIUtil::dateTimeStr(int64_t{1367672700}),
              GUIUtil::dateTimeStr(QDateTime(QDate(2013, 5, 4), QTime(13, 5))));
    // 0x100000000 is 2 to the power of 32, one past the largest 32-bit value, so it wraps to 0 and
    // reads as the epoch.
    EXPECT_EQ(GUIUtil::dateTimeStr(int64_t{0x100000000}), epochDate + " 00:00");
}

TEST(GUIUtilTest, CopyEntryDataTakesTheFirstSelectedRow)
{
    QClipboard* clipboard = QApplication::clipboard();
    // A known text, so that a call which must copy nothing can be told by finding it still there.
    clipboard->setText(QStringLiteral("before"));
    GUIUtil::copyEntryData(nullptr, 0);
    EXPECT_EQ(clipboard->text(), "before");

    QStandardItemModel model(3, 2);
    // Each cell names its row, and column 1 holds different texts under the edit and user roles,
    // so the copied text tells which row, column and role were read.
    for (int row = 0; row < 3; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("label%1").arg(row), Qt::EditRole);
        model.setData(model.index(row, 1), QStringLiteral("address%1").arg(row), Qt::EditRole);
        model.setData(model.index(row, 1), QStringLiteral("user%1").arg(row), Qt::UserRole);
    }
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view has a model but no selection yet, so the clipboard has to stay as it was.
    GUIUtil::copyEntryData(&view, 1);
    EXPECT_EQ(clipboard->text(), "before");

    view.selectRow(2);
    GUIUtil::copyEntryData(&view, 1);
    EXPECT_EQ(clipboard->text(), "address2");
    GUIUtil::copyEntryData(&view, 1, Qt::UserRole);
    EXPECT_EQ(clipboard->text(), "user2");
    GUIUtil::copyEntryData(&view, 0);
    EXPECT_EQ(clipboard->text(), "label2");
}

TEST(GUIUtilTest, AddressWidgetTakesAtMost35Characters)
{
    QWidget parent;
    // Declared after its parent, so it is destroyed first and the parent does not delete an object
    // on the stack.
    QLineEdit edit(&parent);
    GUIUtil::setupAddressWidget(&edit, &parent);
    EXPECT_EQ(edit.maxLength(), 35);
    EXPECT_EQ(edit.font().family(), GUIUtil::addressFont().family());
    // QFont::family gives the name that was asked for, so this holds on a machine without that
    // font too.
    EXPECT_EQ(GUIUtil::addressFont().family(), "Comic Sans MS");
    const TalvernAddressValidator* validator = qobject_cast<const TalvernAddressValidator*>(edit.validator());
    ASSERT_NE(validator, nullptr);
    // The second argument of setupAddressWidget becomes the validator's parent and so owns it.
    EXPECT_EQ(validator->parent(), &parent);

    parent.show();
    edit.setFocus();
    // One key more than the field takes; the last one is dropped and the first 35 stay.
    QTest::keyClicks(&edit, QString(36, QLatin1Char('D')));
    EXPECT_EQ(edit.text(), QString(35, QLatin1Char('D')));
}

// A pasted text is refused whole when it is longer than any address: cutting it to the field's
// length would show the start of something else as if it were what was pasted.
TEST(GUIUtilTest, APastedTextLongerThanAnAddressIsRefusedWhole)
{
    const QString addr = QStringLiteral("DBiZ1fyAVmmx4GHbqjTT3fZd4hGdKhCqHG");
    struct Case
    {
        QString text;
        bool fTaken;
        QString shown;
    };
    // Only the length is judged here: 35 times "n" is no address and is still taken, while 36 is
    // refused. The address has 34 characters, so with "junk" it comes to 38. In the last case the
    // leading spaces go, but 100034 characters remain.
    const Case cases[] = {
        {addr, true, addr},
        {"  " + addr + "\r\n", true, addr}, // white space around it is not counted
        {QString(35, QLatin1Char('n')), true, QString(35, QLatin1Char('n'))},
        {QString(36, QLatin1Char('n')), false, ""},
        {addr + QStringLiteral("junk"), false, ""},
        {addr + QString(100000, QLatin1Char('z')), false, ""},
        {QString(100000, QLatin1Char(' ')) + addr + QString(100000, QLatin1Char('x')), false, ""},
    };
    QWidget parent;
    QValidatedLineEdit edit(&parent);
    GUIUtil::setupAddressWidget(&edit, &parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        // Undoes the case before. The old text also shows that a refusal empties the field and
        // does not just leave it alone.
        edit.setText(QStringLiteral("before"));
        edit.setValid(true);
        EXPECT_EQ(GUIUtil::setAddressText(&edit, c.text), c.fTaken);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_EQ(edit.styleSheet().isEmpty(), c.fTaken) << "shown invalid when refused";
    }
}

namespace {

// Receives the URLs handed to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this by its name through the meta-object, so it must stay a slot that
    // takes a QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

TEST(GUIUtilTest, TheDecimalPointOfAnAmountStandsApartAtEverySize)
{
    // The window's own family puts the point against the digit before it ("1.50" read "150").
    for (int nPoints : {8, 9, 10, 11, 12, 14, 16, 20}) {
        for (const bool fBold : {false, true}) {
            QFont font = GUIUtil::amountFont();
            font.setPointSize(nPoints);
            font.setBold(fBold);
            // Size and weight are set before the font goes through amountFont again, so the font
            // judged below is the answer for this size and weight, not for the default ones.
            font = GUIUtil::amountFont(font);
            EXPECT_EQ(guitest::DecimalPointFault(font), "")
                << nPoints << " pt" << (fBold ? " bold" : "") << " in " << QFontInfo(font).family().toStdString();
        }
    }
    // The boxes and labels that show amounts take it.
    TalvernAmountField field;
    // The box is found by its type among the field's children, and the labels below by object
    // name; a lookup that finds nothing fails the test before the pointer is used.
    QDoubleSpinBox* box = field.findChild<QDoubleSpinBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(guitest::DecimalPointFault(box->font()), "") << QFontInfo(box->font()).family().toStdString();
    OverviewPage overview;
    SendCoinsDialog send;
    for (QLabel* label : {overview.findChild<QLabel*>("labelBalance"), overview.findChild<QLabel*>("labelUnconfirmed"),
                          overview.findChild<QLabel*>("labelImmature"), send.findChild<QLabel*>("labelBalance")}) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(guitest::DecimalPointFault(label->font()), "") << label->objectName().toStdString();
    }
    // Taking the amount font must not cost the balance its bold weight.
    EXPECT_TRUE(overview.findChild<QLabel*>("labelBalance")->font().bold());
}

TEST(GUIUtilTest, AFirstWindowFitsTheFreeAreaOfItsScreenWithItsTitleBarOnIt)
{
    const QSize frame(GUIUtil::WINDOW_FRAME_WIDTH, GUIUtil::WINDOW_FRAME_HEIGHT);
    // The expected sizes follow from a frame of 16 by 64. In the first case the height is 513 - 64
    // = 449, and the wanted 850 fits in 960 - 16. In the third, both sides are cut, to 800 - 16 =
    // 784 and 600 - 64 = 536.
    const struct {
        QRect available;
        QSize wanted;
        QSize minimum;
        QSize expected;
    } cases[] = {
        // A 1080-pixel screen at a scale factor of 2, a panel at the top.
        {QRect(0, 27, 960, 513), QSize(850, 550), QSize(594, 400), QSize(850, 449)},
        {QRect(0, 0, 1920, 1050), QSize(850, 550), QSize(594, 507), QSize(850, 550)},
        // Narrower than the window wants.
        {QRect(0, 0, 800, 600), QSize(850, 550), QSize(594, 507), QSize(784, 536)},
        // Smaller than the layout can go: the layout wins, the title bar still at the top.
        {QRect(100, 20, 500, 400), QSize(850, 550), QSize(594, 507), QSize(594, 507)},
        // No screen known.
        {QRect(), QSize(850, 550), QSize(594, 507), QSize(850, 550)},
    };
    for (const auto& c : cases) {
        const QSize size = GUIUtil::sizeWithinScreen(c.wanted, c.available, c.minimum);
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
        // Without a known screen there is no area to place the window in, so only the size is
        // checked.
        if (c.available.isEmpty()) continue;
        const QPoint position = GUIUtil::framePositionOnScreen(size, c.available);
        const QRect frameRect(position, size + frame);
        // The top and left edges must hold even for a window too large for the area, so that its
        // title bar can still be reached.
        EXPECT_GE(frameRect.top(), c.available.top());
        EXPECT_GE(frameRect.left(), c.available.left());
        // Full containment can be asked only when window and frame fit. The third case fits
        // exactly: 784 + 16 = 800 and 536 + 64 = 600.
        if (size.width() + frame.width() <= c.available.width() && size.height() + frame.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(frameRect)) << c.available.width() << "x" << c.available.height();
        }
    }

    // The splash picture is never larger than half the free area; a small one stays as it is.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize half = screen->availableGeometry().size() / 2;
    for (const QSize picture : {QSize(300, 200), QSize(480, 320), QSize(3000, 2000)}) {
        QPixmap pixmap(picture);
        pixmap.fill(Qt::blue);
        const QPixmap shown = GUIUtil::splashPictureForScreen(pixmap, screen);
        EXPECT_LE(shown.width(), half.width()) << picture.width();
        EXPECT_LE(shown.height(), half.height()) << picture.width();
        // Which of the pictures are small enough depends on the screen the test runs on, so this
        // is worked out here and not listed.
        if (picture.width() <= half.width() && picture.height() <= half.height()) {
            EXPECT_EQ(shown.size(), picture);
        }
    }
}

TEST(GUIUtilTest, DebugLogOpensOnlyWhenItExists)
{
    UrlRecorder recorder;
    // From here file URLs go to the recorder, so no program of the desktop is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    GUIUtil::openDebugLogfile();
    EXPECT_TRUE(recorder.urls.isEmpty());

    const QString path = GuiTestDataDirectory() + "/debug.log";
    QFile file(path);
    // An empty file is enough, since the helper is only expected to look whether the log exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    GUIUtil::openDebugLogfile();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.at(0), QUrl::fromLocalFile(path));
    // Done while the recorder still lives, because the handler refers to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(GUIUtilTest, DebugLogIsNeverLookedForInTheWorkingDirectory)
{
    // This folder is never made, so the data directory comes out empty. The setting does not reach
    // the next test, as the harness clears the arguments at each start.
    mapArgValues["-datadir"] = (GuiTestDirectory() + "/missing").toStdString();
    // The rest means something only with an empty data directory: joined to that, "debug.log"
    // would be a relative path and lead to the working directory.
    if (!GetDataDirectory().empty()) GTEST_SKIP() << "the data directory was cached by an earlier test";
    const QString oldWorkDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(GuiTestDirectory()));
    // A decoy: it lies in the working directory, where a relative path would find it.
    QFile file(GuiTestDirectory() + "/debug.log");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    GUIUtil::openDebugLogfile();
    EXPECT_TRUE(recorder.urls.isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The working directory belongs to the process, so later tests would otherwise run in this
    // test's folder.
    QDir::setCurrent(oldWorkDir);
}

TEST(GUIUtilTest, WindowCoveredByAnotherAtACornerOrTheCentre)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(GUIUtil::isWindowCovered(&window));
    EXPECT_TRUE(GUIUtil::isPointOnWindow(&window, QPoint(150, 100)));
    EXPECT_FALSE(GUIUtil::isPointOnWindow(&window, QPoint(-10, -10)));

    struct Cover
    {
        QRect geometry;
    };
    // The window spans 300 by 200 from (100, 100), so its centre is at (250, 200) and its bottom
    // right corner near (400, 300). Each cover is 20 by 20 and lies around one of these points
    // alone; the first spans 240 to 259 across and 190 to 209 down.
    const QRect covers[] = {
        QRect(240, 190, 20, 20), // the centre only
        QRect(390, 290, 20, 20), // the bottom right corner only
        QRect(90, 90, 20, 20),   // the top left corner only
    };
    for (const QRect& cover : covers) {
        SCOPED_TRACE(cover.x());
        QWidget other;
        other.setGeometry(cover);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        other.raise();
        EXPECT_TRUE(GUIUtil::isWindowCovered(&window));
        other.hide();
        // Hiding the cover must free the window again, which also gives the next cover an
        // uncovered window to start from.
        EXPECT_FALSE(GUIUtil::isWindowCovered(&window));
    }
}

TEST(GUIUtilTest, ConnectionTypeBlocksOnlyOffTheGuiThread)
{
    // The test body runs on the GUI thread, where a blocking queued connection would wait for
    // itself forever.
    EXPECT_EQ(GUIUtil::guiThreadConnectionType(), Qt::DirectConnection);
    // Starts as a value neither thread should give, so a lambda that did not run would fail the
    // last check.
    Qt::ConnectionType offThread = Qt::AutoConnection;
    QThread* thread = QThread::create([&offThread] { offThread = GUIUtil::guiThreadConnectionType(); });
    thread->start();
    // The lambda writes to a local variable through a reference, so the thread must have ended
    // before that is read and before the thread object is deleted.
    thread->wait();
    delete thread;
    EXPECT_EQ(offThread, Qt::BlockingQueuedConnection);
}

#include "guiutil_tests.moc"
