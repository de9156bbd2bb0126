// The dispatcher card: the name, cash payment, the contacts, and per payment
// type the percents of the order sum, of the performer's sum and of the
// profit, chosen by the client's or the performer's payment type.
#pragma once

#include "order/Dispatchers.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace kv {

namespace ui {
class TNumberEdit;
}

class TChildWindowHost;

class TDispEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TDispEditForm(AppContext& ctx);

    static TDispEditForm* Open(TChildWindowHost& host, int id, WindowRef wnd = {}, int prm = 0,
                               const QString& baseName = QStringLiteral("DispEditForm"));

    QLineEdit* DispName = nullptr;
    QCheckBox* Nal = nullptr;
    QPlainTextEdit* ContactMemo = nullptr;
    QComboBox* ClientPayType = nullptr;
    QRadioButton* Mode1 = nullptr;
    QRadioButton* Mode2 = nullptr;
    ui::TNumberEdit* SumPercent = nullptr;
    ui::TNumberEdit* WorkerPercent = nullptr;
    ui::TNumberEdit* ProfitPercent = nullptr;

    void LoadCard(const Dispatcher& d);
    // Shows the percents of the chosen payment type.
    void ShowValues();

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void percentEdited(int row, const QString& text);

    DispatcherStore m_store;
    // Per kind (sum, performer's sum, profit), one entry per payment type.
    QStringList m_p[3];
    // The dispatcher as the card's fields showed it and percents as m_p held
    // them when read: a save keeps what is stored in what was left untouched.
    Dispatcher m_loaded;
    bool m_showing = false;
};

}  // namespace kv
