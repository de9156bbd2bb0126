/*
 * Ties the administration commands of the desktop to their handlers. Four of them open a window,
 * passing the desktop's host and the command itself; the fifth removes the service passwords from
 * the database after a question.
 */
#include "admin/windows/AdminCommands.h"

#include "admin/windows/ActionsKeeperUnit.h"
#include "admin/windows/DataBaseConfigUnit.h"
#include "admin/windows/StatusManagerUnit.h"
#include "admin/windows/UserManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/SchemaUpgrade.h"
#include "ui/StatusPanels.h"

#include <QDir>

namespace kv {

// Counts first, so that an empty database ends with a message and no question, and so that the
// question can name the number. Nothing is removed unless the user agrees.
void ClearServiceSecretsBtnClick(TDesktopForm& d)
{
    AppContext& ctx = d.ctx();
    ctx.CheckConnection();
    UserMessages& say = ctx.messages();
    const QString title = QStringLiteral("Пароли служб");
    const int n = int(ctx.secrets().KeysInDatabase().size());
    if (n == 0) {
        say.ShowInformation(title, QStringLiteral("В базе данных <b>нет паролей и ключей</b> служб."));
        return;
    }
    if (!say.AskQuestion(QStringLiteral("Подтверждение удаления"),
                         QStringLiteral("В базе данных хранятся пароли и ключи служб (%1). Они будут перенесены в "
                                        "хранилище паролей этого компьютера и <b>удалены из базы данных</b>.<br><br>"
                                        "Рабочие места, которые еще не перенесли их, запросят пароль при первой "
                                        "отправке.<br><br>Удалить?")
                             .arg(n)))
        return;
    // The closing message reports what was really removed, which can differ from the number asked
    // about if the database changed while the question was open.
    const int removed = ctx.secrets().ClearDatabase();
    say.ShowInformation(title, QStringLiteral("Из базы данных удалено паролей и ключей служб: <b>%1</b>.").arg(removed));
}

void BindAdminCommands(TDesktopForm& desktop)
{
    // The handlers copy this pointer, so they may run only while the desktop window exists.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::UserManagerBtn,
                        [d] { TUserManagerForm::Open(d->Host(), d->Command(cmd::UserManagerBtn)); });
    desktop.BindCommand(cmd::StatusManagerBtn,
                        [d] { TStatusManagerForm::Open(d->Host(), d->Command(cmd::StatusManagerBtn)); });
    desktop.BindCommand(cmd::ProtocolBtn,
                        [d] { TActionsKeeperForm::Open(d->Host(), {}, d->Command(cmd::ProtocolBtn)); });
    desktop.BindCommand(cmd::DatabaseConfigBtn, [d] {
        // The schema upgrade is passed as a function, and without a window there is nothing to
        // attach OnApplied to.
        TDataBaseConfigForm* w = TDataBaseConfigForm::Open(d->Host(), &UpgradeDatabaseSchema, d->Command(cmd::DatabaseConfigBtn));
        if (!w)
            return;
        // Runs later, when the window reports the settings applied, and reads WorkBase at that
        // moment, so the note shows the current file rather than the one at opening.
        w->OnApplied = [d] {
            // The status bar names the file in use; the firms are those of
            // the file now open.
            d->StatusBar->setNote(QStringLiteral("База данных: %1").arg(d->ctx().env().WorkBase));
            d->LoadFirmList();
        };
    });
    desktop.BindCommand(cmd::ServiceSecretsBtn, [d] { ClearServiceSecretsBtnClick(*d); });
}

}  // namespace kv
