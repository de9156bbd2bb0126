/*
 * Puts the user messages on screen as modal dialogs. Information and questions pass on to the free
 * functions of the same names, secrets to AskText, and long texts to the shared long-message box
 * or to a temporary one. The busy cursor is separate: it hangs on a callback given to the network
 * layer.
 */
#include "shell/windows/DialogMessages.h"

#include "platform/net/Waiting.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/Messages.h"

#include <QApplication>
#include <QCursor>

#include <memory>

namespace kv {

void DialogMessages::ShowInformation(const QString& title, const QString& html)
{
    // The kv:: prefix is needed: an unqualified call would find this member and recurse.
    kv::ShowInformation(title, html);
}

bool DialogMessages::AskQuestion(const QString& title, const QString& html)
{
    return kv::AskQuestion(title, html);
}

void DialogMessages::ShowLongInformation(const QString& title, const QString& html)
{
    // Declared outside the if so that a temporary box lives until exec() returns.
    std::unique_ptr<TLongMessageInformation> own;
    TLongMessageInformation* box = LongMessageInformation;
    if (!box) {
        own = std::make_unique<TLongMessageInformation>();
        box = own.get();
    }
    box->setWindowTitle(title);
    box->LongMessage->setHTMLText(html);
    box->exec();
}

std::optional<QString> DialogMessages::AskSecret(const QString& title, const QString& label)
{
    return AskText({title, label, {}, 255, QStringLiteral("OK"), true});
}

void InstallRequestWaitCursor()
{
    net::SetWaitIndicator([](bool busy) {
        // Qt stacks override cursors, so each busy call needs one matching idle call.
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        else
            QApplication::restoreOverrideCursor();
    });
}

}  // namespace kv
