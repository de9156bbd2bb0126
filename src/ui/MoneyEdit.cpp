#include "ui/MoneyEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <cstdlib>

namespace kv::ui {

QString MoneyText(Money m)
{
    const std::int64_t k = m.kopecks();
    const QString sign = k < 0 ? QStringLiteral("-") : QString();
    const std::uint64_t a = k < 0 ? std::uint64_t(0) - std::uint64_t(k) : std::uint64_t(k);
    QString text = sign + QString::number(a / 100);
    if (a % 100)
        text += u',' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
    return text;
}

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
    setText(MoneyText(m));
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
