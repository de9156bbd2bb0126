// The list of counterparties for a partnership mail: the active clients of
// the user's scope and the active performers that have an e-mail address,
// and the spreadsheet of those the user ticks (name, INN, KPP, phone,
// e-mail), saved under "Kalvaro/Партнерство" in the user's data folder.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct PartnerRow {
    QString name;
    QString inn;
    QString kpp;
    QString phone;
    QString email;
};

// The stored "INN/KPP" text: the part before the first "/" is the INN, the
// part after it the KPP (at most 255 characters); without "/" the whole
// text is the INN and the KPP is "0".
void SplitInnKpp(const QString& stored, QString& inn, QString& kpp);

class PartnerList {
public:
    explicit PartnerList(AppContext& ctx);

    // Active clients with an e-mail within the user's client scope, by name.
    QList<PartnerRow> Clients();
    // Active performers with an e-mail, by name.
    QList<PartnerRow> Performers();

    // The file of the list of a day:
    // <user's data folder>/Kalvaro/Партнерство/Список_<dd.MM.yyyy>.xlsx.
    QString FileName(const QDate& day) const;
    // Writes the spreadsheet of the rows (replacing the day's file) and the
    // audit line; the file's path. Throws office::OfficeError or
    // std::runtime_error when it cannot be saved.
    QString Export(const QList<PartnerRow>& rows, const QDate& day);

private:
    AppContext& m_ctx;
};

}  // namespace kv
