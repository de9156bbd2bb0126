// The terms agreed with one client or performer: payment terms, document
// return, debt limit, black list, document template preset, notification
// ban, and for a client the order source, insurance, bonus, EDO identifier
// and notes, for a performer the security check; with the counterparty's
// own prices per vehicle type, fixed-rate route and service. The order
// window, the payment documents and the notifications read what is stored.
#pragma once

#include "firms/PriceLines.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

enum class TermsOwner { Client = 1, Worker = 2 };

namespace terms_limits {
// A participant identifier of the document flow; the other fields take
// their columns' lengths.
inline constexpr int DocExchange = 46;
}  // namespace terms_limits

struct CounterpartyTerms {
    QString Name;            // Организация / Исполнитель, for the log
    QString PayCond;
    int DayForPay = 0;       // working days; 0 the default
    bool LimitAction = false;  // the delay counts from the invoice's date
    int DayForDoc = 0;       // CltDayForDoc / WrkDayForDoc
    double MaxDebt = 0;      // 0 no limit
    bool Block = false;
    QString BlockReason;
    int PresetID = 0;
    bool StopMail = false;
    // The client's only.
    int SourceID = 0;
    double Insure = 0;
    double Bonus = 0;
    QString DocExchange;
    QString Conditions;
    // The performer's only.
    bool Verified = false;
    QString VerifiedComment;
    // The tags on the performer; stored only when given.
    std::optional<QList<int>> Tags;
};

// The three grids: vehicle types, fixed-rate routes, services.
struct TermsPrices {
    QList<PriceLine> Vehicles;
    QList<PriceLine> Fixed;
    QList<PriceLine> Services;
};

class TermsStore {
public:
    TermsStore(AppContext& ctx, TermsOwner owner, int id);

    std::optional<CounterpartyTerms> Load();
    TermsPrices LoadPrices();
    // "(По умолчанию)" is not among them: the template presets and the
    // active order sources, by name.
    QList<QPair<int, QString>> Presets();
    QList<QPair<int, QString>> Sources();

    // Whether the user may change the terms at all, and the parts guarded
    // by rights of their own (the payment delay, the debt limit, the
    // security check); a guarded value the user may not change is stored
    // as it was.
    bool Editable() const;
    bool MayChangeDelay() const;
    bool MayChangeDebt() const;
    bool MayCheck() const;

    // Stores the terms and the prices in one transaction and logs it. With
    // the terms as the window read them, the client's exchange identifier
    // (which the EDO export stores as well) is written only when changed
    // since: otherwise it stays as stored. Of the prices only what changed
    // since they were read is written (see SavePriceLines).
    Refusal Save(const CounterpartyTerms& t, const TermsPrices& prices,
                 const std::optional<CounterpartyTerms>& read = std::nullopt);

    // The counterparty's folder of individual request blanks, named by its
    // name under the blanks of the program ("Бланки/Клиенты/ООО Ромашка/"),
    // where the request documents look for them; "" and the refusal when
    // the name cannot be a folder's.
    QString BlankFolder(const QString& programDir, Refusal* refusal = nullptr) const;
    // The blanks the folder takes from the common ones, as the request
    // documents name them (each found in the new format first).
    QStringList BlankNames() const;
    // Whether the folder holds the request blank, in either format.
    bool HasBlank(const QString& programDir) const;
    // Copies the missing blanks into the folder under the names they have
    // among the common ones (never overwriting one); false when there is no
    // folder or it cannot be made.
    bool PrepareBlanks(const QString& programDir);

private:
    QString table() const;

    AppContext& m_ctx;
    TermsOwner m_owner;
    int m_id;
};

}  // namespace kv
