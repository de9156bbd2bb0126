/*
 * Shows the list of document types and the card that creates or edits one of them, for requests
 * when Mode is 1 and for contracts otherwise. Both windows read and write through a BlankTypeStore
 * built for that mode, so Mode has to be set before any data is touched. The list opens the card
 * with a type's ID, or with 0 for a new type, and hands itself over as owner. After a successful
 * save the card has the owner reload its rows. The type with ID -1 is the main one: it cannot be
 * deleted, and its card is partly or wholly locked.
 */
#include "desk/windows/BlankTypeManagerUnit.h"
#include "ui/TextLimits.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

namespace {

// The list's DependentWindows and the card's Open both use this name, so it is kept in one place.
const QString kCardName = QStringLiteral("BlankTypeEditForm");

QString star()
{
    return QStringLiteral(" <font color=\"#FF0000\">*</font>");
}

// An apostrophe typed into a field is not taken.
void noApostrophes(QLineEdit* edit)
{
    // The validator judges the whole text, so a paste that contains an apostrophe is refused
    // entirely. The field is the validator's parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), edit));
}

}  // namespace

TBlankTypeManagerForm::TBlankTypeManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("SMS")})
{
    Body->List->setSearchVisible(false);
    Body->EditBtn->setText(QStringLiteral("Редактировать"));
    // DeleteBtnClick asks for this permission again before it does anything.
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_ADV_DEL);
    DependentWindows << kCardName;
    ui::SetDesignedSize(this, {420, 360});
    ui::KeepFrameAround(this);
}

TBlankTypeManagerForm* TBlankTypeManagerForm::Open(TChildWindowHost& host, int mode, QAction* command)
{
    const QString caption = mode == 1 ? QStringLiteral("Типы заявок") : QStringLiteral("Типы договоров");
    return OpenChildWindow<TBlankTypeManagerForm>(
        host, {.name = QStringLiteral("BlankTypeManagerForm"), .command = command, .buttonCaption = caption},
        {.prepare =
             [mode, caption](TBlankTypeManagerForm& w) {
                 // ReadRows builds its store from Mode, so the mode is set here and not after the
                 // rows are loaded.
                 w.Mode = mode;
                 w.setWindowTitle(caption);
                 w.HelpPage = mode == 1 ? QStringLiteral("tipy_zayavok.html") : QStringLiteral("tipy_dogovorov.html");
                 w.Body->List->setCaption(mode == 1 ? QStringLiteral("Типы печатных заявок в системе:")
                                                    : QStringLiteral("Типы договоров на услуги в системе:"),
                                          false);
             },
         .load =
             [](TBlankTypeManagerForm& w) {
                 w.LoadData();
                 w.Body->CloseBtn->setFocus();
             }});
}

QList<catalogue::Row> TBlankTypeManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    // The third value marks the main type, the same ID -1 that DeleteBtnClick refuses.
    for (const BlankType& t : BlankTypeStore(ctx(), Mode).List())
        rows.append({t.id, t.name, t.id == -1, {}, {}, {}});
    return rows;
}

void TBlankTypeManagerForm::NewBtnClick()
{
    Body->NewBtn->setEnabled(false);
    TBlankTypeEditForm::Open(*host(), Mode, 0, this);
    Body->NewBtn->setEnabled(true);
}

void TBlankTypeManagerForm::EditBtnClick(int id)
{
    // An ID of 0 has to stop here, because the card's Open would take it as a request for a new
    // type.
    if (id == 0)
        return;
    ctx().CheckConnection();
    Body->EditBtn->setEnabled(false);
    TBlankTypeEditForm::Open(*host(), Mode, id, this);
    Body->EditBtn->setEnabled(true);
}

