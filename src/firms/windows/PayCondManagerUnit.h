// "Условия оплаты": one of the two lists of payment-term wordings, the
// clients' or the performers'. Creates, rewords and deletes wordings; each
// change is stored at once. Choosing a wording happens in the opener's own
// box, which is refreshed after each change.
#pragma once

#include "firms/PayConditions.h"
#include "shell/windows/CatalogueForms.h"

#include <functional>

namespace kv {

class TChildWindowHost;

class TPayCondManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TPayCondManagerForm(AppContext& ctx);

    // CondType: 1 and 2 from the client's and the performer's terms, 21 and
    // 22 from the ribbon (odd: the clients' list).
    static TPayCondManagerForm* Open(TChildWindowHost& host, int condType, QAction* command = nullptr);

    int CondType = 21;
    // Refreshes the opener's box after each change (the terms windows, the
    // order window), with the wording created or reworded ("" after a
    // deletion).
    std::function<void(const QString& wording)> OwnerRefresh;

    PayCondKind Kind() const { return CondType % 2 == 1 ? PayCondKind::Client : PayCondKind::Worker; }
    QString CurrentWording() const;

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    // The wording typed in the input box; nothing when cancelled.
    std::optional<QString> ask(const QString& title, const QString& label, const QString& text, const QString& button);
    void changed(const QString& wording);

    QStringList m_list;
};

}  // namespace kv
