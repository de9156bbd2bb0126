#include "messaging/windows/TelephonyCommands.h"

#include "clients/windows/ClientEditUnit.h"
#include "messaging/Telephony.h"
#include "messaging/windows/CallSettingsUnit.h"
#include "messaging/windows/IncomeCallUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace telephonycommands {

QString tcText(const char* utf8) { return QString::fromUtf8(utf8); }

TelephonyClient relay(TDesktopForm& d)
{
    TCallSettingsForm& s = CallSettingsDialog(d);
    return TelephonyClient(d.ctx().env().Settings.serviceHost,
                           s.httpOptions.value_or(TelephonyClient::DefaultOptions()));
}

CallSettings userSettings(TDesktopForm& d)
{
    return LoadCallSettings(d.ctx(), d.ctx().session().UserID, true);
}

// "tel:" addresses go to the user's exchange when one is set up; every
// other address (and every call without an exchange) to the desktop.
class ExchangeOpener : public Opener {
public:
    ExchangeOpener(std::shared_ptr<Opener> inner, TDesktopForm& desktop) : m_inner(std::move(inner)), m_desk(&desktop) {}
    bool open(const QString& fileOrAddress) override
    {
        if (m_desk && fileOrAddress.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) {
            const QString number = QUrl::fromPercentEncoding(fileOrAddress.mid(4).toUtf8());
            if (CallPhone(*m_desk, number))
                return true;
        }
        return m_inner->open(fileOrAddress);
    }
    bool openQuietly(const QString& fileOrAddress) override
    {
        if (m_desk && fileOrAddress.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
            return open(fileOrAddress);
        return m_inner->openQuietly(fileOrAddress);
    }
    void ActivateNextVisibleWindow() override { m_inner->ActivateNextVisibleWindow(); }

private:
    std::shared_ptr<Opener> m_inner;
    QPointer<TDesktopForm> m_desk;
};

}  // namespace telephonycommands

using namespace telephonycommands;

TCallSettingsForm& CallSettingsDialog(TDesktopForm& desktop)
{
    auto* f = desktop.findChild<TCallSettingsForm*>(QStringLiteral("CallSettingsForm"), Qt::FindDirectChildrenOnly);
    if (!f)
        f = new TCallSettingsForm(desktop.ctx(), &desktop);
    return *f;
}

TIncomeCallForm& IncomeCallDialog(TDesktopForm& desktop)
{
    auto* f = desktop.findChild<TIncomeCallForm*>(QStringLiteral("IncomeCallForm"), Qt::FindDirectChildrenOnly);
    if (!f) {
        f = new TIncomeCallForm(&desktop);
        TDesktopForm* d = &desktop;
        f->IncomingCall = [d](const QString& number) { IncomingCall(*d, number); };
        f->Help = [d] { OpenHelpPage(d->ctx(), QStringLiteral("telefoniya.html")); };
    }
    f->Folder = desktop.ctx().env().ProgramDir;
    return *f;
}

bool CallPhone(TDesktopForm& desktop, const QString& phone)
{
    if (phone.trimmed().isEmpty())
        return false;
    const CallSettings s = userSettings(desktop);
    if (!s.mango() && !s.megafon())
        return false;
    const QString number = NormalizeDialPhone(phone);
    if (number.isEmpty())
        return true;
    // One exchange dials, never both.
    const CallOutcome r = relay(desktop).Dial(s, number);
    if (!r.panel.isEmpty())
        desktop.ShowCallPanel(r.panel);
    if (!r.error.isEmpty())
        desktop.ctx().messages().ShowInformation(tcText("Ошибка вызова"), r.error.toHtmlEscaped());
    return true;
}

std::function<bool(TDesktopForm&, const QString&)>& IncomingCallSearch()
{
    static std::function<bool(TDesktopForm&, const QString&)> search;
    return search;
}

void IncomingCall(TDesktopForm& desktop, const QString& phone)
{
    if (IncomingCallSearch() && !phone.trimmed().isEmpty() && IncomingCallSearch()(desktop, phone))
        return;
    const QString number = CallerNumber(phone);
    if (number.isEmpty())
        return;
    desktop.CheckConnection();
    const std::optional<CallerClient> c = FindCallerClient(desktop.ctx(), number);
    if (!c) {
        desktop.ctx().messages().ShowInformation(
            tcText("Входящий вызов"), tcText("Номер <b>") + phone.toHtmlEscaped() + tcText("</b> не найден среди клиентов."));
        return;
    }
    TClientEditForm::OpenRequest r;
    r.id = c->clientId;
    r.caption = tcText("Входящий вызов — ") + c->client;
    TClientEditForm::Open(desktop.Host(), r);
}

void CallBtnClick(TDesktopForm& desktop)
{
    const CallSettings s = userSettings(desktop);
    if (!s.mango() && !s.megafon()) {
        TIncomeCallForm& f = IncomeCallDialog(desktop);
        f.LoadData();
        const QStringList calls = f.Calls();
        if (calls.isEmpty()) {
            f.Timer->stop();
            desktop.ShowCallPanel(tcText("Нет вызовов"));
        } else if (calls.size() == 1) {
            desktop.ShowCallPanel(calls.first());
            f.OKBtnClick();
        } else {
            f.exec();
        }
        return;
    }
    const QString number = relay(desktop).LatestIncoming(s);
    if (number.isEmpty()) {
        desktop.ShowCallPanel(tcText("Нет вызовов"));
        return;
    }
    desktop.ShowCallPanel(number);
    IncomingCall(desktop, number);
}

void BindTelephonyCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::CallSettingsBtn, [d] {
        TCallSettingsForm& f = CallSettingsDialog(*d);
        f.LoadData();
        f.exec();
    });
    desktop.BindCommand(cmd::CallBtn, [d] {
        if (!d->ctx().rights().ACCESS_CRM) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        CallBtnClick(*d);
    });
    AppContext& ctx = desktop.ctx();
    ctx.setOpener(std::make_shared<ExchangeOpener>(ctx.openerShared(), desktop));
}

}  // namespace kv
