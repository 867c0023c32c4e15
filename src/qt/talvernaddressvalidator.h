#ifndef SOLVENAR_QT_TALVERNADDRESSVALIDATOR_H
#define SOLVENAR_QT_TALVERNADDRESSVALIDATOR_H

#include <QValidator>

// Input validator of address fields. It silently removes white space and the invisible
// characters U+200B and U+FEFF from what is typed or pasted, and refuses any character outside
// the Base58 alphabet. Neither the length nor the check bytes are examined here.
class TalvernAddressValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TalvernAddressValidator(QObject* parent);

    // Intermediate for an empty text (after the removals), acceptable when every character is of
    // the Base58 alphabet, invalid otherwise. May change the text, never the position.
    State validate(QString& input, int& pos) const override;
};

#endif // SOLVENAR_QT_TALVERNADDRESSVALIDATOR_H
