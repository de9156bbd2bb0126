/*
 * Shows the files attached to one record and lets the user add, open, copy, mail, rename and
 * delete them. The working list is the CounterpartyFiles object in m_files; the table only mirrors
 * it, row r standing for file r, so commands change m_files first and then call showFiles.
 * LoadData creates that object from DocType and ID, so both must be set before it, and the
 * commands need it to have run. The save button calls m_files->Save; Cancel and Escape close the
 * window without that call.
 */
#include "performers/windows/ContragentDocUnit.h"

#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/UFileCatcher.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// Picks the icon by the extension alone, so the file's content is not needed and a file that has
// not been fetched still gets one. If the theme lacks the exact icon, the generic one of its type
// is used.
QIcon fileIcon(const QString& name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

// The help page of a kind of record; none for a transport expense.
QString docHelpPage(int docType)
{
    // The order follows the numbers of the kinds, which start at 1: kind 3 takes pages[2],
    // "voditeli.html". A new page must go in the place of its number, and the upper bound below
    // must grow with the array.
    static const char* const pages[] = {"klienty.html", "ispolniteli.html", "voditeli.html",
                                        "transport.html", "pritsepy.html", "ofisnye_raskhody.html"};
    return docType >= 1 && docType <= 6 ? QString::fromLatin1(pages[docType - 1]) : QString();
}

}  // namespace

