// The QR code dialog: the payment URI it composes (parameters, percent-encoding, whole coins, the
// length limit), the refusals and what they leave on screen, the code's modules against the
// encoder's own output with the quiet zone, and the saved PNG.
#include "modaldialogdriver.h"
#include "guitestenv.h"
#include "savefilename.h"

#include "qt/optionsmodel.h"
#include "qt/qrcodedialog.h"
#include "qt/talvernamountfield.h"
#include "qt/talvernunits.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <qrencode.h>

namespace {

const QString ADDRESS = "mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt";
// Refusals are shown in the label that otherwise holds the code, so both texts are compared with
// lblQRCode and have to match the dialog's wording exactly.
const QString INVALID_AMOUNT = "The entered amount is invalid, please check.";
const QString TOO_LONG = "Resulting URI too long, try to reduce the text for label / message.";

// Finds the dialog's widgets by object name. The dialog owns them, so a Form must not outlive it,
// and findChild yields null for a name that was changed in the dialog.
struct Form
{
    explicit Form(QRCodeDialog& d)
        : code(d.findChild<QLabel*>("lblQRCode")), uri(d.findChild<QPlainTextEdit*>("outUri")),
          request(d.findChild<QCheckBox*>("chkReqPayment")), amount(d.findChild<TalvernAmountField*>("lnReqAmount")),
          label(d.findChild<QLineEdit*>("lnLabel")), message(d.findChild<QLineEdit*>("lnMessage")),
          saveAs(d.findChild<QPushButton*>("btnSaveAs"))
    {
    }
    QLabel* code;
    QPlainTextEdit* uri;
    QCheckBox* request;
    TalvernAmountField* amount;
    QLineEdit* label;
    QLineEdit* message;
    QPushButton* saveAs;
};

TEST(QRCodeDialogTest, TheUriTakesQuestionMarkFirstAndPercentEncodesUtf8)
{
    struct Case
    {
        QString label, message, suffix;
    };
    // A space becomes %20 and not a plus sign, and the separators &, = and ? are encoded inside a
    // value. The two UTF-8 bytes of the accented letter give two escapes, %C3%A9.
    const Case cases[] = {
        {"", "", ""},
        {"shop", "", "?label=shop"},
        {"", "Order 7", "?message=Order%207"},
        {"My shop", "Order 7", "?label=My%20shop&message=Order%207"},
        {"a b&c", "", "?label=a%20b%26c"},
        {"Az09-._~", "", "?label=Az09-._~"},
        {QString::fromUtf8("caf\xc3\xa9"), "", "?label=caf%C3%A9"},
        {"", "x=1?y", "?message=x%3D1%3Fy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + "|" + c.message.toStdString());
        QRCodeDialog dialog(ADDRESS, c.label, false);
        Form form(dialog);
        // Setting an empty message changes nothing and so emits no textChanged: in those rows the
        // URI checked is the one composed by the constructor, in the others the one composed after
        // typing.
        form.message->setText(c.message);
        EXPECT_EQ(form.uri->toPlainText(), "solvenar:" + ADDRESS + c.suffix);
        EXPECT_TRUE(form.saveAs->isEnabled());
        EXPECT_FALSE(dialog.image().isNull());
    }
    QRCodeDialog dialog(ADDRESS, "", false);
    EXPECT_EQ(dialog.windowTitle(), ADDRESS);
    EXPECT_EQ(dialog.size(), QSize(340, 530));
    // Children of a window that was never shown report isVisible() as false, so without show() the
    // two checks below would pass for hidden and unhidden widgets alike.
    dialog.show();
    EXPECT_FALSE(Form(dialog).request->isVisible());
    EXPECT_FALSE(Form(dialog).amount->isVisible());
}

TEST(QRCodeDialogTest, ThePaymentRequestCarriesAValidAmountInWholeCoins)
{
    OptionsModel options;
    // The unit must be in place before the amounts are typed: the URI expected for "1500" further
    // down holds only if the field counts in thousandths.
    ASSERT_TRUE(options.setData(options.index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT));
    QRCodeDialog dialog(ADDRESS, "My shop", true);
    dialog.setModel(&options);
    dialog.show();
    Form form(dialog);
    ASSERT_TRUE(form.request->isVisible());
    EXPECT_FALSE(form.amount->isEnabled());

    // Ticked with no amount: refused at once, nothing to save.
    form.request->click();
    EXPECT_TRUE(form.amount->isEnabled());
    EXPECT_EQ(form.code->text(), INVALID_AMOUNT);
    EXPECT_TRUE(form.uri->toPlainText().isEmpty());
    EXPECT_FALSE(form.saveAs->isEnabled());
    EXPECT_TRUE(dialog.image().isNull());
    auto* box = form.amount->findChild<QDoubleSpinBox*>();
    EXPECT_FALSE(box->styleSheet().isEmpty());

    // 1500 thousandths are 1.5 coins.
    form.amount->setText("1500");
    // The amount comes before the label, in whole coins whatever the display unit, and keeps two
    // decimals: 1500 / 1000 is written 1.50.
    EXPECT_EQ(form.uri->toPlainText(), "solvenar:" + ADDRESS + "?amount=1.50&label=My%20shop");
    EXPECT_TRUE(form.code->text().isEmpty());
    EXPECT_TRUE(form.saveAs->isEnabled());

    // Zero is a readable number but still refused, just like the empty field. It stays in the
    // field, so the unticking below starts from a refused state.
    form.amount->setText("0");
    EXPECT_EQ(form.code->text(), INVALID_AMOUNT);
    // Unticking clears the red background and brings the code back without the amount.
    form.request->click();
    EXPECT_TRUE(box->styleSheet().isEmpty());
    EXPECT_EQ(form.uri->toPlainText(), "solvenar:" + ADDRESS + "?label=My%20shop");
    EXPECT_TRUE(form.saveAs->isEnabled());
    EXPECT_FALSE(dialog.image().isNull());
}

TEST(QRCodeDialogTest, AUriOf255CharactersIsEncodedAndOneMoreIsRefused)
{
    QRCodeDialog dialog(ADDRESS, "", false);
    Form form(dialog);
    // The scheme with its colon has 9 characters, the address 34 and "?label=" 7, so prefix is 50:
    // a label of 205 gives exactly 255, one of 206 gives 256.
    const int prefix = QString("solvenar:" + ADDRESS + "?label=").size();
    form.label->setText(QString(255 - prefix, 'x'));
    EXPECT_EQ(form.uri->toPlainText().size(), 255);
    EXPECT_TRUE(form.saveAs->isEnabled());

    form.label->setText(QString(256 - prefix, 'x'));
    EXPECT_EQ(form.code->text(), TOO_LONG);
    EXPECT_TRUE(form.uri->toPlainText().isEmpty());
    EXPECT_FALSE(form.saveAs->isEnabled());
    EXPECT_TRUE(dialog.image().isNull());

    // A non-ASCII character counts as its percent-encoded bytes: 2 bytes, 6 characters.
    form.label->setText(QString(255 - prefix - 6, 'x') + QChar(0xe9));
    // 50 + 199 + 6 = 255, which also shows that the dialog recovers from a refusal. The next label
    // has one x more and reaches 256.
    EXPECT_EQ(form.uri->toPlainText().size(), 255);
    form.label->setText(QString(255 - prefix - 5, 'x') + QChar(0xe9));
    EXPECT_EQ(form.code->text(), TOO_LONG);
}

TEST(QRCodeDialogTest, TheModulesAreTheEncodersWithAFourModuleWhiteMargin)
{
    QRCodeDialog dialog(ADDRESS, "My shop", false);
    const QString uri = Form(dialog).uri->toPlainText();
    // The arguments must equal the dialog's, as another correction level or mode gives other
    // modules. Version 0 lets the encoder take the smallest symbol that fits. The result belongs
    // to the caller and goes back through QRcode_free.
    QRcode* code = QRcode_encodeString(uri.toUtf8().constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    const int w = code->width;
    const QImage& image = dialog.image();
    ASSERT_EQ(image.size(), QSize(w + 8, w + 8));
    int nMismatch = 0, nBlack = 0;
    for (int y = 0; y < w + 8; y++) {
        for (int x = 0; x < w + 8; x++) {
            const bool fInside = x >= 4 && y >= 4 && x < w + 4 && y < w + 4;
            // The encoder's data is one byte per module, row by row, with black in the lowest bit;
            // the other bits carry other flags and must be masked off. Subtracting 4 removes the
            // margin: image pixel (4, 4) is module 0.
            const bool fBlack = fInside && (code->data[(y - 4) * w + (x - 4)] & 1);
            const QRgb expected = fBlack ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            // The alpha byte is forced on so that only the colour is compared. Mismatches are
            // counted, so a wrong image fails once and not for every pixel.
            nMismatch += (image.pixel(x, y) | 0xff000000) != expected;
            nBlack += fBlack;
        }
    }
    QRcode_free(code);
    EXPECT_EQ(nMismatch, 0);
    EXPECT_GT(nBlack, 0);

    // Shown at 300 x 300 without smoothing: only black and white pixels.
    const QImage shown = Form(dialog).code->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(300, 300));
    // At 41 modules, margin included, one module is about 7.3 pixels wide, so a step of 7 still
    // lands in every module. Smoothing would leave greys at the module edges.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 7) {
            const QRgb px = shown.pixel(x, y) & 0xffffff;
            ASSERT_TRUE(px == 0 || px == 0xffffff) << x << "," << y;
        }
}

TEST(QRCodeDialogTest, SaveWritesA256PixelPngAndReportsAFailedWrite)
{
    QRCodeDialog dialog(ADDRESS, "", false);
    {
        // The chosen name has no extension, yet the file is read back as code.png below, so saving
        // has to add it.
        ScopedSaveFileName answer(GuiTestDirectory() + "/code");
        Form(dialog).saveAs->click();
        EXPECT_EQ(answer.lastCaption(), "Save QR Code");
        EXPECT_EQ(answer.lastFilter(), "PNG Images (*.png)");
    }
    QImage saved(GuiTestDirectory() + "/code.png");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(256, 256));
    // The corner lies in the white margin, the finder pattern's corner module is black.
    const int nAt = int(4.5 * 256 / dialog.image().width());
    // nAt is the middle of the fifth module, the first one past the margin: for an image 37
    // modules wide, 4.5 * 256 / 37 gives pixel 31, and that module covers about 28 to 34.
    EXPECT_EQ(saved.pixel(0, 0) & 0xffffff, 0xffffffu);
    EXPECT_EQ(saved.pixel(nAt, nAt) & 0xffffff, 0u);

    // A folder that does not exist: the failure is reported.
    ScopedSaveFileName answer(GuiTestDirectory() + "/missing/code.png");
    ModalDialogDriver driver;
    // The expectation has to be set before the click, because a modal message box keeps click()
    // from returning until it is closed. No pending expectation afterwards means the box did
    // appear.
    driver.expectMessageBoxContaining("Save QR Code", "could not be saved");
    Form(dialog).saveAs->click();
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
