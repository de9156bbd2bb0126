// A database of made-up orders with everything they refer to, for the
// benchmarks and for tests that want many varied orders: managers,
// departments, own firms with number prefixes, clients and their contacts,
// performers with contacts, vehicles, trailers and drivers, sources,
// adverts, dispatchers, order statuses with colours, and orders with their
// payment rows, invoices, UPDs, acts, performer invoices, way lists, partial
// payments, stages, files and delivered documents. The same options give the
// same database.
//
//   GenerateOrders(db, {.orders = 100000});
//
// The database must hold the current schema and nothing of this kind yet
// (a new database).
#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QStringList>

class QTextStream;

namespace kv {
class AppContext;
}

namespace kv::gen {

struct GeneratorOptions {
    int orders = 1000;
    unsigned seed = 20240101;
    // Orders start between `until` minus `years` and `until`.
    QDate until = QDate(2024, 6, 30);
    int years = 3;
    // Reports the orders written so far.
    std::function<void(int)> progress;
};

struct GeneratedCounts {
    int orders = 0, clients = 0, performers = 0, users = 0, invoices = 0;
};

GeneratedCounts GenerateOrders(db::Database& db, const GeneratorOptions& options);

// A new database of the current schema: a file (params.filePath) or an
// empty server database (params.database); its folders are the scratch
// folder given.
void CreateCurrentDatabase(db::Database& db, const QString& scratchFolder);

// Signs the administrator of a generated database in as the program does (the
// sign-in, then the hand-over to the main window): the session with its data
// scope, the rights, the user's options, the own firms with the main one
// chosen (the journal then lists that firm's orders). The context's
// database is open; false (and why, in `error`) when the sign-in is refused.
bool SignInAsProgram(AppContext& ctx, QString* error = nullptr);

// The tool kalvaro-sample-orders: its arguments (without the program's
// name); what it says goes to `err`. The exit code.
int RunSampleOrders(const QStringList& args, QTextStream& err);

}  // namespace kv::gen
