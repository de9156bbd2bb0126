// What the program sends to the cargo insurer's web service and reads from
// its answers: the dates both ways, the claim's JSON body (keys in the order
// the service expects), the lists of contracts, products, currencies and
// risks, the answers to a claim, a confirmation and a status, and the texts
// stored from a status answer. Pure functions over bytes: every answer is
// read within limits (a list stops at kMaxItems, a text at kMaxText), and an
// answer that is not the JSON expected reads as empty.
#pragma once

#include "platform/db/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::insurance {

inline constexpr int kMaxItems = 1000;
inline constexpr int kMaxText = 4096;

// The claim statuses the program names.
inline const QString kDrafting = QStringLiteral("Оформление");
inline const QString kUnderReview = QStringLiteral("На рассмотрении");
inline const QString kConfirmed = QStringLiteral("Подтверждена");
inline const QString kNeedsChanges = QStringLiteral("Требует изменений");
inline const QString kRejected = QStringLiteral("Отклонена");
inline const QString kAnnulled = QStringLiteral("Аннулирована");

// "2024-03-05".
QString WireDate(const QDate& d);
// The first ten characters "yyyy-mm-dd" of an insurer's date as
// "dd.mm.yyyy"; "" when they are not such a date.
QString ShownDate(const QString& wire);

struct Contract {
    QString id, number, typeName, status, startDate, endDate;  // dates as sent
    // "12-34 от 01.02.2024 — Генеральный договор (Автомобильный)".
    QString Title() const;
};
struct NamedId {
    QString id, name;
    bool required = false;  // risks only
};

QList<Contract> ParseContracts(const QByteArray& answer);
QList<NamedId> ParseProducts(const QByteArray& answer);
QList<NamedId> ParseCurrencies(const QByteArray& answer);
QList<NamedId> ParseRisks(const QByteArray& answer);
// A yes/no answer: its first line is "true".
bool FirstLineTrue(const QByteArray& answer);
// acceptType of the auto-accept answer (one object); "" when none.
QString ParseAcceptType(const QByteArray& answer);
// Whether a sent claim is confirmed at once: the firm's switch is on and the
// contract's accept type holds "авто" in any case.
bool AutoConfirms(bool firmSwitch, const QString& acceptType);

struct CreateAnswer {
    QString claimId, result, claimNumber, comments, errorMessage;
    bool accepted() const { return !claimId.isEmpty(); }
};
CreateAnswer ParseCreateAnswer(const QByteArray& answer);

struct InsureAnswer {
    bool read = false;  // the answer was a JSON object
    bool result = false;
    QString comments, infoMessage, errorMessage, claimId, claimNumber;
};
InsureAnswer ParseInsureAnswer(const QByteArray& answer);

// A status answer as the stored claim takes it.
struct StatusAnswer {
    bool empty = true;
    QString statusName, addInfo, claimNumber;
    QString insuranceSum, insurancePremium, riskRate;
    std::optional<QString> franchise;  // none: stored without a value
    QString premium;                   // insurancePremium alone
};
StatusAnswer ParseStatusAnswer(const QByteArray& answer);
// The deductible text of type id, kind, type, sum and currency; none for an
// unknown type id.
std::optional<QString> DeductibleText(const QString& typeId, const QString& kind, const QString& type,
                                      const QString& sum, const QString& currency);
// The premium of a confirmation as the order's insurance cost; none when it
// is no number.
std::optional<Money> PremiumAmount(const QString& premium);
// The premium the journal adds up: the stored text without " RUB"; none
// for another currency or no number.
std::optional<Money> JournalPremium(const QString& stored);
// The cargo cost as the service reads it: "1500.5", "1500", "0.05".
QString WireAmount(Money m);

// ---- The claim ---------------------------------------------------------------------

struct Vehicle {
    QString brand, number, trailer;
};
struct Driver {
    QString family, name, surname, birthDate, docSeria, docNumber, giveoutDate, giveoutWho;  // dates "dd.mm.yyyy"
};
struct Claim {
    QString contractId, contractText, productId, currencyId;
    QDate startDate, endDate;
    Money cargoCost;
    QString additionalInfo;  // line breaks as typed
    bool sendCopy = false;
    QStringList emails;
    QString cargoName;
    bool oneHundredTenEnabled = false, oneHundredTen = false;
    QString containerNumber;
    QString waybillNumber;
    bool withoutWaybillDate = false;
    QDate waybillDate;
    QString sender, receiver, departurePoint, arrivalPoint;
    QString forwarder;
    // Mixed carriage: the kinds Авто, Ж/д, Авиа, Море, Курьер.
    bool byAuto = true, byTrain = false, byAir = false, bySea = false, byCourier = false;
    QString shipName, shipYear, operatorName, transportDocNumber;
    QDate transportDocDate;
    QList<Vehicle> vehicles;
    QList<Driver> drivers;
    QStringList riskIds;

    bool mixed() const { return contractText.contains(QStringLiteral("Смешанный")); }
    bool road() const { return contractText.contains(QStringLiteral("Автомобильный")); }
};
// The body of a new claim; a driver's date that is no date goes as today.
QByteArray ClaimBody(const Claim& c, const QDate& today);

// Letters (Latin and Russian) and digits only: a vehicle or passport number.
QString CleanNumber(const QString& s);
// "Иванов Иван Иванович" as three words, "-" for the missing ones.
QStringList SplitDriverName(const QString& name);
// The passport text of a driver: series, number, date of issue, issuer.
QStringList SplitPassport(const QString& passport);

}  // namespace kv::insurance
