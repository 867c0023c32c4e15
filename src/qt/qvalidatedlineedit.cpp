/*
 * A line edit that can be marked invalid through its style sheet and drops the mark on focus, edit
 * or clear.
 */
#include "qt/qvalidatedlineedit.h"

#include "qt/guiconstants.h"

QValidatedLineEdit::QValidatedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &QValidatedLineEdit::markValid);
}

void QValidatedLineEdit::setValid(bool validIn)
{
    if (validIn == valid) return;
    setStyleSheet(validIn ? QString() : QString::fromLatin1(STYLE_INVALID));
    valid = validIn;
}

void QValidatedLineEdit::focusInEvent(QFocusEvent* evt)
{
    setValid(true);
    QLineEdit::focusInEvent(evt);
}

void QValidatedLineEdit::markValid()
{
    setValid(true);
}

void QValidatedLineEdit::clear()
{
    // Clearing an already empty field emits no textChanged, so markValid would not run.
    setValid(true);
    QLineEdit::clear();
}
