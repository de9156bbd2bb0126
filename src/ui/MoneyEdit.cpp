/*
 * Restricts typing with regular expression validators, then reads the text anew when a value is
 * asked for. The second reading is needed because setText bypasses the validator, so a field can
 * hold text that no key could have entered. In both editors read() tells an empty field (0) from
 * an unreadable one (nullopt), while value() gives 0 for either. UnreadableNumber looks through a
 * window's editors for the first nullopt and must therefore run before the values are stored.
 */
#include "ui/MoneyEdit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace kv::ui {

namespace {

const char* const kCaptionProperty = "kvNumberCaption";

QString captionOf(const QLineEdit* e)
{
    const QString caption = e->property(kCaptionProperty).toString();
    return caption.isEmpty() ? e->accessibleName() : caption;
}

}  // namespace

// ---- Money ----------------------------------------------------------------------

TMoneyEdit::TMoneyEdit(QWidget* parent, const QString& caption) : QLineEdit(parent)
{
    setProperty(kCaptionProperty, caption);
    setAlignment(Qt::AlignRight);
    setNegativeAllowed(false);
    setValue(Money());
}

void TMoneyEdit::setNegativeAllowed(bool on)
{
    const QString sign = on ? QStringLiteral("-?") : QString();
    // setValidator does not delete the validator it replaces, which would stay a child of the
    // editor. On the first call there is none, and deleting null does nothing.
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(sign + QStringLiteral("[0-9]{0,13}([,.][0-9]{0,2})?")), this));
}

std::optional<Money> TMoneyEdit::read() const
{
    if (text().trimmed().isEmpty())
        return Money();
    Money m;
    if (!Money::parse(text(), &m))
        return std::nullopt;
    return m;
}

Money TMoneyEdit::value() const
{
    return read().value_or(Money());
}

void TMoneyEdit::setValue(Money m)
{
    setText(MoneyToStr(m));
}

void TMoneyEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->text() == QStringLiteral(".")) {
        // The point of the numeric keypad writes the comma.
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

// ---- Numbers --------------------------------------------------------------------

TNumberEdit::TNumberEdit(int decimals, double minimum, double maximum, QWidget* parent, const QString& caption)
    : QLineEdit(parent), m_decimals(std::max(0, decimals)), m_minimum(minimum), m_maximum(maximum)
{
    setProperty(kCaptionProperty, caption);
    // As many digits as the bounds have, a sign only when they go below 0.
    const int digits = int(std::floor(std::log10(std::max({std::fabs(minimum), std::fabs(maximum), 1.0})))) + 1;
    // Bounds of -5 and 500 with two decimals give -?[0-9]{0,3}([,.][0-9]{0,2})?. The larger
    // magnitude sets the digits, and the 1.0 above keeps log10 from a zero argument when both
    // bounds are 0.
    QString rx = QStringLiteral("%1[0-9]{0,%2}").arg(minimum < 0 ? QStringLiteral("-?") : QString()).arg(digits);
    if (m_decimals > 0)
        rx += QStringLiteral("([,.][0-9]{0,%1})?").arg(m_decimals);
    setValidator(new QRegularExpressionValidator(QRegularExpression(rx), this));
}

std::optional<double> TNumberEdit::read() const
{
    QString t = text().trimmed();
    if (t.isEmpty())
        return 0.0;
    t.replace(u',', u'.');
    // Only what the editor takes: a sign, digits, one separator and no more
    // decimals than it has.
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$|^-?\\.[0-9]+$"));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    const qsizetype point = t.indexOf(u'.');
    // With two decimals "1.234" is refused: its size is 5 and its point at 1, which leaves 3
    // digits after it.
    if (point >= 0 && t.size() - point - 1 > m_decimals)
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // The validator limits the digits and not the value: with a maximum of 500 a user can type
    // 999, which is refused here.
    if (!ok || v < m_minimum || v > m_maximum)
        return std::nullopt;
    return v;
}

double TNumberEdit::value() const
{
    return read().value_or(0.0);
}

int TNumberEdit::intValue() const
{
    return int(std::lround(value()));
}

void TNumberEdit::setValue(double v)
{
    // With two decimals 1200.5 becomes "1200,50" and is cut to "1200,5" below; 12 goes from
    // "12,00" through "12,0" and "12," to "12".
    setText(QString::number(v, 'f', m_decimals).replace(u'.', u','));
    if (m_decimals > 0) {
        // No trailing zeros after the comma ("12,5", "12").
        QString t = text();
        // The test for a comma stops the cutting once the comma is gone, so the zeros of "1200"
        // stay.
        while (t.contains(u',') && (t.endsWith(u'0') || t.endsWith(u',')))
            t.chop(1);
        setText(t);
    }
}

void TNumberEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_decimals > 0 && e->text() == QStringLiteral(".")) {
        // The point of the numeric keypad writes the comma.
        QKeyEvent comma(e->type(), Qt::Key_Comma, e->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&comma);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---- The check before a store ---------------------------------------------------

QString UnreadableNumber(const QWidget* window)
{
    const auto message = [](const QLineEdit* e, const QString& what) {
        const QString caption = captionOf(e);
        return QStringLiteral("Не удалось прочитать %1 в поле <b>«%2»</b>: «%3».")
            .arg(what, (caption.isEmpty() ? e->objectName() : caption).toHtmlEscaped(), e->text().toHtmlEscaped());
    };
    // The search goes to any depth; a line edit of another class matches neither cast and is
    // passed over.
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (const auto* m = qobject_cast<const TMoneyEdit*>(e); m && !m->read())
            return message(e, QStringLiteral("сумму"));
        if (const auto* n = qobject_cast<const TNumberEdit*>(e); n && !n->read())
            return message(e, QStringLiteral("число"));
    }
    return {};
}

}  // namespace kv::ui
