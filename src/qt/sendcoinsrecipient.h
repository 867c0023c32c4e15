#ifndef SOLVENAR_QT_SENDCOINSRECIPIENT_H
#define SOLVENAR_QT_SENDCOINSRECIPIENT_H

#include <QString>

// One recipient of a payment in the user interface.
struct SendCoinsRecipient
{
    QString address;
    QString label;
    // Base units.
    qint64 amount = 0;
};

#endif // SOLVENAR_QT_SENDCOINSRECIPIENT_H
