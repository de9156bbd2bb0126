/*
 * Ties the update check to the main window: the check reports through the UpdateSurface methods,
 * and the user's clicks on the notices go back to it. News, the new version and the download are
 * offered to the orders journal first; the panels below the child windows take over when no
 * journal is open or it declines. Creating the object builds and connects these parts, and Start()
 * must follow to run the timers. Starting the updater and ending the program go through two
 * replaceable functions.
 */
#include "startup/windows/DesktopUpdate.h"

#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "shell/windows/Messages.h"
#include "startup/DesktopStartup.h"
#include "startup/windows/InnovationsUnit.h"
#include "startup/windows/UpdatePanelsUnit.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QUrl>

namespace kv {

TDesktopUpdate::TDesktopUpdate(TDesktopForm& desk) : QObject(&desk), m_desk(desk)
{
    Check = new UpdateCheck(desk.ctx(), *this, this);
    Panels = new TUpdatePanels;
    desk.AddNoticePanel(Panels);
    connect(Panels, &TUpdatePanels::newVersionClicked, this, ui::Guard(this, &TDesktopUpdate::CheckUpdateBtnClick));
    connect(Panels, &TUpdatePanels::linkClicked, this, ui::Guard([this](const QString& href) {
        const QString scheme = QUrl(href).scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            m_desk.ctx().opener().open(href);
    }));
    // The updater is started detached, so it outlives this program, and with its own folder as the
    // working directory: "C:/App/up.exe" runs in "C:/App".
    startProcess = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    };
    quit = [] { QApplication::exit(0); };
}

TDesktopUpdate::~TDesktopUpdate() = default;

void TDesktopUpdate::Start()
{
    // The link "update" of the question (made when first asked) opens the
    // notes of the new version.
    if (!m_linked) {
        // Set once, so a second Start() does not connect the link again and open the notes twice
        // for one click. The callback may run long after this call, hence the QPointer instead of
        // a bare this.
        m_linked = true;
        MessageQuestion.whenMade([self = QPointer<TDesktopUpdate>(this)](TMessageQuestion* question) {
            if (self)
                connect(question, &TMessageQuestion::UpdateLinkClicked, self, ui::Guard([self] { self->OpenInnovations(true); }));
        });
    }
    Check->StartTimers();
}

void TDesktopUpdate::CheckUpdateBtnClick()
{
    Check->CheckUpdateBtnClick(true);
}

void TDesktopUpdate::OpenInnovations(bool NewVersion)
{
    QString notes = BuiltInReleaseNotes();
    if (NewVersion) {
        QString error;
        // When the published notes cannot be fetched, the user is told why and no window opens;
        // the built-in notes are not shown in their place.
        const std::optional<QString> published = Check->FetchInnovations(&error);
        if (!published) {
            ShowInformation(QStringLiteral("Ошибка связи"),
                            QStringLiteral("<b>Не удалось получить</b> список изменений новой версии.<br>")
                                + error.toHtmlEscaped());
            return;
        }
        notes = *published;
    }
    // The link may be clicked inside a modal dialog; the notes then take that dialog as parent, to
    // stand above it and not behind.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &m_desk;
    ShowInnovations(over, notes, NewVersion, [this](const QString& url) { m_desk.ctx().opener().open(url); });
}

// The notices go to the orders journal's panels while the journal is open;
// without it, to the panels below the child windows.
void TDesktopUpdate::ShowNews(const QString& text)
{
    if (OrdersJournalSurface* j = m_desk.OrdersJournal(); j && j->ShowNewsNotice(text))
        return;
    Panels->ShowNews(text);
}

void TDesktopUpdate::ShowNewVersionNotice()
{
    if (OrdersJournalSurface* j = m_desk.OrdersJournal(); j && j->ShowNewVersionNotice(true))
        return;
    Panels->ShowNewVersion();
}

void TDesktopUpdate::HideNewVersionNotice()
{
    // The notice may have gone to the panels before the journal was opened, so both places are
    // cleared whichever is in use now.
    if (OrdersJournalSurface* j = m_desk.OrdersJournal())
        j->ShowNewVersionNotice(false);
    Panels->NewVersionTimer->stop();
    Panels->NewVersionPanel->hide();
    Panels->updateVisibility();
}

void TDesktopUpdate::SetUpdatePanelVisible(bool visible)
{
    OrdersJournalSurface* j = m_desk.OrdersJournal();
    // The download's panel is shown in one place: hidden in both.
    if (!visible && j)
        j->ShowUpdateNotice(false);
    if (visible && j && j->ShowUpdateNotice(true))
        return;
    Panels->UpdatePanel->setVisible(visible);
    Panels->updateVisibility();
}

void TDesktopUpdate::SetDownloadProgress(qint64 received, qint64 total)
{
    if (OrdersJournalSurface* j = m_desk.OrdersJournal())
        j->SetUpdateProgress(received, total);
    // The bar counts kilobytes: a program's size does not fit an int.
    QProgressBar* bar = Panels->UpdateProgressBar;
    // With an unknown total the range 0 to 0 turns the bar into a busy indicator.
    if (total <= 0) {
        bar->setRange(0, 0);
        return;
    }
    // For 2500000 of 5000000 bytes the bar stands at 2441 of 4882. Capping received at total keeps
    // the value inside the range.
    bar->setRange(0, int(total / 1024));
    bar->setValue(int(qMin(received, total) / 1024));
}

void TDesktopUpdate::SetCheckUpdateEnabled(bool enabled)
{
    if (QAction* a = m_desk.Command(cmd::CheckUpdateBtn))
        a->setEnabled(enabled);
}

bool TDesktopUpdate::StartUpdater(const QStringList& arguments)
{
    // False when no start function is set as well as when the start fails.
    return startProcess && startProcess(Check->UpdaterPath(), arguments);
}

void TDesktopUpdate::SaveUserSetting()
{
    m_desk.SaveUserSetting();
}

bool TDesktopUpdate::CloseWindows()
{
    return m_desk.Host().CloseAll();
}

void TDesktopUpdate::QuitForUpdate()
{
    // By default quit only asks the message loop to end, so the caller's code after this still
    // runs.
    m_desk.showMinimized();
    if (quit)
        quit();
}

}  // namespace kv
