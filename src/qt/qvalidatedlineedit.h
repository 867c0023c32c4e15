#ifndef SOLVENAR_QT_QVALIDATEDLINEEDIT_H
#define SOLVENAR_QT_QVALIDATEDLINEEDIT_H

#include <QLineEdit>

// A line edit that a form can flag as invalid (red background). It turns valid again on every
// change of its text, by the user or by the program, and when it gains the focus.
class QValidatedLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QValidatedLineEdit(QWidget* parent = nullptr);

public Q_SLOTS:
    // Shows the field valid, then empties it.
    void clear();
    // Nothing when the state is unchanged; else an empty style sheet (valid) or
    // "background:#FF8080" (invalid).
    void setValid(bool valid);

protected:
    void focusInEvent(QFocusEvent* evt) override;

private Q_SLOTS:
    void markValid();

private:
    bool valid = true;
};

#endif // SOLVENAR_QT_QVALIDATEDLINEEDIT_H
