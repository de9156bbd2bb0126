/*
 * Connects the help and support commands of the main window to what they open. BindShellCommands
 * stores a handler for each command; a handler builds its address from the settings only when the
 * command runs, and hands it to the context's opener unless it is empty. The handlers hold the
 * desktop by reference, so it must outlive the bindings.
 */
#include "shell/windows/ShellCommands.h"

#include "platform/sys/SystemInfo.h"
#include "shell/HelpLinks.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

// The system's name asks the office programs for their version: once a run.
const QString& systemName()
{
    static const QString name = GetWindowsVersionName();
    return name;
}

void openPage(TDesktopForm& desk, HelpPage page)
{
    const QString url = HelpPageUrl(desk.env().Settings, page);
    if (!url.isEmpty())
        desk.ctx().opener().open(url);
}

void openSupport(TDesktopForm& desk)
{
    const QString url = SupportPageUrl(desk.env().Settings, CurrentSupportRequest(desk));
    if (!url.isEmpty())
        desk.ctx().opener().open(url);
}

// The question is asked in the input box and handed to the mail program.
void askOnline(TDesktopForm& desk)
{
    // The test itself makes the shared box if a maker is installed; it fails only when there is
    // neither box nor maker.
    if (!InputBoxForm)
        return;
    InputBoxForm->setWindowTitle(QStringLiteral("Онлайн помощь"));
    InputBoxForm->InputLabel->setText(QStringLiteral("Ваш вопрос службе поддержки:"));
    InputBoxForm->InputText->clear();
    InputBoxForm->SetMaxLength(0);
    InputBoxForm->OKBtn->setText(QStringLiteral("Отправить"));
    InputBoxForm->exec();
    // The question is taken out before the box is cleared. The shared box gets its limit of 50 and
    // its button text back before the answer is checked, so a cancelled question leaves them
    // restored as well.
    const QString question = InputBoxForm->InputText->text();
    InputBoxForm->InputText->clear();
    InputBoxForm->SetMaxLength(50);
    InputBoxForm->OKBtn->setText(QStringLiteral("OK"));
    if (InputBoxForm->Tag != 1)
        return;
    const QString link = OnlineQuestionMailto(desk.env().Settings, question, CurrentSupportRequest(desk),
                                              desk.session().UserFullName);
    if (!link.isEmpty())
        desk.ctx().opener().open(link);
}

}  // namespace

SupportRequest CurrentSupportRequest(TDesktopForm& desk)
{
    AppContext& ctx = desk.ctx();
    SupportRequest r;
    const QString firm = ctx.caches().Firms.DefaultFirm;
    // The choice of all firms is not a firm, so the request then carries an empty name.
    r.firm = firm == kAllFirms ? QString() : firm;
    // The address of the user's mail settings shared by all firms.
    r.contactMail = ctx.settings().LoadConstantValue(QStringLiteral("EMAIL_%1").arg(ctx.session().UserID));
    r.version = ctx.env().CurrentVersion;
    r.systemName = systemName();
    return r;
}

void BindShellCommands(TDesktopForm& desk)
{
    // The manual beside the program; without it the command says so.
    desk.BindCommand(cmd::UserGuideBtn, [&desk] {
        const QString manual = QDir(desk.env().ProgramDir).filePath(kUserManualFile);
        if (!QFileInfo::exists(manual)) {
            // The message is HTML, so the folder is escaped: an ampersand in its name would
            // otherwise be read as markup.
            ShowInformation(QStringLiteral("Ошибка"),
                            QStringLiteral("Не найден файл руководства пользователя <b>%1</b> в папке программы "
                                           "<b>%2</b>.")
                                .arg(kUserManualFile,
                                     QDir::toNativeSeparators(desk.env().ProgramDir).toHtmlEscaped()));
            return;
        }
        desk.RunFile(manual);
    });
    // The manual is a local file and is bound above this check, so it works without a service
    // host; the commands below need one.
    if (desk.env().Settings.serviceUrl(QStringLiteral("/")).isEmpty())
        return;
    const std::pair<CommandId, HelpPage> pages[] = {
        {cmd::HelpSearchBtn, HelpPage::HelpSearch}, {cmd::WebSiteBtn, HelpPage::Home},
        {cmd::HomePageBtn, HelpPage::Home},         {cmd::PresentationBtn, HelpPage::Video},
        {cmd::YouTubeBtn, HelpPage::Video},         {cmd::VKBtn, HelpPage::VK},
        {cmd::FacebookBtn, HelpPage::Facebook},     {cmd::InstagramBtn, HelpPage::Instagram},
        {cmd::BlanksDownloadBtn, HelpPage::BlanksArchive},
    };
    for (const auto& [command, page] : pages)
        desk.BindCommand(command, [&desk, page = page] { openPage(desk, page); });
    // The request is built anew at each click, so it carries the firm and mail address in force at
    // that moment.
    for (CommandId command : {cmd::SupportBtn, cmd::IdeaBtn, cmd::InfoSupportBtn})
        desk.BindCommand(command, [&desk] { openSupport(desk); });
    desk.BindCommand(cmd::OnlineHelpBtn, [&desk] { askOnline(desk); });
}

}  // namespace kv
