// Look-up lists that the main window keeps for every window of the run:
// read once, rebuilt when their source changes.
//
// The own firms, the currencies and payment wordings, the kinds of printed
// request and of contract and the order states are loaded after the sign-in
// (LoadFirmList, LoadFinances, LoadBlanks, LoadOrderStates). A cache once
// loaded follows the change notices of its table (CacheFollower): a stored
// change on this workstation rebuilds it at once; a change on another
// workstation reaches it at the next start. Windows read the caches and never
// query those tables for what a cache holds.
#pragma once

#include "shell/AutoCompleteLists.h"
#include "shell/BusinessDays.h"
#include "shell/PayTypes.h"
#include "shell/ProfitRules.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <array>

namespace kv {

class AppContext;
struct Change;
struct Session;

namespace db {
class Database;
}

// The own firms the user may work with and the user's choice among them.
struct OwnFirms {
    struct Firm {
        int id = 0;
        QString name;       // Firm, the short name
        QString fullName;   // FirmFullName
        bool main = false;
    };
    // In name order.
    QList<Firm> firms;
    QStringList FirmList;    // the short names
    QStringList FirmListID;  // their IDs as decimal text
    // Per firm ID: its short name, then the number prefixes of its invoice,
    // VAT invoice, act and universal transfer document. A firm whose prefix
    // text has fewer lines keeps the prefixes it had.
    QHash<int, std::array<QString, 5>> FirmPrefix;
    // The main firm, "Все фирмы" when there is none.
    QString DefaultFirm;
    // The chosen firm's name, and its ID (0 for all firms).
    QString CurrentFirm;
    int CurrentFirmID = 0;
    // Several firms chosen at once (multi-selection): their IDs joined by
    // ",", and the firms that are down.
    QString CurFirmsID;
    QList<int> chosen;
    // What the status bar shows for the choice.
    QString StatusText;
    bool loaded = false;

    // The prefix of a firm, "" for an unknown firm or number.
    QString Prefix(int firmId, int n) const;
    bool isChosen(int firmId) const { return chosen.contains(firmId); }

    // A click on a firm of the firm menu (0 = "Все фирмы").
    void SetActiveFirm(int firmId, bool multySelection);
};

inline const QString kAllFirms = QStringLiteral("Все фирмы");

// The kinds of printed order request and the chosen one's blanks.
struct BlankKinds {
    struct Kind {
        int id = 0;
        QString name;  // ServiceLogin
        friend bool operator==(const Kind&, const Kind&) = default;
    };
    QList<Kind> kinds;        // in ID order, after "Основной"
    int chosenId = 0;         // 0 = "Основной"
    QString chosenName = kMainBlank;
    QString CLT_BLANK = kClientBlank;
    QString WRK_BLANK = kWorkerBlank;
    QString DOC_BLANK;
    bool loaded = false;

    static inline const QString kMainBlank = QStringLiteral("Основной");
    static inline const QString kClientBlank = QStringLiteral("Заявка_Клт");
    static inline const QString kWorkerBlank = QStringLiteral("Заявка_Исп");
};

struct ReferenceCaches {
    // The payment types in list order (their names may be renamed by the
    // administrator).
    QStringList PAY_TYPE = PayTypeNames();
    // Working days to pay when a counterparty has no term of its own.
    int DayForPay = 3;
    StopDays StopDaysList = StopDays::StandardWhenUsed();
    // The five auto-complete lists.
    AutoCompleteLists ItemsBase;
    // The profit corrections of the calculation formulas.
    ProfitRules ProfitRule;
    // The settings of the price books, as the settings pages give them: the
    // short name of the currency written after amounts, the names of the two
    // extra tariff units (lower case), and whether the second one is the
    // tonne-kilometre.
    QString Currency;
    QString CurFirstTarif = QStringLiteral("т");
    QString CurSecondTarif = QStringLiteral("м3");
    bool UseTKM = false;

    OwnFirms Firms;
    // "Основной", then the contract kinds; the first is chosen.
    QStringList ContractType = {QStringLiteral("Основной")};
    // The currencies: the user's currency text in place of the first one.
    QStringList CurrencyList;
    bool financesLoaded = false;
    // The payment-condition wordings, one a line.
    QStringList CLT_PAY_COND = {QStringLiteral("предоплата не менее 50%"), QStringLiteral("по факту оказания услуги")};
    QStringList WRK_PAY_COND = {QStringLiteral("по оригиналам ТТН"), QStringLiteral("по факту оказания услуги")};
    BlankKinds Blanks;
    // The active order states by name, and the default one.
    QStringList OrderStateList;
    QString DefaultOrderState;
    bool statesLoaded = false;
};

// The loaders; database errors reach the caller and leave the cache as far
// as it was rebuilt.
//
// The firms of the user's firm list (all active firms when it is empty); the
// choice becomes the main firm (the last one by name when there are
// several), or all firms. Also rebuilds the contract kinds.
void LoadFirmList(db::Database& db, const Session& session, bool multySelection, ReferenceCaches& caches);
void LoadContractTypes(db::Database& db, ReferenceCaches& caches);
// The currencies (the first one named by `currency`, trimmed) and the
// payment wordings (kept as they are when the database has none).
void LoadFinances(db::Database& db, const QString& currency, ReferenceCaches& caches);
// The request kinds; the choice goes back to "Основной". True when the list
// changed.
bool LoadBlanks(db::Database& db, BlankKinds& blanks);
// A click on a request kind of the blank menu (0 = "Основной"): its blanks
// as stored now, all empty when the kind is gone.
void SetActiveBlank(db::Database& db, int kindId, const QString& caption, BlankKinds& blanks);
void LoadOrderStates(db::Database& db, ReferenceCaches& caches);

// Rebuilds the loaded caches when their tables change on this workstation,
// and tells the windows that show them.
class CacheFollower : public QObject {
    Q_OBJECT

public:
    explicit CacheFollower(AppContext& ctx, QObject* parent = nullptr);

Q_SIGNALS:
    void firmsReloaded();
    void blanksReloaded();
    void financesReloaded();
    void orderStatesReloaded();

private:
    void changed(const Change& change);
    AppContext& m_ctx;
};

}  // namespace kv
