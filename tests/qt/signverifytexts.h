/*
 * Holds the wording that a test compares with the dialog's status labels, so that a changed text
 * is corrected in one place.
 */
#ifndef SOLVENAR_TESTS_QT_SIGNVERIFYTEXTS_H
#define SOLVENAR_TESTS_QT_SIGNVERIFYTEXTS_H

// The status texts of the sign and verify message dialog, as the tests expect them.

#include <QString>

namespace signverifytexts {

inline const QString kInvalidAddress =
    QStringLiteral("The entered address is invalid. Please check the address and try again.");
inline const QString kNoKey =
    QStringLiteral("The entered address does not refer to a key. Please check the address and try again.");
inline const QString kNotDecoded =
    QStringLiteral("The signature could not be decoded. Please check the signature and try again.");
// Shown when no key can be recovered from the signature; kVerifyFailed means a key was recovered
// but belongs to another address.
inline const QString kNoMatch =
    QStringLiteral("The signature did not match the message digest. Please check the signature and try again.");
// The markup is part of the label's text and has to match too.
inline const QString kVerified = QStringLiteral("<nobr>Message verified.</nobr>");
inline const QString kVerifyFailed = QStringLiteral("<nobr>Message verification failed.</nobr>");
inline const QString kSigned = QStringLiteral("<nobr>Message signed.</nobr>");

} // namespace signverifytexts

#endif // SOLVENAR_TESTS_QT_SIGNVERIFYTEXTS_H
