// The rows of a workbook written as orders, clients, performers, vehicles or
// drivers. A run is one transaction: it is stored whole, or, when the user
// stops it or the database refuses a statement, not at all. A row whose
// typed cells (dates, numbers) cannot be read is listed with its reason and
// nothing of it is written; the other rows are imported. Every value reaches
// the database bound; texts are cut to their columns on a character
// boundary and lose the control characters no document can hold.
#pragma once

#include "imports/ImportSheet.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {
class AppContext;
}

namespace kv::imports {

struct ImportOptions {
    // The firm chosen in the window ("" for none): order and performer firm
    // of the orders until a "Фирма" column names another.
    QString firmName;
    // "Произвольные номера" and "Отдельная нумерация по каждой фирме".
    bool manualNumbers = false;
    bool separateNumbers = false;
};

struct BadRow {
    int row = 0;  // the data row, from 1
    QString reason;
};

struct ImportResult {
    int imported = 0;
    int present = 0;  // rows passed over: their record is there already
    QList<BadRow> bad;
    bool stopped = false;
    QList<int> ids;  // the records written
};

// Called after each row with the rows done and the total; false stops the
// run (nothing is stored then).
using ImportProgress = std::function<bool(int done, int total)>;

// The rows of the mode (data rows, heading dropped) under the layout.
// Database errors reach the caller; nothing is stored then.
ImportResult ImportRows(AppContext& ctx, const SheetLayout& layout, const SheetRows& rows, const ImportOptions& options,
                        const ImportProgress& progress = {});

// The message shown after a run: "Импортировано клиентов:  <b>3</b>." and
// the rows passed over for their reasons.
QString ResultMessage(int mode, const ImportResult& result);

}  // namespace kv::imports
