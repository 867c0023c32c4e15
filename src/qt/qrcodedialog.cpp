/*
 * Composes a payment URI from the address and the dialog's fields, encodes it with libqrencode and
 * shows the result. Each edit slot calls renderCode, which gets the URI from composeUri and
 * redraws; a failure in either goes through dropCode, so that codeImage, the picture and the Save
 * As button never keep an outdated code. Saving scales the stored codeImage anew instead of using
 * the picture on screen.
 */
#include "qt/qrcodedialog.h"

#include "ui_qrcodedialog.h"

#include "qt/optionsmodel.h"
#include "qt/savefiledialog.h"
#include "qt/talvernunits.h"

#include <QMessageBox>
#include <QPixmap>
#include <QUrl>

#include <qrencode.h>

QRCodeDialog::QRCodeDialog(const QString& addressIn, const QString& label, bool enableReq, QWidget* parent)
    : QDialog(parent), ui(new Ui::QRCodeDialog), address(addressIn)
{
    ui->setupUi(this);
    setWindowTitle(address);

    ui->chkReqPayment->setVisible(enableReq);
    ui->lblAmount->setVisible(enableReq);
    ui->lnReqAmount->setVisible(enableReq);

    ui->lnLabel->setText(label);
    ui->btnSaveAs->setEnabled(false);

    // Draws the first code whether or not setting the label fired its edit slot, and settles the
    // state of the Save As button.
    renderCode();
}

QRCodeDialog::~QRCodeDialog()
{
    delete ui;
}

void QRCodeDialog::setModel(OptionsModel* modelIn)
{
    model = modelIn;
    if (model) connect(model, &OptionsModel::displayUnitChanged, this, &QRCodeDialog::updateDisplayUnit);
    // The signal reports later changes only, so the current unit is taken over here; with a null
    // model this does nothing.
    updateDisplayUnit();
}

void QRCodeDialog::dropCode(const QString& reason)
{
    ui->btnSaveAs->setEnabled(false);
    codeImage = QImage();
    ui->lblQRCode->setPixmap(QPixmap());
    ui->lblQRCode->setText(reason);
}

// Besides building the text it clears the shown URI and switches Save As on or off, so renderCode
// must call it before drawing.
QString QRCodeDialog::composeUri()
{
    QString ret = QString("solvenar:%1").arg(address);
    int paramCount = 0;
    ui->outUri->clear();

    if (ui->chkReqPayment->isChecked()) {
        if (!ui->lnReqAmount->validate()) {
            dropCode(tr("The entered amount is invalid, please check."));
            return QString();
        }
        // Always whole coins in the URI, whatever unit the field shows.
        ret += QString("?amount=%1").arg(TalvernUnits::format(TalvernUnits::KOLT, ui->lnReqAmount->value()));
        paramCount++;
    }

    if (!ui->lnLabel->text().isEmpty()) {
        // Escaping keeps the typed text from breaking the query: "a&b" becomes "a%26b" and does
        // not start a new parameter.
        const QString lbl = QString::fromLatin1(QUrl::toPercentEncoding(ui->lnLabel->text()));
        // The label is filled in last, so the percent signs of its escapes are not taken for place
        // markers. The first parameter gets "?", later ones "&".
        ret += QString("%1label=%2").arg(paramCount == 0 ? "?" : "&").arg(lbl);
        paramCount++;
    }

    if (!ui->lnMessage->text().isEmpty()) {
        const QString msg = QString::fromLatin1(QUrl::toPercentEncoding(ui->lnMessage->text()));
        ret += QString("%1message=%2").arg(paramCount == 0 ? "?" : "&").arg(msg);
        paramCount++;
    }

    // Counts characters after escaping: an "é" in the label costs six ("%C3%A9"). Exactly 255
    // still passes.
    if (ret.length() > QR_URI_MAX_LENGTH) {
        dropCode(tr("Resulting URI too long, try to reduce the text for label / message."));
        return QString();
    }

    ui->btnSaveAs->setEnabled(true);
    return ret;
}

void QRCodeDialog::renderCode()
{
    const QString uri = composeUri();
    if (uri.isEmpty()) return;

    ui->lblQRCode->setText(QString());
    const QByteArray utf8 = uri.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits; the final 1 keeps upper and
    // lower case apart, which the address needs.
    QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        // Nothing to show, and nothing that Save As could write: the previous code is not this URI.
        dropCode(tr("Error encoding URI into QR Code."));
        return;
    }
    const int w = code->width;
    // A margin on both sides: the smallest code, 21 modules wide, gives an image of 29 by 29
    // pixels.
    codeImage = QImage(w + 2 * QR_QUIET_ZONE, w + 2 * QR_QUIET_ZONE, QImage::Format_RGB32);
    codeImage.fill(0xffffff);
    const unsigned char* p = code->data;
    for (int y = 0; y < w; y++) {
        for (int x = 0; x < w; x++) {
            // The data is one byte per module, row by row; only its lowest bit says dark or light.
            codeImage.setPixel(x + QR_QUIET_ZONE, y + QR_QUIET_ZONE, ((*p & 1) ? 0x000000 : 0xffffff));
            p++;
        }
    }
    // The caller owns the QRcode; its modules have been copied into codeImage by now.
    QRcode_free(code);

    // Fast transformation does not smooth, so the module edges stay hard.
    ui->lblQRCode->setPixmap(QPixmap::fromImage(codeImage).scaled(QR_IMAGE_SHOW_SIZE, QR_IMAGE_SHOW_SIZE,
                                                                   Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui->outUri->setPlainText(uri);
}

void QRCodeDialog::on_lnReqAmount_textChanged()
{
    renderCode();
}

void QRCodeDialog::on_lnLabel_textChanged()
{
    renderCode();
}

void QRCodeDialog::on_lnMessage_textChanged()
{
    renderCode();
}

void QRCodeDialog::on_chkReqPayment_toggled(bool fChecked)
{
    // composeUri does not check the amount while the box is off, so an invalid mark left on it is
    // cleared here.
    if (!fChecked) ui->lnReqAmount->setValid(true);
    renderCode();
}

void QRCodeDialog::on_btnSaveAs_clicked()
{
    const QString fn = GUIUtil::getSaveFileName(this, tr("Save QR Code"), QString(), tr("PNG Images (*.png)"));
    // The name is empty when the user cancels.
    if (fn.isEmpty() || codeImage.isNull()) return;
    const QImage scaled = codeImage.scaled(QR_IMAGE_SAVE_SIZE, QR_IMAGE_SAVE_SIZE, Qt::IgnoreAspectRatio,
                                           Qt::FastTransformation);
    // The format follows from the suffix of the file name; a name without a known one fails and
    // brings up the message.
    if (!scaled.save(fn))
        QMessageBox::critical(this, tr("Save QR Code"), tr("The QR code could not be saved to %1.").arg(fn));
}

void QRCodeDialog::updateDisplayUnit()
{
    if (model) ui->lnReqAmount->setDisplayUnit(model->getDisplayUnit());
}
