// The orders of another office's database file copied into this database:
// every order this database does not hold yet (the same creation time, to
// the second, counts as held, in the trash or not), with its money row, its
// information positions, expenses and delivered documents, and with the
// clients, contacts, performers, vehicles, drivers, catalogue rows and
// users it names: each found here by its name (and owner) or copied once.
//
// The file is opened for reading only, beside the program's own
// connection; nothing is ever written to it. A run is one transaction: it
// is stored whole, or, stopped or refused, not at all; a second run of the
// same file copies nothing. Orders in the file's trash are not copied.
// Every value of the file reaches this database bound.
#pragma once

#include "imports/SheetImport.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kv {
class AppContext;
}

namespace kv::imports {

class OfficeImport {
public:
    // Opens the file; throws db::DbError with a message for the user when
    // it is missing or is no database of the program.
    OfficeImport(AppContext& ctx, const QString& path);
    ~OfficeImport();
    OfficeImport(const OfficeImport&) = delete;
    OfficeImport& operator=(const OfficeImport&) = delete;

    // The orders of the file.
    int OrderCount();

    struct Result {
        int copied = 0;
        int present = 0;  // held here already
        int trashed = 0;  // in the file's trash
        bool stopped = false;
        QList<int> ids;   // the new orders
    };
    // Copies the new orders (progress after each order of the file).
    // Database errors reach the caller; nothing is stored then.
    Result Run(bool manualNumbers, bool separateNumbers, const ImportProgress& progress = {});

private:
    class Copier;
    AppContext& m_ctx;
    QString m_name;
    QSqlDatabase m_source;
};

}  // namespace kv::imports
