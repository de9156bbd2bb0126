/*
 * Opens the edit card of a performer's payment document. Open checks the right, the id and that
 * the document still loads before any window is made, then hands the loaded data to the window in
 * the prepare step, so a refused or vanished document ends in a null result rather than an empty
 * card.
 */
#include "finance/windows/WorkerPDEditUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"

#include <QPushButton>

namespace kv {

TWorkerPDEditForm::TWorkerPDEditForm(AppContext& ctx) : TPDEditForm(ctx, BookSide::Worker)
{
    setWindowTitle(QStringLiteral("Платежный документ от исполнителя"));
}

TWorkerPDEditForm* TWorkerPDEditForm::Open(TChildWindowHost& host, int id, QWidget* owner, bool fromJournal)
{
    AppContext& ctx = HostContext(host);
    if (!ctx.rights().ACCESS_PD_WRK_EDIT || id <= 0)
        return nullptr;
    ctx.CheckConnection();
    const PDCard card(ctx, BookSide::Worker);
    const std::optional<PDCardData> d = PDCard(ctx, BookSide::Worker).Load(id);
    if (!d)
        return nullptr;
    const QString caption = card.Caption(*d);
    // A QPointer turns null if the owner is destroyed before the prepare step runs, so the
    // captured copy cannot leave OwnerForm dangling.
    QPointer<QWidget> o(owner);
    return OpenChildWindow<TWorkerPDEditForm>(host, {.name = fromJournal ? QStringLiteral("WorkerPDEditForm") : QStringLiteral("SelectWorkerPDEditForm"),
                                                     .buttonCaption = caption},
                                              {.prepare =
                                                   [d, o](TWorkerPDEditForm& w) {
                                                       w.OwnerForm = o;
                                                       w.LoadCard(*d, true);
                                                   },
                                               .load = [](TWorkerPDEditForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv
