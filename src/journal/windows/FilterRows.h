// The rows of the orders filter window: which condition each page shows,
// with its caption, its kind of editors and where its values come from; shared
// by the files of the window (its pages, its editing aids, its hand-over to
// the journal).
#pragma once

#include "journal/OrdersFilter.h"

#include <QString>

#include <span>

namespace kv::filterform {

enum class Editor {
    Numbers,   // two whole numbers
    Moments,   // two dates with times
    Days,      // two dates
    Entries,   // a list of fixed entries
    DocDays,   // a list of fixed entries and two dates
    Values,    // a list of values from the database that takes any text
    Text,      // a text field
    Money,     // two amounts
    Tarif,     // the kind of rates and the tariff
    Invoice,   // the invoice: issued or not, its number and postfix
    Info,      // the position and its value
};

struct RowDef {
    FilterField field;
    int page;
    const char* caption;
    Editor editor;
    const char* source = "";  // the statement of a value list, or the entries joined by "|"
    bool mode = false;        // with the "=" / "~" switch
    int maxLength = 0;
};

inline constexpr const char* kPages[] = {"Заказ", "Клиент", "Исполнитель", "Транспорт", "Груз",
                                         "Источник", "Инфо", "Суммы", "Оплата", "ПД"};

// Every row, page by page in the order shown.
std::span<const RowDef> Rows();
const RowDef& RowOf(FilterField f);

inline QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace kv::filterform
