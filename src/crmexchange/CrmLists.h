// The twelve lists of the exchange with the outside CRM, kind by kind: the
// program's records beside the CRM's. Every list has a fixed column layout
// that the import and the export read cell by cell:
//   a local row: column 0 its ID, column 1 its link (RBS_ID) when not 0;
//   a remote-only row: column 0 empty, column 1 the CRM's id.
// In the two requisites lists column 1 is the company's link and column 14
// the CRM's id of the requisites record.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kv {
class AppContext;
}

namespace kv::crmexchange {

struct CrmSettings;
class CrmConnection;

enum class ListId {
    Clients,         // ClientGrid
    Contacts,        // ContactGrid
    ClientDetails,   // FirmGrid
    Workers,         // WorkerGrid
    WorkerContacts,  // WorkerContactGrid
    WorkerDetails,   // WorkerFirmGrid
    Transport,       // TransportGrid
    Drivers,         // DriverGrid
    Users,           // UserGrid
    Firms,           // OrgGrid
    Orders,          // OrderGrid
    Invoices,        // InvoiceGrid
};
inline constexpr int kListCount = 12;

struct CrmList {
    QStringList titles;
    QList<QStringList> rows;  // every row as many cells as titles
    // The local rows as the database held them when the list was loaded, by
    // ID: a cell that differs from its row here holds the CRM's value.
    QHash<QString, QStringList> loaded;

    // The first row whose column equals the text; -1 when none.
    int find(int column, const QString& text) const;
};

struct CrmLists {
    std::array<CrmList, kListCount> lists;
    CrmList& operator[](ListId id) { return lists[size_t(id)]; }
    const CrmList& operator[](ListId id) const { return lists[size_t(id)]; }
};

// What a list is called in the window: its grid's name and page caption.
QString GridName(ListId id);
QString PageCaption(ListId id);
QStringList ColumnTitles(ListId id);
// The CRM's structure and the fields listed of it; empty for the lists the
// CRM does not list (firms, orders, invoices).
QString RemoteStructure(ListId id);
QStringList RemoteFields(ListId id);
// "Обмен с РосБизнесСофт — Загрузка клиентов" and the like.
QString LoadCaption(ListId id);

// The list's local rows as the database holds them (active rows; clients
// within the signed-in user's clients).
CrmList LoadLocal(AppContext& ctx, ListId id);
// The CRM's records (in the order of RemoteFields) merged into the list by
// their links.
void MergeRemote(ListId id, CrmList& list, const QList<QStringList>& records, const CrmSettings& s);
// Sorts the rows ascending by the list's sort column (lists the CRM lists).
void SortList(ListId id, CrmList& list);

// The refresh of every list: the local rows, then the CRM's list merged.
// An error status of one list's request is told through `told` and the
// list keeps its local rows; an unreadable list answer is told with its
// text and keeps what was read. Failures to reach the service throw
// CrmError. `step` is called before each list with its id.
struct RefreshHooks {
    std::function<void(ListId)> step;
    std::function<void(const QString& title, const QString& html)> told;
};
void RefreshLists(AppContext& ctx, CrmConnection& connection, const CrmSettings& s, CrmLists& lists,
                  const RefreshHooks& hooks);

// Splitting rules of the lists.
QString PhoneMain(const QString& phone);   // up to the first line feed
QString PhoneExtra(const QString& phone);  // after it, at most 255 characters
QString InnOf(const QString& innKpp);      // before the first "/"
QString KppOf(const QString& innKpp);      // after it, at most 255 characters
// The driver's passport text split: series, number, issued by, date, code.
struct PassportParts {
    QString series, number, issuer, date, code;
};
PassportParts SplitPassport(const QString& passport);
// The passport text of the parts (four lines).
QString JoinPassport(const PassportParts& p);
// Columns 5 × 6 × 7 of a vehicle row as "%.2f" with the decimal comma;
// empty when one of them is not a number.
QString VehicleVolume(const QString& length, const QString& width, const QString& height);

}  // namespace kv::crmexchange
