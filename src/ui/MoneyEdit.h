// An input of an amount of money: digits and one decimal comma (a point is
// taken as a comma), shown as the program writes amounts: hundredths with a
// comma, whole amounts without them ("1200", "1200,50").
#pragma once

#include "platform/db/Money.h"

#include <QLineEdit>

namespace kv::ui {

class TMoneyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget* parent = nullptr);

    // The amount typed; 0 when the field is empty or unreadable.
    Money value() const;
    void setValue(Money m);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace kv::ui