TContragentDocForm::TContragentDocForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Документы"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Привязанные файлы:"), this));
    auto* body = new QHBoxLayout;
    Attachment = new QTableWidget(0, 2, this);
    Attachment->setObjectName(QStringLiteral("Attachment"));
    // Column 0 holds a key for each file and stays hidden; the user sees only the icon and name in
    // column 1.
    Attachment->setColumnHidden(0, true);
    Attachment->verticalHeader()->hide();
    Attachment->horizontalHeader()->hide();
    Attachment->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Attachment->verticalHeader()->setDefaultSectionSize(22);
    Attachment->setSelectionBehavior(QAbstractItemView::SelectRows);
    Attachment->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Attachment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Attachment->setShowGrid(false);
    body->addWidget(Attachment, 1);
    auto* commands = new QVBoxLayout;
    auto button = [this, commands](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // A focused auto-default button would take the Enter key in a Qt dialog; without it Enter
        // stays with the save button.
        b->setAutoDefault(false);
        commands->addWidget(b);
        return b;
    };
    AddBtn = button(QStringLiteral("Добавить"), "AddBtn");
    OpenBtn = button(QStringLiteral("Открыть"), "OpenBtn");
    SaveAsBtn = button(QStringLiteral("Сохранить как"), "SaveAsBtn");
    SendBtn = button(QStringLiteral("Отправить @"), "SendBtn");
    SendBtn->hide();  // shown when the program has a composer (LoadData)
    RenameBtn = button(QStringLiteral("Переименовать"), "RenameBtn");
    DeleteBtn = button(QStringLiteral("Удалить"), "DeleteBtn");
    commands->addStretch(1);
    body->addLayout(commands);
    col->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(AddBtn, &QPushButton::clicked, this, ui::Guard([this] { AddBtnClick(); }));
    connect(OpenBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenCurrent(); }));
    connect(Attachment, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenCurrent(); }));
    connect(SaveAsBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveAsBtnClick(); }));
    connect(RenameBtn, &QPushButton::clicked, this, ui::Guard([this] { RenameBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteCurrent(); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Dropped files take the same way as those picked with the add button. The paths are gathered
    // first, so AddFiles gets them in one call and redraws the table once.
    new ui::TFileDropTarget(this, [this](ui::TFileCatcher& drop) {
        QStringList paths;
        for (int i = 0; i < drop.GetDroppedCount(); ++i)
            paths << drop.GetFile(i);
        ui::RunGuarded([this, &paths] { AddFiles(paths); });
    });
    ui::SetDesignedSize(this, {460, 320});
    ui::KeepFrameAround(this);
}

TContragentDocForm::~TContragentDocForm() = default;

TContragentDocForm* TContragentDocForm::Open(TChildWindowHost& host, int docType, int id, const QString& name,
                                             const QString& baseName)
{
    // A number that is no known kind of file owner opens no window, so callers must expect
    // nullptr.
    if (!IsFileOwnerKind(docType))
        return nullptr;
    const QString bar = docType == int(FileOwner::TransportExpense) ? QStringLiteral("Документы по расходу")
                                                                    : QStringLiteral("Документы: ") + name;
    return OpenChildWindow<TContragentDocForm>(host, {.name = baseName, .buttonCaption = bar},
                                               {.prepare =
                                                    [&](TContragentDocForm& w) {
                                                        // DocType and ID come before LoadData, which builds
                                                        // the file list from them.
                                                        w.DocType = docType;
                                                        w.ID = id;
                                                        w.LoadData();
                                                    },
                                                .load = [](TContragentDocForm& w) { w.Attachment->setFocus(); }});
}

void TContragentDocForm::LoadData()
{
    // Each call starts from a new list, so changes held only in the former object are dropped.
    m_files = std::make_unique<CounterpartyFiles>(ctx(), DocType, ID);
    m_files->Load();
    const bool editable = m_files->Editable();
    // For a record that cannot be edited only the commands that read remain: opening, saving a
    // copy and, with a composer, mailing.
    for (QPushButton* b : {AddBtn, RenameBtn, DeleteBtn, OKBtn})
        b->setVisible(editable);
    SendBtn->setVisible(bool(FindCardMailer(host())));
    setAcceptDrops(editable);
    showFiles();
}

void TContragentDocForm::showFiles()
{
    const QList<AttachedFile>& files = m_files->files();
    // Going through zero rows discards the old items and selection before the rows are filled
    // again.
    Attachment->setRowCount(0);
    Attachment->setRowCount(int(files.size()));
    for (int r = 0; r < files.size(); ++r) {
        const AttachedFile& f = files[r];
        // A stored file is keyed by its row id, a pending one by a dot and its source path: row 57
        // gives "57", while a pending /tmp/a.pdf gives "./tmp/a.pdf". The dot keeps the two sorts
        // apart.
        Attachment->setItem(r, 0, new QTableWidgetItem(f.pending() ? u'.' + f.source : QString::number(f.rowId)));
        auto* item = new QTableWidgetItem(fileIcon(f.name), f.name);
        Attachment->setItem(r, 1, item);
    }
    // The last file becomes current, which after an addition is normally the new one. Callers that
    // want another row must choose it after showFiles.
    if (!files.isEmpty())
        Attachment->setCurrentCell(int(files.size()) - 1, 1);
}

// Gives the current row as an index into m_files, or -1 when there is none; callers test for a
// negative value before using it.
int TContragentDocForm::CurrentIndex() const
{
    const int r = Attachment->currentRow();
    return r >= 0 && r < Attachment->rowCount() ? r : -1;
}

void TContragentDocForm::AddFiles(const QStringList& paths)
{
    // Tested here as well as by hiding the button, because dropped files also arrive through this
    // method.
    if (!m_files->Editable())
        return;
    for (const QString& path : paths) {
        const Refusal r = m_files->Add(path);
        // A refused file is reported and the loop goes on: if the second of three is refused, the
        // first and third are still added.
        if (r)
            ShowInformation(r.title, r.html);
    }
    showFiles();
}

void TContragentDocForm::AddBtnClick()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Прикрепить файл"), QString(), QStringLiteral("Все файлы (*)"));
    // A cancelled dialog gives an empty list, which adds nothing.
    AddFiles(paths);
}

void TContragentDocForm::OpenCurrent()
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString path;
    QString shown;
    try {
        path = m_files->Fetch(i);
        if (!path.isEmpty())
            shown = OpenableCopy(ctx(), path);
    } catch (const office::OfficeError& e) {
        QApplication::restoreOverrideCursor();
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    // The wait cursor goes before any message box or outside program appears.
    QApplication::restoreOverrideCursor();
    if (path.isEmpty())
        return;
    // An empty path ended the command silently above. Here the file was fetched, so a missing
    // openable copy or a failed start is told to the user, with the name escaped because the
    // message is HTML.
    if (shown.isEmpty() || !ctx().opener().openQuietly(shown))
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось <b>открыть файл</b> ")
                                                      + m_files->files()[i].name.toHtmlEscaped() + u'.');
}

void TContragentDocForm::SendBtnClick()
{
    const CardMailer mail = FindCardMailer(host());
    QList<int> rows;
    for (const QModelIndex& i : Attachment->selectionModel()->selectedRows())
        rows << i.row();
    if (!mail || rows.isEmpty())
        return;
    // Qt gives the selected rows in no promised order; sorting puts rows picked as 4, 1, 2 into
    // list order 1, 2, 4.
    std::sort(rows.begin(), rows.end());
    ctx().CheckConnection();
    CardMail m;
    m.label = QStringLiteral("Пакет документов");
    m.recipients = {{QStringLiteral("Укажите E-mail получателя"), QString()}};
    // Only clients and performers pass their id and a send mode; for the other kinds these fields
    // keep their defaults.
    if (DocType == int(FileOwner::Client)) {
        m.sendMode = 1;
        m.clientId = ID;
    } else if (DocType == int(FileOwner::Worker)) {
        m.sendMode = 2;
        m.workerId = ID;
    }
    // Each chosen file in list order, fetched from the store.
    QStringList names;
    {
        // The inner block ends before the composer is called, so the wait cursor is gone by then.
        // Restore's destructor also takes it off if a fetch throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        for (const int r : rows) {
            const QString path = m_files->Fetch(r);
            // A file that cannot be fetched is left out without a message. Its name is skipped
            // too, so m.files and names stay in step.
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            m.files << path;
            names << m_files->files()[r].name;
        }
    }
    if (m.files.isEmpty())
        return;
    // Two files a.pdf and b.pdf give "a.pdf; b.pdf".
    m.fileNames = names.join(QStringLiteral("; "));
    mail(m);
}

