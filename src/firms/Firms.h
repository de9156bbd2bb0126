// The company's own firms (Фирмы): their requisites, main bank account,
// colour and the kind of taxpayer number; the list of active and deleted
// firms, the default firm, the soft delete and the wipe of a deleted firm
// with everything its orders and payment documents hold.
#pragma once

#include "shell/Catalogue.h"
#include "shell/ColorScheme.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// The taxpayer number and the KPP, each a part of INNKPP ("number/KPP");
// the card's other fields take their columns' lengths.
namespace firm_limits {
inline constexpr int InnPart = 25;
}  // namespace firm_limits

struct Firm {
    int ID = 0;
    QString Name;        // Firm
    bool WithoutNDS = false;
    QString FullName;    // FirmFullName
    QString INN;
    QString KPP;
    int Code = 0;        // 0 ИНН, 1 УНП, 2 БИН
    QString City;
    QString OGRN;
    QString OKATO;
    QString OKPO;
    QString Address;
    QString FaktAddress;
    QString PostAddress;
    QString Phone;
    QString Fax;
    QString EMAIL;
    QString ClientDirector;
    QString ClientBasis;
    QString DirMark;
    QString BuhMark;
    QString BankAccount;
    QString BankName;
    QString CorAccount;
    QString BIK;
    TColor Color = clWhite;
};

struct FirmRow {
    int id = 0;
    QString name;
    bool main = false;
};

// The wordings of the service line that a new firm's payment documents
// start with: the client side's and the performer side's.
extern const QString kFirmClientWording;
extern const QString kFirmWorkerWording;

// The firm's colour as ЦветФирмы holds it: white is empty; a colour of the
// classic palette its name ("clRed"); any other "$" and eight hexadecimal
// digits of 00BBGGRR. Read back: empty or unreadable text is white.
QString FirmColorToText(TColor c);
TColor FirmColorFromText(const QString& text);

struct FirmSaveResult {
    Refusal refusal;
    bool renamed = false;  // a stored firm's name changed
};

class FirmStore {
public:
    explicit FirmStore(AppContext& ctx);

    std::optional<Firm> Load(int id);
    // The active firms (or the deleted ones) by name.
    QList<FirmRow> List(bool active = true);

    // Stores a new firm (ID 0; its key then set, the wordings of its
    // payment documents written once) or a stored one. The name is required
    // and unique among the active firms; an empty full name takes the name.
    FirmSaveResult Save(Firm& f);
    // Marks the firm deleted; its rows stay.
    Refusal Delete(int id);
    // Makes the firm the only default one, or clears the default (id 0).
    Refusal SetDefault(int id);
    // Removes a deleted firm with its orders and every row those orders
    // hold, and its payment documents, in one transaction; an active firm
    // is refused. Logged.
    Refusal Wipe(int id);

    // The tables whose rows belong to an order (by Заказ_ID or Order_ID).
    static const QList<QPair<QString, QString>>& OrderChildTables();

private:
    bool mayEdit() const;

    AppContext& m_ctx;
};

}  // namespace kv
