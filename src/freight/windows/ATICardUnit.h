// "Сведения АТИ": what the freight exchange knows of one firm found by its
// INN — its code, name, profile, city, rating, claims, recommendations and
// mentions among dishonest partners, with its card and passport pages at the
// exchange. It only shows; several may be open at once.
#pragma once

#include "shell/windows/ChildForm.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace freight {
struct FirmSummary;
}

class TATICardForm : public TChildForm {
    Q_OBJECT

public:
    explicit TATICardForm(AppContext& ctx);

    static TATICardForm* Open(TChildWindowHost& host, const freight::FirmSummary& firm);

    QLineEdit* ATICode = nullptr;
    QLineEdit* Firm = nullptr;
    QLineEdit* FirmType = nullptr;
    QLineEdit* City = nullptr;
    QLineEdit* Score = nullptr;
    QLineEdit* Claims = nullptr;
    QLineEdit* Recommendations = nullptr;
    QLineEdit* Bad = nullptr;
    QLineEdit* OGRN = nullptr;
    QPushButton* FirmCardBtn = nullptr;      // its address in the hint
    QPushButton* FirmPassportBtn = nullptr;  // its address in the hint
    QPushButton* CloseBtn = nullptr;

    void Fill(const freight::FirmSummary& firm);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The firm card of an INN: looked up at the exchange (the sign-in dialog
// when the token is not accepted) and shown.
void OpenAtiCard(TChildWindowHost& host, const QString& inn);

}  // namespace kv
