#ifndef SOLVENAR_QT_QRCODEDIALOG_H
#define SOLVENAR_QT_QRCODEDIALOG_H

#include <QDialog>
#include <QImage>

class OptionsModel;

namespace Ui {
class QRCodeDialog;
}

// Shows one address as a payment URI and as a QR code, optionally with a requested amount, label
// and message, and saves the code as a PNG. Every edit composes, encodes and draws anew.
class QRCodeDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int QR_URI_MAX_LENGTH = 255;  // longest URI, in characters, that is encoded
    static constexpr int QR_QUIET_ZONE = 4;        // white margin, in modules, around the code
    static constexpr int QR_IMAGE_SHOW_SIZE = 300; // shown width and height, pixels
    static constexpr int QR_IMAGE_SAVE_SIZE = 256; // saved width and height, pixels

    QRCodeDialog(const QString& address, const QString& label, bool enableReq, QWidget* parent = nullptr);
    ~QRCodeDialog() override;

    void setModel(OptionsModel* model);

    // The last code drawn: one pixel per module plus the quiet zone; null when there is none.
    const QImage& image() const { return codeImage; }

private Q_SLOTS:
    void on_lnReqAmount_textChanged();
    void on_lnLabel_textChanged();
    void on_lnMessage_textChanged();
    void on_chkReqPayment_toggled(bool fChecked);
    void on_btnSaveAs_clicked();
    void updateDisplayUnit();

private:
    // The URI, or empty after the reason is shown and Save As disabled.
    QString composeUri();
    void renderCode();
    // No code to show or save: the image is dropped and Save As disabled.
    void dropCode(const QString& reason);

    Ui::QRCodeDialog* ui;
    OptionsModel* model = nullptr;
    QString address;
    QImage codeImage;
};

#endif // SOLVENAR_QT_QRCODEDIALOG_H