// The checks run from the cheapest to the final one: a row and the permission, the main type, the
// connection, the user's answer, and last the store's own refusal. The list is reloaded only when
// all of them have passed.
void TBlankTypeManagerForm::DeleteBtnClick(int id)
{
    if (id == 0 || !Body->deleteAllowed())
        return;
    if (id == -1) {
        Refused(catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> основной тип документа.")));
        return;
    }
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить тип документа?</b>")))
        return;
    if (Refused(BlankTypeStore(ctx(), Mode).Delete(id)))
        return;
    LoadData();
}

// ---- The card ----------------------------------------------------------------------

TBlankTypeEditForm::TBlankTypeEditForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    auto* col = new QVBoxLayout(this);
    BlankNameLabel = new QLabel(this);
    col->addWidget(BlankNameLabel);
    BlankName = new QLineEdit(this);
    BlankName->setObjectName(QStringLiteral("BlankName"));
    ui::LimitToFormat(BlankName, kBlankTypeNameLength, QStringLiteral("SMS"), QStringLiteral("ServiceLogin"));
    col->addWidget(BlankName);

    auto* grid = new QGridLayout;
    // Each call takes two grid rows, the caption in the given row and the field below it, so the
    // calls pass 0 and 2. The extension stands in a label beside the field and is not part of the
    // field's text.
    const auto blankRow = [this, grid](int row, const QString& caption, const QString& name) {
        grid->addWidget(new QLabel(caption + star(), this), row, 0, 1, 2);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        ui::LimitToFormat(edit, kBlankFileLength);
        noApostrophes(edit);
        grid->addWidget(edit, row + 1, 0);
        grid->addWidget(new QLabel(QStringLiteral(".doc"), this), row + 1, 1);
        return edit;
    };
    ClientBlank = blankRow(0, QStringLiteral("Бланк для клиента:"), QStringLiteral("ClientBlank"));
    WorkerBlank = blankRow(2, QStringLiteral("Бланк для исполнителя:"), QStringLiteral("WorkerBlank"));
    grid->setColumnStretch(0, 1);
    col->addLayout(grid);

    SignedLabel = new QLabel(QStringLiteral("С печатью и подписью:"), this);
    col->addWidget(SignedLabel);
    // The loop goes over the addresses of the two members, because the labels do not exist yet and
    // are created through them.
    for (ui::TLinkLabel** link : {&ClientBlankSigned, &WorkerBlankSigned}) {
        *link = new ui::TLinkLabel(QString(), this);
        (*link)->setToolTip(QStringLiteral("Скопировать в буфер обмена"));
        col->addWidget(*link);
        // The handler captures the label itself and reads its text at the moment of the click, so
        // it copies the name showSigned set last.
        ui::TLinkLabel* l = *link;
        connect(l, &ui::TLinkLabel::clicked, this, ui::Guard([l] { QApplication::clipboard()->setText(l->text()); }));
    }
    ClientBlankSigned->setObjectName(QStringLiteral("ClientBlankSigned"));
    WorkerBlankSigned->setObjectName(QStringLiteral("WorkerBlankSigned"));

    // The text depends on the mode, which the constructor does not know; Open fills in this label
    // and BlankNameLabel.
    DocNameLabel = new QLabel(this);
    DocNameLabel->setObjectName(QStringLiteral("DocNameLabel"));
    col->addWidget(DocNameLabel);
    DocName = new QLineEdit(this);
    DocName->setObjectName(QStringLiteral("DocName"));
    ui::LimitToFormat(DocName, kBlankTitleLength);
    col->addWidget(DocName);
    // The two file name fields already got this check in blankRow.
    for (QLineEdit* e : {BlankName, DocName})
        noApostrophes(e);
    col->addStretch(1);
    col->addLayout(ButtonRow());

    connect(ClientBlank, &QLineEdit::textChanged, this, [this] { showSigned(); });
    connect(WorkerBlank, &QLineEdit::textChanged, this, [this] { showSigned(); });
    // Empty new fields send no textChanged, so this first call is what hides the links and their
    // heading on a new card.
    showSigned();
    ui::SetDesignedSize(this, {440, 380});
}

