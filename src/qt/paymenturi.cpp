/*
 * Turns a payment link into a recipient: the text overload settles the form of the scheme and
 * passes a QUrl to the other, which checks the address and reads the query. The result is built in
 * a local object, so a failure leaves the caller's untouched, and a null out makes the call a mere
 * check.
 */
#include "qt/paymenturi.h"

#include "qt/talvernunits.h"
#include "script/base58.h"

#include <QUrl>
#include <QUrlQuery>

namespace GUIUtil {

namespace {

const QString URI_SCHEME = QStringLiteral("solvenar");

} // namespace

bool parsePaymentURI(const QUrl& uri, SendCoinsRecipient* out)
{
    if (uri.scheme() != URI_SCHEME) return false;

    SendCoinsRecipient rv;
    rv.address = uri.path(QUrl::FullyDecoded);
    if (!CBase58Address(rv.address.toStdString()).IsValid()) return false;

    const auto items = QUrlQuery(uri).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items) {
        QString key = item.first;
        bool fRequired = false;
        // The prefix marks an item that must be understood: req-amount is read as amount, req-foo
        // refuses the link, and a plain foo is skipped.
        if (key.startsWith(QLatin1String("req-"))) {
            key.remove(0, 4);
            fRequired = true;
        }

        if (key == QLatin1String("label")) {
            rv.label = item.second;
        } else if (key == QLatin1String("amount")) {
            if (!item.second.isEmpty() && !TalvernUnits::parse(TalvernUnits::KOLT, item.second, &rv.amount))
                return false;
        } else if (fRequired) {
            return false;
        }
    }

    if (out) *out = rv;
    return true;
}

bool parsePaymentURI(QString uri, SendCoinsRecipient* out)
{
    // Rewritten before parsing: as "solvenar://<address>" the address would be read as a host
    // name and lower-cased.
    const QString strDoubleSlash = URI_SCHEME + QStringLiteral("://");
    if (uri.startsWith(strDoubleSlash)) uri.replace(0, strDoubleSlash.size(), URI_SCHEME + QLatin1Char(':'));
    // The toolkit lower-cases the scheme it reads; the scheme must be exact.
    if (!uri.startsWith(URI_SCHEME + QLatin1Char(':'))) return false;
    return parsePaymentURI(QUrl(uri, QUrl::TolerantMode), out);
}

} // namespace GUIUtil
