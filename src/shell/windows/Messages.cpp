#include "shell/windows/Messages.h"

#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"

#include <memory>

namespace kv {

namespace {

// The shared instance of a dialog when it exists (it carries the user's
// colours), else one of its own for this call.
template <typename Dialog>
int runShared(Dialog* shared, const QString& title, const QString& html, TSharedDialog::Placement placement)
{
    std::unique_ptr<Dialog> own;
    Dialog* box = shared;
    if (!box) {
        own = std::make_unique<Dialog>();
        box = own.get();
    }
    const TSharedDialog::Placement before = box->Position;
    box->Position = placement;
    box->setWindowTitle(title);
    box->Message->setHTMLText(html);
    box->exec();
    box->Position = before;
    return box->Tag;
}

}  // namespace

void ShowInformation(const QString& title, const QString& html, TSharedDialog::Placement placement)
{
    runShared(MessageInformation.get(), title, html, placement);
}

bool AskQuestion(const QString& title, const QString& html, TSharedDialog::Placement placement)
{
    return runShared(MessageQuestion.get(), title, html, placement) == 1;
}

}  // namespace kv
