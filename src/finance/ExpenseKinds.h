// Expense kinds (Расходы), three sorts told apart by Тип: 1 the expenses of
// an order (offered on the order window's expenses page, with an accounting
// mode and a tax choice), 2 office expense items, 3 transport cost types. A
// deleted kind is archived: what refers to it keeps the reference. A name is
// unique among the active kinds of one sort.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

enum class ExpenseSort { Order = 1, Office = 2, Transport = 3 };

struct ExpenseKind {
    int ID = 0;
    QString Name;      // Расход
    QString FullName;  // ПолнРасход; the name when left empty
    ExpenseSort Sort = ExpenseSort::Order;
    int Mode = 0;      // "Режим учета": 0 по умолчанию ... 4 нет влияний; 0 for the other sorts
    int Tax = 0;       // "Налог": 0 по умолчанию, 1 без НДС, 2 с НДС
};

// The captions of the two lists of the card.
QStringList ExpenseModeNames();
QStringList ExpenseTaxNames();

class ExpenseKindStore {
public:
    explicit ExpenseKindStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active kinds of a sort by name.
    QList<catalogue::Row> List(ExpenseSort sort);
    ExpenseKind Load(int id);
    Refusal Save(ExpenseKind& k);
    // Archives the kind; needs the right ACCESS_EDITOR_EXPEN_DEL.
    Refusal Delete(int id);

private:
    AppContext& m_ctx;
};

}  // namespace kv