void TContragentDocForm::SaveCurrentAs(const QString& target)
{
    // Does nothing without a current file or a target; an empty path from Fetch ends it as well.
    const int i = CurrentIndex();
    if (i < 0 || target.isEmpty())
        return;
    const QString path = m_files->Fetch(i);
    if (path.isEmpty())
        return;
    // The copy is made before the file it replaces goes, so that a failed
    // copy (or a target that is the file itself by another path) loses
    // nothing.
    if (const QString why = SaveFileCopy(path, target); !why.isEmpty())
        ShowInformation(QStringLiteral("Ошибка"),
                        QStringLiteral("<b>Не удалось сохранить файл</b> ") + target.toHtmlEscaped() + u'.');
}

void TContragentDocForm::SaveAsBtnClick()
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    const QString name = m_files->files()[i].name;
    // The dialog adds this suffix when the user types a name without one: for "act.pdf" a typed
    // "copy" becomes "copy.pdf". Longer suffixes are cut to ten characters.
    const QString suffix = QFileInfo(name).suffix().left(10);
    QFileDialog dialog(this, QStringLiteral("Сохранить как"), name);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveCurrentAs(dialog.selectedFiles().first());
}

void TContragentDocForm::RenameCurrent(const QString& newName)
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    const Refusal r = m_files->Rename(i, newName);
    if (r)
        ShowInformation(r.title, r.html);
    // The table is redrawn after a refusal too, so it shows the name the list really holds.
    // showFiles moves to the last row, hence the return to row i.
    showFiles();
    Attachment->setCurrentCell(i, 1);
}

void TContragentDocForm::RenameBtnClick()
{
    const int i = CurrentIndex();
    if (i < 0 || !m_files->Editable())
        return;
    ctx().CheckConnection();
    std::unique_ptr<TInputBoxForm> own;
    // The shared input box is used when there is one; otherwise a box is made for this call and
    // freed by own at the end.
    TInputBoxForm* box = InputBoxForm;
    if (!box) {
        own = std::make_unique<TInputBoxForm>();
        box = own.get();
    }
    box->setWindowTitle(QStringLiteral("Переименование файла"));
    box->InputLabel->setText(QStringLiteral("Новое наименование:"));
    // File names may be longer than the box's usual text, so the limit is raised to 255 here and
    // put back to 50 below.
    box->SetMaxLength(255);
    box->InputText->setText(m_files->files()[i].name);
    box->OKBtn->setText(QStringLiteral("Сохранить"));
    box->exec();
    const QString name = box->InputText->text();
    // Tag is 1 when the box was confirmed; any other value leaves the name alone.
    const bool confirmed = box->Tag == 1;
    // The box may be the shared one, so its caption and limit are put back even after a cancel,
    // and before RenameCurrent can show a message.
    box->OKBtn->setText(QStringLiteral("OK"));
    box->SetMaxLength(50);
    if (confirmed)
        RenameCurrent(name);
}

void TContragentDocForm::DeleteCurrent()
{
    const int i = CurrentIndex();
    if (i < 0 || !m_files->Editable())
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить файл</b> — ")
                                                                  + m_files->files()[i].name.toHtmlEscaped() + u'?'))
        return;
    // The index was taken before the question and is still that of the file named in it. The rows
    // after it move up by one, so the table is rebuilt.
    m_files->Remove(i);
    showFiles();
}

// Saves the list and closes the window only if Save reports that everything went through.
// Otherwise the window stays open and the table is redrawn from what m_files holds now, so the
// user can see the state and try again.
void TContragentDocForm::OKBtnClick()
{
    if (!m_files->Editable())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool whole = false;
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    };
    {
        // The cursor is restored at the end of this block, before the window closes, and also if
        // Save throws.
        Restore restore;
        whole = m_files->Save();
    }
    if (whole) {
        CloseWindow();
        return;
    }
    showFiles();
}

void TContragentDocForm::keyPressEvent(QKeyEvent* e)
{
    // Escape does the same as the cancel button: it closes without saving and does not reach the
    // base class.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        const QString page = docHelpPage(DocType);
        // For a kind without a help page F1 does nothing, but the key still counts as handled.
        if (!page.isEmpty())
            OpenHelpPage(ctx(), page);
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
