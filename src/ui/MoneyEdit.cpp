#include "ui/MoneyEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <cstdlib>

namespace kv::ui {

TMoneyEdit::TMoneyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}([,.][0-9]{0,2})?")),
                                                 this));
    setValue(Money());
}

Money TMoneyEdit::value() const
{
    Money m;
    return Money::parse(text(), &m) ? m : Money();
}

void TMoneyEdit::setValue(Money m)
{
    setText(MoneyToStr(m));
}

void TMoneyEdit::keyPressEvent(QKeyEvent* e)
{
    // The point of the numeric keypad writes the comma.
    if (e->text() == QStringLiteral(".")) {
        QKeyEvent comma(e->type(), Qt::Key_Comma, e->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&comma);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TMoneyEdit::focusOutEvent(QFocusEvent* e)
{
    // An empty field reads 0 and shows it.
    if (text().trimmed().isEmpty())
        setValue(Money());
    QLineEdit::focusOutEvent(e);
}

}  // namespace kv::ui
