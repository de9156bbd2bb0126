// The printed-form types: variants of the order request (mode 1, rows of SMS
// marked 'ORDER_BLANK') and of the service contract (mode 2, 'CONTR_BLANK'),
// each with its client's and its performer's Word blank. The main type
// "Основной" is no row: it comes first (ID -1), uses the standard blanks,
// and the full title of the main contract is the setting ContractFullName.
//
// Contracts, orders and payment documents name their contract type by
// position (1 the main type, n the (n-1)-th contract row in ID order), so a
// contract type is deleted only while none of them names it or a type after
// it: a stored row never changes its type.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

inline constexpr int kBlankTypeNameLength = 50;
inline constexpr int kBlankFileLength = 255;
inline constexpr int kBlankTitleLength = 255;

struct BlankType {
    int id = 0;           // -1: the main type
    QString name;         // ServiceLogin
    QString clientBlank;  // CLT_MSG, without ".doc"
    QString workerBlank;  // WRK_MSG
    QString docName;      // SendEvent: the alternative or full title
};

class BlankTypeStore {
public:
    // mode 1: request types, 2: contract types.
    BlankTypeStore(AppContext& ctx, int mode);

    static const QString kMainName;
    QString marker() const;

    // "Основной" first, then the stored types in ID order (id and name).
    QList<BlankType> List();
    // The main type (-1) or a stored one; the contract kind's empty title
    // reads as "Договор".
    BlankType Load(int id);
    // Stores a new type (id 0) or a changed one; the main contract type
    // stores only its full title. Fields are trimmed; apostrophes are not
    // taken.
    Refusal Store(BlankType& type);
    Refusal Delete(int id);

private:
    AppContext& m_ctx;
    int m_mode;
};

// The blank's name with stamp and signature: name + "_печать.doc"; "" for
// an empty name.
QString SignedBlankName(const QString& blank);

}  // namespace kv
