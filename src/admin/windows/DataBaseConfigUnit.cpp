/*
 * Shows the database path and the backup settings, and hands them over together when the user
 * applies them. The constructor takes the path from the environment, LoadData the rest from the
 * settings, so LoadData must run before OKBtnClick, which would otherwise pass on the
 * constructor's empty defaults. Edits wait in the widgets and in UserGroup until OKBtnClick
 * collects them for ApplyDatabaseSettings. Clearing the time of the last copy is the exception: it
 * is written at once and "Отмена" does not bring it back. The user list is edited in a second
 * window, which reports back through a callback.
 */
#include "admin/windows/DataBaseConfigUnit.h"

#include "admin/windows/UserGroupUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The label shows rich text because of the tags, so the caption is escaped: a "<" or "&" in it
// appears as a character and is not read as markup.
QLabel* bold(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"), parent);
}

}  // namespace

TDataBaseConfigForm::TDataBaseConfigForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Настройки базы данных"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Путь к базе данных:"), this));
    auto* pathRow = new QHBoxLayout;
    Path = new QLineEdit(this);
    Path->setObjectName(QStringLiteral("Path"));
    pathRow->addWidget(Path, 1);
    BrowseBtn = new ui::TLinkLabel(QStringLiteral("<b>Указать</b>"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setToolTip(QStringLiteral("Открыть файл базы данных"));
    pathRow->addWidget(BrowseBtn);
    DefaultBtn = new ui::TLinkLabel(QStringLiteral("По умолчанию"), this);
    DefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
    pathRow->addWidget(DefaultBtn);
    col->addLayout(pathRow);

    col->addSpacing(8);
    col->addWidget(bold(QStringLiteral("Резервное копирование"), this));
    auto* modes = new QHBoxLayout;
    // The group makes the buttons exclusive. A button's place in the array is the stored mode:
    // LoadData checks BackupMode[Mode] and OKBtnClick stores the index, so "Еженедельно" is 2.
    // Reordering the captions would give settings already stored another meaning.
    auto* group = new QButtonGroup(this);
    const QString captions[4] = {QStringLiteral("Выкл."), QStringLiteral("Ежедневно"), QStringLiteral("Еженедельно"),
                                 QStringLiteral("Ежемесячно")};
    for (int i = 0; i < 4; ++i) {
        BackupMode[i] = new QRadioButton(captions[i], this);
        BackupMode[i]->setObjectName(QStringLiteral("BackupMode%1").arg(i));
        group->addButton(BackupMode[i], i);
        modes->addWidget(BackupMode[i]);
    }
    // One mode is checked from the start, so the exclusive group never stands without a choice,
    // even before LoadData.
    BackupMode[0]->setChecked(true);
    modes->addStretch(1);
    UserGroupBtn = new ui::TLinkLabel(QStringLiteral("Пользователи"), this);
    UserGroupBtn->setObjectName(QStringLiteral("UserGroupBtn"));
    UserGroupBtn->setToolTip(QStringLiteral("Настроить список пользователей, по окончанию работы которых выполняется "
                                            "резервное копирование базы"));
    modes->addWidget(UserGroupBtn);
    col->addLayout(modes);
    auto* last = new QHBoxLayout;
    last->addWidget(bold(QStringLiteral("Последняя копия:"), this));
    BackupLastTime = new QLabel(QStringLiteral("(нет)"), this);
    BackupLastTime->setObjectName(QStringLiteral("BackupLastTime"));
    last->addWidget(BackupLastTime);
    ClearBackupLastTimeBtn = new ui::TLinkLabel(QStringLiteral("Сброс"), this);
    ClearBackupLastTimeBtn->setObjectName(QStringLiteral("ClearBackupLastTimeBtn"));
    ClearBackupLastTimeBtn->setToolTip(
        QStringLiteral("Стереть отметку о последней копии для создания новой при закрытии программы"));
    // Hidden until LoadData finds a time that could be cleared.
    ClearBackupLastTimeBtn->hide();
    last->addWidget(ClearBackupLastTimeBtn);
    last->addStretch(1);
    col->addLayout(last);
    col->addWidget(new QLabel(QStringLiteral("Папка для сохранения резервной копии:"), this));
    auto* folderRow = new QHBoxLayout;
    BackupPath = new QLineEdit(this);
    BackupPath->setObjectName(QStringLiteral("BackupPath"));
    folderRow->addWidget(BackupPath, 1);
    SelectFolderBtn = new ui::TLinkLabel(QStringLiteral("<b>Указать</b>"), this);
    SelectFolderBtn->setObjectName(QStringLiteral("SelectFolderBtn"));
    SelectFolderBtn->setToolTip(QStringLiteral("Указать папку для резервного копирования"));
    folderRow->addWidget(SelectFolderBtn);
    col->addLayout(folderRow);
    auto* note = new QLabel(QStringLiteral("по умолчанию — в папке с программой, в Резервные копии"), this);
    note->setWordWrap(true);
    col->addWidget(note);
    col->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont b = OKBtn->font();
    b.setBold(true);
    OKBtn->setFont(b);
    CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);

    Path->setText(QDir::toNativeSeparators(ctx.env().WorkBase));
    // Must be the same name under which UserGroupBtnClick opens the user list.
    DependentWindows = {QStringLiteral("DataUserGroupForm")};
    // The window closes only on a true result. If OKBtnClick refuses or throws, stored keeps its
    // false and the window stays with everything the user entered.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        bool stored = false;
        ui::RunGuarded([this, &stored] { stored = OKBtnClick(); });
        if (stored)
            CloseWindow();
    });
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(BrowseBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { BrowseBtnClick(); }));
    connect(DefaultBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { DefaultBtnClick(); }));
    connect(SelectFolderBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectFolderBtnClick(); }));
    connect(ClearBackupLastTimeBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { ClearBackupLastTimeBtnClick(); }));
    connect(UserGroupBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { UserGroupBtnClick(); }));
    ui::SetDesignedSize(this, {520, 300});
}