// Each link follows its own field, while the heading stays as long as either field has text. With
// only the client's file name entered, the heading and the client's link show and the performer's
// link is hidden.
void TBlankTypeEditForm::showSigned()
{
    const auto follow = [](QLineEdit* blank, ui::TLinkLabel* link) {
        link->setText(SignedBlankName(blank->text()));
        link->setVisible(!blank->text().isEmpty());
    };
    follow(ClientBlank, ClientBlankSigned);
    follow(WorkerBlank, WorkerBlankSigned);
    SignedLabel->setVisible(!ClientBlank->text().isEmpty() || !WorkerBlank->text().isEmpty());
}

TBlankTypeEditForm* TBlankTypeEditForm::Open(TChildWindowHost& host, int mode, int id, TBlankTypeManagerForm* owner)
{
    BlankType t;
    // The record is read before any window is opened, so a type that can no longer be loaded ends
    // in a null result and no empty card.
    if (id != 0) {
        t = BlankTypeStore(host.app(), mode).Load(id);
        if (t.id == 0)
            return nullptr;
    }
    const bool request = mode == 1;
    const QString caption = id == 0 ? (request ? QStringLiteral("Новый тип заявки") : QStringLiteral("Новый тип договора"))
                                    : (request ? QStringLiteral("Редактирование типа заявки")
                                               : QStringLiteral("Редактирование типа договора"));
    return OpenChildWindow<TBlankTypeEditForm>(
        host, {.name = kCardName, .buttonCaption = id == 0 ? caption : caption + QStringLiteral(": ") + t.name},
        {.prepare =
             [&](TBlankTypeEditForm& w) {
                 // LoadCard below looks at Mode to decide how far to lock the main type, so the
                 // mode comes first.
                 w.Mode = mode;
                 w.OwnerForm = owner;
                 w.setWindowTitle(caption);
                 w.HelpPage = request ? QStringLiteral("tipy_zayavok.html") : QStringLiteral("tipy_dogovorov.html");
                 w.BlankNameLabel->setText((request ? QStringLiteral("Наименование типа заявки:")
                                                    : QStringLiteral("Наименование типа договора:")) +
                                           star());
                 w.DocNameLabel->setText(request ? QStringLiteral("Альтернативное наименование документа:")
                                                 : QStringLiteral("Полное наименование договора:"));
                 if (id != 0)
                     w.LoadCard(t);
             },
         .load =
             [id](TBlankTypeEditForm& w) {
                 // A new card starts in the name field. An existing one starts on OK, or on Cancel
                 // when LoadCard has disabled OK.
                 if (id == 0)
                     w.BlankName->setFocus();
                 else if (w.OKBtn->isEnabled())
                     w.OKBtn->setFocus();
                 else
                     w.CancelBtn->setFocus();
             }});
}

void TBlankTypeEditForm::LoadCard(const BlankType& t)
{
    ID = t.id;
    SetMode(1);
    // Setting the two file names below fires textChanged, which brings the signed names up to date
    // without a separate call.
    BlankName->setText(t.name);
    ClientBlank->setText(t.clientBlank);
    WorkerBlank->setText(t.workerBlank);
    DocName->setText(t.docName);
    // The main type keeps its name and both file names. For a contract the full title can still be
    // changed and saved under ID -1.
    if (t.id == -1) {
        for (QLineEdit* e : {BlankName, ClientBlank, WorkerBlank})
            e->setReadOnly(true);
        // The main request type is only shown.
        if (Mode == 1) {
            DocName->setReadOnly(true);
            OKBtn->setEnabled(false);
        }
    }
}

Refusal TBlankTypeEditForm::Store()
{
    BlankType t{ID, BlankName->text(), ClientBlank->text(), WorkerBlank->text(), DocName->text()};
    // A refusal leaves before the card's ID and the owner's list are touched, so the entered text
    // stays as it is for another try.
    if (const Refusal r = BlankTypeStore(ctx(), Mode).Store(t))
        return r;
    // The ID is taken back from the stored record, so that a card opened with 0 uses that record's
    // ID at its next save.
    ID = t.id;
    if (OwnerForm)
        OwnerForm->LoadData();
    return {};
}

}  // namespace kv
