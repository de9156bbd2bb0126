// The program's editors of money and numbers. Each takes what it can read
// while the user types (a key that would make the text unreadable is
// refused), and reads what it holds as it is: a text put in some other way
// (filled from the clipboard, pasted into a field of another kind) that is
// no number is never taken for 0. Before a card stores, UnreadableNumber
// finds such a field and says which, so that nothing is stored from it.
//
// TMoneyEdit: an amount of money: digits and one decimal comma (a point is
// taken as a comma), shown as the program writes amounts: hundredths with a
// comma, whole amounts without them ("1200", "1200,50").
// TNumberEdit: a whole number, or one with a few decimals, within bounds.
#pragma once

#include "platform/db/Money.h"

#include <QLineEdit>

#include <optional>

namespace kv::ui {

class TMoneyEdit : public QLineEdit {
    Q_OBJECT

public:
    // caption: how messages name the field ("Стоимость часа").
    explicit TMoneyEdit(QWidget* parent = nullptr, const QString& caption = {});

    // The amount typed; 0 when the field is empty or unreadable.
    Money value() const;
    // The amount typed (0 for an empty field); nullopt when the text is no
    // amount.
    std::optional<Money> read() const;
    void setValue(Money m);
    // Amounts below zero may be typed too, with a leading minus (off by
    // default).
    void setNegativeAllowed(bool on);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TNumberEdit : public QLineEdit {
    Q_OBJECT

public:
    // decimals: 0 for whole numbers; a comma (or a point) before them.
    TNumberEdit(int decimals, double minimum, double maximum, QWidget* parent = nullptr, const QString& caption = {});

    // The number typed (0 for an empty field); nullopt when the text is no
    // number or lies outside the bounds.
    std::optional<double> read() const;
    // read(), 0 when unreadable.
    double value() const;
    int intValue() const;
    void setValue(double v);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_decimals;
    double m_minimum;
    double m_maximum;
};

// The message about the first money or number editor of the window whose
// text cannot be read ("Не удалось прочитать число в поле «…»: «…»"); ""
// when every one reads. Editors of hidden or disabled fields count as well:
// their values are stored all the same.
QString UnreadableNumber(const QWidget* window);

}  // namespace kv::ui
