#ifndef SOLVENAR_QT_PAYMENTURI_H
#define SOLVENAR_QT_PAYMENTURI_H

#include "qt/sendcoinsrecipient.h"

#include <QString>

class QUrl;

namespace GUIUtil {

// Parses "solvenar:<address>[?<key>=<value>[&...]]" into a recipient: the address must be valid on
// the network the program runs on; "label" gives the label and "amount" the amount in whole coins
// (KOLT; an empty value leaves 0, an unreadable one refuses the URI). A key with the prefix "req-"
// must be one of these two, or the URI is refused; other keys are ignored. The amount is only a
// pre-fill: a negative or oversized one comes through as it is, for the send page's range check.
// *out (may be null) is written only when the result is true.
bool parsePaymentURI(const QUrl& uri, SendCoinsRecipient* out);
// The text form: the scheme must be exactly "solvenar" (case-sensitive); a leading "solvenar://"
// counts as "solvenar:", so that the address keeps its letter case.
bool parsePaymentURI(QString uri, SendCoinsRecipient* out);

} // namespace GUIUtil

#endif // SOLVENAR_QT_PAYMENTURI_H
