/*
 * Cleans and then checks address text: validate first strips the removed characters in place, then
 * tests what is left against the Base58 alphabet.
 */
#include "qt/talvernaddressvalidator.h"

namespace {

bool IsRemovedCharacter(QChar ch)
{
    return ch == QChar(0x200B) || ch == QChar(0xFEFF) || ch.isSpace();
}

// Base58 leaves out "0", "O", "I" and "l".
bool IsBase58Character(QChar ch)
{
    char16_t c = ch.unicode();
    return (c >= u'1' && c <= u'9') || (c >= u'A' && c <= u'H') || (c >= u'J' && c <= u'N') ||
           (c >= u'P' && c <= u'Z') || (c >= u'a' && c <= u'k') || (c >= u'm' && c <= u'z');
}

} // namespace

TalvernAddressValidator::TalvernAddressValidator(QObject* parent) : QValidator(parent) {}

QValidator::State TalvernAddressValidator::validate(QString& input, int&) const
{
    for (qsizetype idx = 0; idx < input.size();) {
        // After a removal the next character has moved to idx, so idx stays; otherwise the second
        // of two adjacent spaces would be skipped.
        if (IsRemovedCharacter(input.at(idx)))
            input.remove(idx, 1);
        else
            ++idx;
    }
    if (input.isEmpty()) return QValidator::Intermediate;
    for (QChar ch : input) {
        if (!IsBase58Character(ch)) return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}
