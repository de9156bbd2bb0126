// The company and bank look-ups of the cards (client, performer, own firm,
// bank account) by a taxpayer number or a bank code, through the look-up
// service of the connection settings. Without a service there is no look-up
// at all: the cards hide their "Заполнить" and start nothing while a number
// is typed. A look-up started by the typing itself says nothing when it finds
// nothing, so that the typing goes on; one asked for by "Заполнить" says why.
#pragma once

#include <QString>

class QLineEdit;

namespace kv {

class AppContext;

// Whether a look-up service is set.
bool LookupServiceSet(AppContext& ctx);

// The fields of a card that a company's requisites fill.
struct CompanyFields {
    QLineEdit* name;
    QLineEdit* fullName;
    QLineEdit* inn;
    QLineEdit* kpp;
    QLineEdit* ogrn;
    QLineEdit* okato;
    QLineEdit* okpo;
    QLineEdit* director;
    QLineEdit* basis;
    QLineEdit* dirMark;
    QLineEdit* address;
};
// "Заполнить" by the taxpayer number: the company of the number in
// fields.inn looked up and written into the fields (the names cut to what
// their fields hold); nothing changes when nothing was found (asked: with a
// message saying why).
void FillCompany(AppContext& ctx, const CompanyFields& fields, bool asked);
// "Заполнить" by the bank code: the bank of the code in `bik` looked up, its
// name and correspondent account written into the two fields (as above when
// nothing was found).
void FillBank(AppContext& ctx, const QLineEdit* bik, QLineEdit* bankName, QLineEdit* corAccount, bool asked);

}  // namespace kv