TDataBaseConfigForm* TDataBaseConfigForm::Open(TChildWindowHost& host, const DatabaseUpgrade& upgrade, QAction* command)
{
    // upgrade is captured by value, so the lambda does not depend on the caller's object.
    return OpenChildWindow<TDataBaseConfigForm>(
        host, {.name = QStringLiteral("DataBaseConfigForm"), .single = true, .command = command},
        {.prepare = [upgrade](TDataBaseConfigForm& w) { w.Upgrade = upgrade; },
         .load =
             [](TDataBaseConfigForm& w) {
                 w.LoadData();
                 w.OKBtn->setFocus();
             }});
}

void TDataBaseConfigForm::LoadData()
{
    ctx().CheckConnection();
    const BackupSettings b = LoadBackupSettings(ctx().settings());
    BackupMode[b.Mode]->setChecked(true);
    BackupPath->setText(b.Path);
    // Kept in the member, since no widget of this window shows it; the user list changes this copy
    // and OKBtnClick stores it.
    UserGroup = b.UserGroup;
    // An empty time means that there is no copy on record; the reset link is then hidden, as there
    // is nothing to clear.
    BackupLastTime->setText(b.LastTime.isEmpty() ? QStringLiteral("(нет)") : b.LastTime);
    ClearBackupLastTimeBtn->setVisible(!b.LastTime.isEmpty());
}

// Cancelling leaves the path as it was. A chosen file only changes the text; the program moves to
// it no earlier than OKBtnClick, which is why the focus goes to that button.
void TDataBaseConfigForm::BrowseBtnClick()
{
    const QString file = ChooseFile ? ChooseFile()
                                    : QFileDialog::getOpenFileName(this, QStringLiteral("Укажите файл базы данных..."),
                                                                   QString(),
                                                                   QStringLiteral("Базы данных Kalvaro (*.KV)"));
    if (file.isEmpty())
        return;
    Path->setText(QDir::toNativeSeparators(file));
    OKBtn->setFocus();
}

