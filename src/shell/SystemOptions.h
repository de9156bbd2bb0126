// The options that are the same for every user of the database: the pages
// "Параметры системы", "Документы" and "Дополнительные настройки". One text
// per option in Константы, read at every sign-in and written at exit by a
// user who may see the page.
//
// Stored forms: a box "1" or "0" (checked only for "1"); a group the number
// of its chosen box; a text as typed. Each text field takes only what its
// rule accepts (Accepts); a refused text changes nothing.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <array>

namespace kv {

namespace db {
class Database;
}
class SettingsStore;

// The three pages and the blocks in which their options are written.
enum class SystemPage { System, Documents, Additional };

// A date column of the orders journal that shows when a document of a kind
// arrived.
struct DocumentDateColumn {
    int id = 0;         // the kind's ID as stored (kept while the kind is not offered)
    QString kind;       // the kind's name while it is chosen; "" = "(нет)"
    QString title;      // the column's title

    bool chosen() const { return !kind.isEmpty(); }
    friend bool operator==(const DocumentDateColumn&, const DocumentDateColumn&) = default;
};

// An active document kind that a date column can show.
struct DateColumnKind {
    int id = 0;
    QString name;
    friend bool operator==(const DateColumnKind&, const DateColumnKind&) = default;
};

inline const QString kDefaultCurrencyRateSource = QStringLiteral("https://www.cbr.ru");

struct SystemOptions {
    // "Параметры системы"
    bool NoSaveLogin = false;
    bool NoSavePassword = false;
    bool CheckUpdate = true;
    bool ConfirmExit = false;
    QString CurrencyValue;          // at most 10 characters, its own leading blank
    QString DayForPayValue = QStringLiteral("3");
    QString DocumentPassword;       // at most 30 characters
    bool UseOrderState = false;
    bool ManualOrderNumber = false;
    bool SeparateNumber = false;
    bool ClientOrderNumber = false;
    bool SilentClientOrderNumber = false;
    bool EnableOrderNumberControl = false;
    bool EGRYL = true;
    bool EnableDuplicates = false;
    bool EnableOrderHideZeros = false;
    bool EnableOrderHideCurrency = false;
    bool RoundUpHour = false;
    bool EnableCheckDebt = false;
    bool EnableCheckWorkers = false;
    int CheckWorkerMode = 1;        // 0 client and performer, 1 client, 2 performer; -1 none
    bool ClientSumToPay = false;
    bool DefaultFixTarif = false;
    bool CopyWithoutSum = false;
    bool ShowClientManager = false;
    bool OtherOrderManager = false;
    bool AutoCloseMessage = false;
    bool RequiredPhone = false;
    bool RequiredMail = false;
    bool RequiredPayCond = false;
    bool RequiredOrderTime = false;
    int SameMode = 1;               // 0 off, 1 all matches, 2 active orders only; -1 none
    int PhoneFormat = 1;            // 0 off, 1 offer, 2 automatic; -1 none
    int FilterMode = 0;             // the journal's period filter: 0 all, 1 active, 2 archive
    // "Документы"
    QString ReportFontSizeValue = QStringLiteral("10");
    int ReportMargin = 3;           // 1 to 5: 0,5 cm to 2,5 cm
    std::array<bool, 14> OrderData = {true, false, false, false, true, true, true,
                                      true, true, true, true, true, true, true};
    std::array<bool, 14> ContractData = {true, true, true, true, true, true, true,
                                         true, true, true, true, true, true, true};
    bool HeaderData = false;
    bool ShowPaymentLimit = true;
    bool ShowPaymentLimitWhenPaid = true;
    bool AutoSaveOrderDoc = false;
    // "Дополнительные настройки"
    bool EnableSecondFirm = false;
    bool MultySelection = false;
    bool InsuranceService = false;
    QString Insure = QStringLiteral("0");  // per cent, digits and one comma
    bool CopyExpenses = false;
    bool SmsRequest = false;
    bool AutoConvertCurrency = true;
    // The central bank's address the daily rates are asked from (an empty
    // text stands for the default).
    QString CurrencyRateSource = kDefaultCurrencyRateSource;
    bool DocTracking = true;
    bool OrderComments = false;
    std::array<DocumentDateColumn, 2> ShowDoc;
    bool UseTKM = false;
    QString FirstTarif = QStringLiteral("Т");    // at most 5 characters
    QString SecondTarif = QStringLiteral("М3");
    bool TarificationService = false;
    bool ContractYearNum = false;
    bool PayDocByOrder = false;
    bool SendToContactFace = false;
    bool MobileSending = false;
    bool CopyToMe = false;          // the e-mail composer's box
    bool CheckDriverBusy = false;
    bool ShowAllBusyList = true;
    bool UnloadBlockOrder = false;
    bool UPDDoubleDocument = false;
    bool MissionNotifications = true;

    // What the program reads besides the pages' texts: the working days to
    // pay (1 when the text is no number), the documents' font size and
    // margin in points.
    int DayForPay() const;
    int ReportFontSize = 10;
    int ReportMarginPoints() const;

    friend bool operator==(const SystemOptions&, const SystemOptions&) = default;

    // The box of a key ("ConfirmExit"); null for a key that is not a box.
    bool* flag(const QString& key);
    const bool* flag(const QString& key) const;
    // The keys of the single boxes, in the order they are read.
    static const QList<QString>& FlagKeys();

    // The text fields and what each takes.
    enum class Field { CurrencyValue, DayForPayValue, DocumentPassword, ReportFontSizeValue, Insure,
                       FirstTarif, SecondTarif, DateColumnTitle, CurrencyRateSource };
    static int MaxLength(Field field);
    static bool Accepts(Field field, const QString& text);
    // Sets a text field when its rule takes the text; false leaves it as it
    // was. The report font size follows its text when that is a number from
    // 1 on; an emptied insurance rate becomes "0".
    bool SetText(Field field, const QString& text, int column = 0);
    // Leaving a field: an empty or zero payment delay becomes "1"; an empty
    // or zero report font size shows the size in force again; an empty rate
    // source is the central bank's own address again.
    void FinishText(Field field);

    // Reads the options from the bulk-loaded global settings (the "$LOAD$"
    // look-up has run); `kinds` are the active document kinds the date
    // columns may show.
    static SystemOptions FromSettings(SettingsStore& settings, const QList<DateColumnKind>& kinds);
    // The stored form of a page's block, in the order it is written.
    QList<QPair<QString, QString>> ToSettings(SystemPage page) const;

    // Choosing a date column's kind by name ("(нет)" or an unknown name
    // clears it); the ID of the chosen kind is looked up in `kinds`.
    void ChooseDocumentKind(int column, const QString& name, const QList<DateColumnKind>& kinds);
};

// The margins in points of the five margin choices.
inline constexpr int kReportMarginPoints[] = {14, 28, 43, 57, 71};
inline const QString kNoDocumentKind = QStringLiteral("(нет)");

// The active document kinds by name.
QList<DateColumnKind> ActiveDateColumnKinds(db::Database& db);

}  // namespace kv
