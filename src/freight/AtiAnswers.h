// The freight exchange's requests and answers as text: the body of a load
// offer, and what its answers say (the account behind a token, a firm's
// summary, a firm's yearly activity). Every reader takes at most
// kMaxAnswerBytes and gives nothing for anything it cannot read.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace kv::freight {

inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

// A load offer as the exchange takes it: dates as "yyyy-mm-ddT00:00:00",
// dictionary IDs, weight and volume with a full stop, a whole sum.
struct LoadOffer {
    QString dateFrom;
    QString dateTo;
    QString load;        // loading city ID
    QString unload;      // unloading city ID
    QString cargo;       // cargo type ID; kFreeCargo with cargoText
    QString cargoText;   // the cargo's name when it is not in the dictionary
    QString mass;        // "" = not given
    QString volume;      // "" = not given
    QString pack;        // "" = not given
    QString loadKind;    // "" = not given
    QString unloadKind;  // "" = not given
    QString carType;
    QString sum;
    int payType = 0;     // 0 cash, 1 with VAT, 2 without VAT
};

// The cargo type of a cargo the dictionary does not know.
inline const QString kFreeCargo = QStringLiteral("59");

// The JSON object of the offer, one member a line. Numbers and IDs are
// written as numbers when they are numbers and as strings otherwise, so
// that the text is always valid JSON.
QByteArray LoadOfferBody(const LoadOffer& offer);

// Why the exchange refused an offer, by the answer's status; "" for a
// status without a known reason.
QString PostingFailureReason(int status);
// Whether the request body goes to the clipboard for the status.
bool CopyBodyOnFailure(int status);

// The firm name of the account ("FullFirmName"); nothing when the answer
// is no JSON object with that member.
std::optional<QString> ParseAccountName(const QByteArray& json);

// The first firm of a summary answer, every value as text.
struct FirmSummary {
    QString atiId;
    QString fullName;
    QString firmType;
    QString city;
    QString score;
    QString claims;
    QString recommendations;
    QString bad;
    QString ogrn;
    QString infoReference;
    QString passportReference;
};
// Nothing when the answer is not a JSON array whose first element is an
// object.
std::optional<FirmSummary> ParseSummary(const QByteArray& json);

// The yearly activity counts, by category.
inline constexpr int kActivityCount = 10;
// The answer's category names, in the order of FirmActivity::sums; "other"
// is the count of site visits.
const std::array<const char*, kActivityCount>& ActivityCategories();
struct FirmActivity {
    // site_visit, add_truck, add_load, add_forum_msg, own_deals_finished,
    // deals_finished, own_deals_declined_by_me, own_deals_declined,
    // deals_declined_by_me, deals_declined.
    std::array<qint64, kActivityCount> sums{};
};
// Every period count that reads as a whole number is added to its
// category; the rest are skipped. Sums stop at the largest number.
FirmActivity ParseStatistics(const QByteArray& json);

}  // namespace kv::freight
