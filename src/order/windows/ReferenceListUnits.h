// The windows of the small reference lists: "Источники заказов"
// (TSourceManagerForm), "Реклама" (TAdvManagerForm) and "Категории
// контрагентов" (TGroupManagerForm, a page for the clients' and one for the
// performers' categories). Each is opened once, from the ribbon or by a card
// or the order window that asks for its exchange slot; creation and
// deletion report there.
#pragma once

#include "order/ReferenceLists.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QPushButton;
class QTabBar;

namespace kv {

class TChildWindowHost;

class TReferenceListForm : public TCatalogueListForm {
    Q_OBJECT

public:
    // The default marks "Вкл." and "Откл." (null for a list without them).
    QPushButton* DefaultBtn = nullptr;
    QPushButton* NoDefaultBtn = nullptr;

    ReferenceListStore& Store() { return *m_store; }
    void DefaultBtnClick();
    void NoDefaultBtnClick();

protected:
    TReferenceListForm(AppContext& ctx, ReferenceList l, const QStringList& tables);

    QList<catalogue::Row> ReadRows() override { return m_store->List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    // The list the window shows now.
    void ShowList(ReferenceList l);

private:
    std::unique_ptr<ReferenceListStore> m_store;
};

class TSourceManagerForm : public TReferenceListForm {
    Q_OBJECT

public:
    explicit TSourceManagerForm(AppContext& ctx);
    static TSourceManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);
};

class TAdvManagerForm : public TReferenceListForm {
    Q_OBJECT

public:
    explicit TAdvManagerForm(AppContext& ctx);
    static TAdvManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);
};

class TGroupManagerForm : public TReferenceListForm {
    Q_OBJECT

public:
    explicit TGroupManagerForm(AppContext& ctx);
    // Slot 6 (a client card) shows only the clients' page, slot 41 (a
    // performer card) only the performers'.
    static TGroupManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

    // "Клиенты" and "Исполнители".
    QTabBar* Pager = nullptr;
};

}  // namespace kv
