/*
 * Fills a card's fields with the requisites found by a taxpayer number or a bank code. FillCompany
 * and FillBank trim the typed number, have the context's ExtractData record search for it, and
 * copy from that record once the search has succeeded. A failed search leaves the fields as they
 * were.
 */
#include "shell/windows/RequisitesLookup.h"

#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/Messages.h"

#include <QLineEdit>

namespace kv {

namespace {

// Passes the search result through and, when the user asked, explains a failure: an empty
// LookupError is reported as no match, a filled one as the service being unavailable. `what` goes
// in as HTML, so the callers escape the typed number first.
bool found(ExtractData& x, bool ok, const QString& what, bool asked)
{
    if (ok)
        return true;
    if (asked) {
        QString text = QStringLiteral("Не удалось получить данные.");
        text += x.LookupError.isEmpty()
            ? QStringLiteral("<br>Сервис реквизитов не нашел %1.").arg(what)
            : QStringLiteral("<br>Сервис реквизитов недоступен: %1.").arg(x.LookupError.toHtmlEscaped());
        ShowInformation(QStringLiteral("Ошибка"), text);
    }
    return false;
}

// The company of the number into the context's requisites record
// (ctx.extractData()); false when nothing was found.
bool LookUpCompany(AppContext& ctx, const QString& taxNumber, bool asked)
{
    const QString number = taxNumber.trimmed();
    // An empty number or a missing service ends the look-up without a message, even when asked is
    // true.
    if (number.isEmpty() || !LookupServiceSet(ctx))
        return false;
    ExtractData& x = ctx.extractData();
    // A reply without a firm name counts as not found, so it cannot blank the card.
    const bool ok = x.SearchINN(number) && !x.Firm.isEmpty();
    return found(x, ok, QStringLiteral("организацию с ИНН <b>%1</b>").arg(number.toHtmlEscaped()), asked);
}

// The bank of the code into the record's Bank and CorAccount; false when
// nothing was found.
bool LookUpBank(AppContext& ctx, const QString& bankCode, bool asked)
{
    const QString code = bankCode.trimmed();
    if (code.isEmpty() || !LookupServiceSet(ctx))
        return false;
    ExtractData& x = ctx.extractData();
    const bool ok = x.SearchBIK(code) && !x.Bank.isEmpty();
    return found(x, ok, QStringLiteral("банк с БИК <b>%1</b>").arg(code.toHtmlEscaped()), asked);
}

}  // namespace

bool LookupServiceSet(AppContext& ctx)
{
    return !ctx.env().Settings.lookupHost.trimmed().isEmpty();
}

void FillCompany(AppContext& ctx, const CompanyFields& f, bool asked)
{
    if (!LookUpCompany(ctx, f.inn->text(), asked))
        return;
    const ExtractData& x = ctx.extractData();
    // The two names are cut to the limits of their own fields, which may differ.
    f.name->setText(db::LeftText(x.Firm, f.name->maxLength()));
    f.fullName->setText(db::LeftText(x.FullName, f.fullName->maxLength()));
    f.inn->setText(x.INN);
    f.kpp->setText(x.KPP);
    f.ogrn->setText(x.OGRN);
    f.okato->setText(x.OKATO);
    f.okpo->setText(x.OKPO);
    f.director->setText(x.ClientDirector);
    f.basis->setText(x.ClientBasis);
    f.dirMark->setText(x.DirMark);
    f.address->setText(x.Address);
}

void FillBank(AppContext& ctx, const QLineEdit* bik, QLineEdit* bankName, QLineEdit* corAccount, bool asked)
{
    if (!LookUpBank(ctx, bik->text(), asked))
        return;
    const ExtractData& x = ctx.extractData();
    bankName->setText(x.Bank);
    corAccount->setText(x.CorAccount);
}

}  // namespace kv
