#include "shell/windows/RequisitesLookup.h"

#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/Messages.h"

namespace kv {

namespace {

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

}  // namespace

bool LookupServiceSet(AppContext& ctx)
{
    return !ctx.env().Settings.lookupHost.trimmed().isEmpty();
}

bool LookUpCompany(AppContext& ctx, const QString& taxNumber, bool asked)
{
    const QString number = taxNumber.trimmed();
    if (number.isEmpty() || !LookupServiceSet(ctx))
        return false;
    ExtractData& x = ctx.extractData();
    const bool ok = x.SearchINN(number) && !x.Firm.isEmpty();
    return found(x, ok, QStringLiteral("организацию с ИНН <b>%1</b>").arg(number.toHtmlEscaped()), asked);
}

bool LookUpBank(AppContext& ctx, const QString& bankCode, bool asked)
{
    const QString code = bankCode.trimmed();
    if (code.isEmpty() || !LookupServiceSet(ctx))
        return false;
    ExtractData& x = ctx.extractData();
    const bool ok = x.SearchBIK(code) && !x.Bank.isEmpty();
    return found(x, ok, QStringLiteral("банк с БИК <b>%1</b>").arg(code.toHtmlEscaped()), asked);
}

}  // namespace kv
