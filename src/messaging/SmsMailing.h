// The recipients of a mass SMS: client firms, the contact persons of
// clients, performers with their contact persons, and drivers, each list
// narrowed by group, category or vehicle type and by the user's data scope.
// Only active clients and contact persons are listed; a number is listed
// once per list, and only a mobile one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

inline constexpr int kSmsMailingTextLength = 600;

// Tags (Метки.ID) a list must carry: every one of them, or any.
struct SmsTagFilter {
    QList<qlonglong> ids;
    bool every = false;
};

struct SmsRecipient {
    QString firm;    // shown bold
    QString person;  // after " — ", may be empty
    QString phone;   // eleven digits

    QString text() const { return person.isEmpty() ? firm : firm + QStringLiteral(" — ") + person; }
};

class SmsMailingLists {
public:
    explicit SmsMailingLists(AppContext& ctx) : m_ctx(ctx) {}

    QStringList Groups() const;
    QStringList Categories() const;
    QStringList VehicleTypes() const;

    // An empty group, category or type means all; performers, when not
    // empty, restrict the performer and driver lists. Performer tags hold
    // for the performer (of the driver's vehicle), vehicle tags for the
    // driver's vehicle.
    QList<SmsRecipient> Clients(const QString& group) const;
    QList<SmsRecipient> Contacts(const QString& group) const;
    QList<SmsRecipient> Workers(const QString& category, const QList<qlonglong>& performers = {},
                                const SmsTagFilter& workerTags = {}) const;
    QList<SmsRecipient> Drivers(const QString& category, const QString& vehicleType,
                                const QList<qlonglong>& performers = {}, const SmsTagFilter& workerTags = {},
                                const SmsTagFilter& autoTags = {}) const;

private:
    QStringList names(const QString& sql) const;
    AppContext& m_ctx;
};

// One line of a run's result: the recipient, the number and the answer.
QString SmsMailingResultLine(const SmsRecipient& r, const QString& answer);

}  // namespace kv
