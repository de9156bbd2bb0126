/*
 * Shows a message or a question in a modal box and waits until the user closes it. Both routines
 * borrow the shared box, or make a temporary one that dies on return, and put back the placement
 * they changed; title and text stay on the shared box.
 */
#include "shell/Messages.h"

#include "shell/MessageInformationUnit.h"
#include "shell/MessageQuestionUnit.h"

#include <memory>

namespace kv {

void ShowInformation(const QString& title, const QString& html, TSharedDialog::Placement placement)
{
    // The shared instance when it exists (it carries the user's colours).
    std::unique_ptr<TMessageInformation> own;
    TMessageInformation* box = MessageInformation;
    if (!box) {
        own = std::make_unique<TMessageInformation>();
        box = own.get();
    }
    const TSharedDialog::Placement before = box->Position;
    box->Position = placement;
    box->setWindowTitle(title);
    box->Message->setHTMLText(html);
    box->exec();
    box->Position = before;
}

bool AskQuestion(const QString& title, const QString& html, TSharedDialog::Placement placement)
{
    std::unique_ptr<TMessageQuestion> own;
    TMessageQuestion* box = MessageQuestion;
    if (!box) {
        own = std::make_unique<TMessageQuestion>();
        box = own.get();
    }
    const TSharedDialog::Placement before = box->Position;
    box->Position = placement;
    box->setWindowTitle(title);
    box->Message->setHTMLText(html);
    box->exec();
    box->Position = before;
    // Read only after exec() has returned; a Tag other than 1 counts as no.
    return box->Tag == 1;
}

}  // namespace kv