void TDataBaseConfigForm::DefaultBtnClick()
{
    // Reads the same source as the constructor, so a path typed or picked but not yet applied is
    // dropped in favour of the file named in the environment.
    Path->setText(QDir::toNativeSeparators(ctx().env().WorkBase));
}

void TDataBaseConfigForm::SelectFolderBtnClick()
{
    // Cancelled, the default folder.
    const QString folder = ChooseFolder ? ChooseFolder()
                                        : QFileDialog::getExistingDirectory(this, QStringLiteral("Куда сохранять:"));
    // Unlike BrowseBtnClick, an empty answer is not skipped: cancelling empties the field, and
    // OKBtnClick then passes on an empty backup path.
    BackupPath->setText(QDir::toNativeSeparators(folder));
}

// Without the right nothing happens, and no message is shown. The label and the link change last,
// so if the connection check or the clearing throws, the window still shows the old time.
void TDataBaseConfigForm::ClearBackupLastTimeBtnClick()
{
    if (!ctx().rights().ACCESS_CONTROL_SYSTEM)
        return;
    ctx().CheckConnection();
    ClearBackupLastTime(ctx().settings());
    BackupLastTime->setText(QStringLiteral("(нет)"));
    ClearBackupLastTimeBtn->hide();
}

// Returns the opened list window, or null when this window has no host to open it in.
QWidget* TDataBaseConfigForm::UserGroupBtnClick()
{
    if (!host())
        return nullptr;
    // The list window may still be open when this one is gone. The QPointer then turns null and
    // the callback drops the list instead of writing into a deleted window.
    QPointer<TDataBaseConfigForm> self(this);
    // A local copy on purpose: naming the member inside the [=] lambda would capture this, and the
    // lambda would then depend on the window being alive.
    const QString data = UserGroup;
    return OpenChildWindow<TUserGroupForm>(
        *host(), {.name = QStringLiteral("DataUserGroupForm"),
                  .buttonCaption = QStringLiteral("Резервное копирование: Пользователи")},
        {.prepare =
             [=](TUserGroupForm& w) {
                 w.GroupType = UserGroupKind::BackupUsers;
                 w.CurGroupData = data;
                 w.OnDone = [self](const QString& list) {
                     if (self)
                         self->UserGroup = list;
                 };
             },
         .load =
             [](TUserGroupForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

// Returns false only when the settings were refused; a note after success still gives true, so the
// window closes. Errors thrown on the way are left to the caller, which runs this guarded.
bool TDataBaseConfigForm::OKBtnClick()
{
    BackupSettings b;
    // Turns the checked button back into its number: with "Ежемесячно" checked, i is 3 and so is
    // Mode.
    for (int i = 0; i < 4; ++i)
        if (BackupMode[i]->isChecked())
            b.Mode = i;
    b.Path = BackupPath->text().trimmed();
    b.UserGroup = UserGroup;
    // The field shows the path in the system's own form, so the separators are turned back first:
    // on Windows "D:\Base\Main.KV" is passed on as "D:/Base/Main.KV".
    const DatabaseSwitchResult r = ApplyDatabaseSettings(ctx(), QDir::fromNativeSeparators(Path->text()), b, Upgrade);
    if (r.refusal) {
        ShowInformation(r.refusal.title, r.refusal.html);
        return false;
    }
    // The opener is told only once nothing was refused, and before the note is shown.
    if (OnApplied)
        OnApplied();
    if (!r.note.isEmpty())
        ShowInformation(QStringLiteral("Настройки базы данных"), r.note);
    return true;
}

void TDataBaseConfigForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without applying, as "Отмена" does.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("baza_dannyh.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
