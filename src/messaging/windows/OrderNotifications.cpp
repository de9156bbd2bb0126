/*
 * Turns an order event into e-mails by driving the one shared composer window. For each template
 * of the event and each side it is meant for, the composer is cleared, loaded with that side's
 * recipients, filled from the template, and then sent or shown. A bulk run repeats this for a list
 * of events with a tally passed along, so nothing is shown per message and the totals are told
 * once at the end. The composer carries state from one message to the next, so the order of the
 * setup calls matters.
 */
#include "messaging/windows/OrderNotifications.h"

#include "messaging/MailTemplates.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "order/windows/OrderOpen.h"
#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace kv {

void SendMailNotification(TDesktopForm& desktop, const QString& event, int orderId, const QString& byOrders,
                          NotificationRun* run)
{
    if (orderId <= 0 || event.isEmpty())
        return;
    AppContext& ctx = desktop.ctx();
    ctx.CheckConnection();
    // Read whole before anything is shown.
    const QList<MailTemplate> templates = MailTemplateStore(ctx).ForEvent(event);
    TOrderToWordForm& c = Composer(desktop);
    // The disabled send button is the composer's mark of a send in progress; refilling its fields
    // now would change a message that is still going out.
    if (!c.OKBtn->isEnabled())
        return;  // a run is under way; it ends before the window returns
    struct Side {
        int side;
        bool MailTemplate::*flag;
        const char* suffix;
        const char* info;
    };
    // The numbers are the side codes LoadSideRecipients expects: 1 client, 2 performer, 3 manager.
    static const Side sides[] = {
        {1, &MailTemplate::ClientNotify, " — Отправка E-mail уведомления клиенту", "Уведомление клиенту — "},
        {2, &MailTemplate::WorkerNotify, " — Отправка E-mail уведомления исполнителю", "Уведомление исполнителю — "},
        {3, &MailTemplate::UserNotify, " — Отправка E-mail уведомления менеджеру", "Уведомление менеджеру — "},
    };
    // Taken once before the loops, so each suffix is added to the plain title and not to an
    // earlier suffix.
    const QString caption = desktop.windowTitle();
    for (const MailTemplate& t : templates) {
        if (t.SendEvent != event)
            continue;
        for (const Side& s : sides) {
            if (!(t.*s.flag))
                continue;
            c.ClearFields();
            c.EnablePDF(false);
            // Selects the template in the composer's list, because OpenTemplate loads whichever
            // one is current there. Selecting it from code does not load it, hence the explicit
            // calls below.
            c.TemplateListUpdate(t.ID);
            c.SendMode = 0;
            if (!c.LoadSideRecipients(orderId, s.side))
                continue;  // the side refuses mail
            desktop.setWindowTitle(caption + QString::fromUtf8(s.suffix));
            c.Order_ID = orderId;
            c.ByOrders = byOrders;
            c.MesText.clear();
            c.SendInfo = QString::fromUtf8(s.info) + t.Name;
            c.OpenTemplate();
            c.FillTemplate();
            c.Order_ID = orderId;
            if (run) {
                if (c.SendInRun()) {
                    ++run->sent;
                } else {
                    ++run->notSent;
                    // Only the first reason is kept; with three failures the summary counts three
                    // and quotes the first.
                    if (run->firstError.isEmpty())
                        run->firstError = c.LastRun().Results.value(0).Error;
                }
            } else if (t.AutoSend && !c.PostaLabel->text().isEmpty()) {
                // A notification does not go in the clear by itself: the
                // user is told and the message stays in the composer, to be
                // sent by hand after the question or dropped.
                if (!c.SendNow() && c.LastRun().Count(MailOutcome::NotSecure) > 0) {
                    ctx.messages().ShowInformation(
                        QStringLiteral("Ошибка отправки"),
                        QStringLiteral("Уведомление <b>не отправлено</b> само: соединение с почтовым сервером не "
                                       "защищено.<br>Письмо открыто: его можно отправить вручную."));
                    c.exec();
                }
            } else {
                c.exec();
            }
            desktop.setWindowTitle(caption);
        }
    }
    // The composer is shared, so the PDF button hidden above has to come back for its next user.
    c.EnablePDF(true);
}

NotificationRun SendMailNotifications(TDesktopForm& desktop, const QList<KeptMailEvent>& events)
{
    NotificationRun run;
    if (events.isEmpty())
        return run;
    QProgressDialog progress(QStringLiteral("Отправка E-mail уведомлений…"), QStringLiteral("Остановить"), 0,
                             int(events.size()), &desktop);
    progress.setWindowTitle(QStringLiteral("Уведомления"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // With closing and resetting off, the dialog stays as it is when the last event is counted and
    // goes away with this function.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // One connection to the mail server for every message of the run.
    TOrderToWordForm& composer = Composer(desktop);
    composer.BeginRun();
    // The guard ends the run on an exception too; otherwise later single messages would keep using
    // the run's mailer.
    const auto endRun = qScopeGuard([&composer] { composer.EndRun(); });
    int done = 0;
    for (const KeptMailEvent& e : events) {
        if (progress.wasCanceled())
            break;
        SendMailNotification(desktop, e.event, e.orderId, e.byOrders, &run);
        progress.setValue(++done);
        QCoreApplication::processEvents();
    }
    // Events never started: a stop pressed during the third of five lets that one finish, so done
    // is 3 and left is 2.
    const int left = int(events.size()) - done;
    // A run that went through completely ends without a message.
    if (left == 0 && run.notSent == 0)
        return run;
    QString text = left > 0 ? QStringLiteral("Отправка уведомлений <b>остановлена</b>: отправлено писем <b>%1</b>, "
                                             "не отправлено <b>%2</b>, событий не обработано <b>%3</b>.")
                                  .arg(run.sent)
                                  .arg(run.notSent)
                                  .arg(left)
                            : QStringLiteral("Отправлено писем <b>%1</b>, не отправлено <b>%2</b>.").arg(run.sent).arg(run.notSent);
    if (!run.firstError.isEmpty())
        text += QStringLiteral("<br><br>") + run.firstError.toHtmlEscaped();
    desktop.ctx().messages().ShowInformation(QStringLiteral("Уведомления"), text);
    return run;
}

}  // namespace kv
