/*
 * Shows the notes about one counterparty in a table and adds, deletes, searches and exports them.
 * Open checks the kind and sets ContactType, Client_ID and the name before LoadData runs, since
 * store() is built from them. The table is filled in LoadData alone, which the refresh link, a
 * successful add, a deletion and a change notice all call. It also fills m_entries, the source of
 * the export, while deletion takes the entry's ID from the hidden first column. Searching moves
 * the current row and hides nothing.
 */
#include "performers/windows/RelationHistoryUnit.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kRelationCaption = QStringLiteral("История взаимоотношений");

// The key that deletes one word in a line edit by default; eventFilter uses it to empty the whole
// search field.
bool ctrlBackspace(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier);
}

}  // namespace

TRelationHistoryForm::TRelationHistoryForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(kRelationCaption);
    auto* col = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    ClientName = new QLabel(this);
    ClientName->setObjectName(QStringLiteral("ClientName"));
    // A name that contains angle brackets or tags is shown as written and not read as markup.
    ClientName->setTextFormat(Qt::PlainText);
    QFont bold = ClientName->font();
    bold.setBold(true);
    ClientName->setFont(bold);
    head->addWidget(ClientName, 1);
    GridSearch = new QLineEdit(this);
    GridSearch->setObjectName(QStringLiteral("GridSearch"));
    GridSearch->setPlaceholderText(QStringLiteral(" Найти"));
    ui::LimitToFormat(GridSearch, 100);
    GridSearchNext = new QToolButton(this);
    GridSearchNext->setObjectName(QStringLiteral("GridSearchNext"));
    GridSearchNext->setArrowType(Qt::DownArrow);
    GridSearchNext->setToolTip(QStringLiteral("далее"));
    // A click must not take the focus from GridSearch: on losing it, eventFilter hides this button
    // and clears the text that the click should search for.
    GridSearchNext->setFocusPolicy(Qt::NoFocus);
    ui::KeepRoomWhenHidden(GridSearchNext);
    // Shown by eventFilter while the search field has the focus.
    GridSearchNext->hide();
    head->addWidget(GridSearch);
    head->addWidget(GridSearchNext);
    RefreshBtn = new ui::TLinkLabel(QStringLiteral("Обновить"), this);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    RefreshBtn->setToolTip(QStringLiteral("Обновить историю взаимоотношений"));
    DeleteBtn = new ui::TLinkLabel(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setToolTip(QStringLiteral("Удалить событие из истории взаимоотношений"));
    head->addWidget(RefreshBtn);
    head->addWidget(DeleteBtn);
    col->addLayout(head);

    Actions = new QTableWidget(0, 4, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels({QString(), QStringLiteral("Дата/время"), QStringLiteral("Информация"),
                                        QStringLiteral("Пользователь")});
    // Column 0 holds the entry's ID. LoadData uses it to find the selected note again and
    // DeleteBtnClick to name the note to delete, so it has to stay in the table although it is
    // hidden.
    Actions->setColumnHidden(0, true);
    Actions->verticalHeader()->hide();
    Actions->verticalHeader()->setMinimumSectionSize(22);
    Actions->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Actions->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    Actions->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->setWordWrap(true);
    col->addWidget(Actions, 1);

    col->addWidget(new QLabel(QStringLiteral("Новое событие:"), this));
    Info = new QPlainTextEdit(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setMaximumHeight(90);
    col->addWidget(Info);

    auto* buttons = new QHBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("Отправить"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    ExportBtn = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* b : {AddBtn, ExportBtn, CloseBtn})
        b->setAutoDefault(false);
    buttons->addWidget(AddBtn);
    buttons->addStretch(1);
    buttons->addWidget(ExportBtn);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);

    connect(AddBtn, &QPushButton::clicked, this, ui::Guard([this] { AddBtnClick(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(RefreshBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { LoadData(); }));
    connect(DeleteBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    // Each change of the text searches from the top again, while the arrow goes on below the
    // current row.
    connect(GridSearch, &QLineEdit::textChanged, this, [this] { Search(false); });
    connect(GridSearchNext, &QToolButton::clicked, this, ui::Guard([this] { Search(true); }));
    GridSearch->installEventFilter(this);
    // Reloads when a change to the notes' table is announced. Before Open has set Client_ID there
    // is no record to read, so the notice is passed over. The connection ends with the window,
    // because this is its context object.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == u"Взаимоотношения" && Client_ID != 0)
            ui::RunGuarded([this] { LoadData(); });
    });
    ui::SetDesignedSize(this, {620, 460});
    ui::KeepFrameAround(this);
}

TRelationHistoryForm* TRelationHistoryForm::Open(TChildWindowHost& host, int contactType, int id, const QString& name,
                                                 const QString& baseName)
{
    // An unknown kind is turned away before a window is made, so callers must be ready for a null
    // result.
    if (!IsRelationKind(contactType))
        return nullptr;
    return OpenChildWindow<TRelationHistoryForm>(
        host, {.name = baseName, .buttonCaption = kRelationCaption + QStringLiteral(": ") + name},
        {.prepare =
             [&](TRelationHistoryForm& w) {
                 // These values must be in place before the load step, because LoadData goes
                 // through store(), which reads them.
                 w.ContactType = contactType;
                 w.Client_ID = id;
                 w.ClientName->setText(name);
             },
         .load =
             [](TRelationHistoryForm& w) {
                 w.LoadData();
                 w.Actions->setFocus();
             }});
}

// Makes a new store on each call, so it follows the present ContactType and Client_ID and nothing
// has to be updated when they are set.
RelationHistoryStore TRelationHistoryForm::store() const
{
    return RelationHistoryStore(ctx(), RelationKind(ContactType), Client_ID);
}

void TRelationHistoryForm::LoadData()
{
    // Remembers the selected note by its ID and not by its row, as rows shift when notes are added
    // or removed. It is 0 when no row is selected.
    const int keep = Actions->currentRow() >= 0 && Actions->item(Actions->currentRow(), 0)
                         ? Actions->item(Actions->currentRow(), 0)->text().toInt()
                         : 0;
    // The notes are read before the table is emptied, so an exception from the read leaves the old
    // rows in view.
    m_entries = store().List();
    // Going down to 0 rows first deletes the old items and drops the current cell; the selection
    // is set again below.
    Actions->setRowCount(0);
    Actions->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const RelationEntry& e = m_entries[r];
        Actions->setItem(r, 0, new QTableWidgetItem(QString::number(e.ID)));
        auto* when = new QTableWidgetItem(RelationTimeText(e.when));
        QFont f = when->font();
        f.setBold(true);
        when->setFont(f);
        Actions->setItem(r, 1, when);
        Actions->setItem(r, 2, new QTableWidgetItem(e.info));
        Actions->setItem(r, 3, new QTableWidgetItem(e.user));
        // If note 57 was in row 0 and a newer one now stands above it, the selection moves with it
        // to row 1. A note that is no longer in the list leaves nothing selected.
        if (e.ID == keep)
            Actions->setCurrentCell(r, 1);
    }
    // Row heights depend on the wrapped text, so this comes after all the items are in place.
    Actions->resizeRowsToContents();
}

void TRelationHistoryForm::AddBtnClick()
{
    // An entirely empty field is passed over without a message; a text the store turns down is
    // answered below.
    if (Info->toPlainText().isEmpty())
        return;
    // A note of blanks only is nothing to keep.
    Refusal refused;
    // Add can fail in two ways: with refused filled in, whose own title and text are shown, or
    // without it, which is reported as a missing text. In both cases Info keeps what was typed, so
    // the user can correct it.
    if (!store().Add(Info->toPlainText(), ClientName->text(), &refused)) {
        if (refused)
            ShowInformation(refused.title, refused.html);
        else
            ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не заполнен <b>текст события</b>."));
        return;
    }
    // Reached only when the note was accepted, so a refused text is not lost.
    Info->clear();
    LoadData();
}

void TRelationHistoryForm::DeleteBtnClick()
{
    const int row = Actions->currentRow();
    // currentRow() is -1 when no row is selected, and there is then nothing to delete.
    if (row < 0 || !Actions->item(row, 0))
        return;
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить событие?</b>")))
        return;
    store().Delete(Actions->item(row, 0)->text().toInt(), ClientName->text());
    LoadData();
}

void TRelationHistoryForm::ExportBtnClick()
{
    ctx().CheckConnection();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor back on every way out: the normal end, the return in
    // the catch block and an exception that passes through. Override cursors are stacked, so each
    // one set needs exactly one restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Exports the notes as last loaded, without reading the store again. Since a search hides no
    // rows, the whole list goes out whatever the search field holds.
    const office::Workbook book = RelationHistoryWorkbook(ClientName->text(), m_entries, ctx().clock().today());
    // Only an OfficeError becomes a message here; other exceptions go on to the guard around the
    // button's handler.
    try {
        ShowDocument(ctx(), book, kRelationCaption + u' ' + ClientName->text());
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    // The return above skips this line, so a failed export is not logged as done.
    ctx().SaveToLog(QStringLiteral("Экспорт истории взаимоотношений с ") + ClientName->text());
}

void TRelationHistoryForm::Search(bool next)
{
    const QString text = GridSearch->text();
    if (text.isEmpty())
        return;
    // With row 4 current, the next search starts at row 5. With no current row, -1 + 1 gives 0,
    // the top. The search ends at the last row and does not go round to the beginning.
    const int from = next ? Actions->currentRow() + 1 : 0;
    for (int r = qMax(0, from); r < Actions->rowCount(); ++r) {
        // Starts at 1 to leave out the hidden ID: digits typed by the user would otherwise match
        // rows for no visible reason.
        for (int c = 1; c <= 3; ++c) {
            if (Actions->item(r, c) && Actions->item(r, c)->text().contains(text, Qt::CaseInsensitive)) {
                // Making the match the current row is also what lets the arrow continue below it.
                Actions->setCurrentCell(r, 1);
                Actions->scrollToItem(Actions->item(r, 1), QAbstractItemView::PositionAtCenter);
                return;
            }
        }
    }
}

void TRelationHistoryForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("istoriya_vzaimootnosheniy.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

bool TRelationHistoryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridSearch) {
        // Each visit to the search field starts empty. clear() sets off Search(false) through
        // textChanged, but that returns at once on an empty text, so the selected row stays.
        if (event->type() == QEvent::FocusIn) {
            GridSearch->clear();
            GridSearchNext->show();
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field drops the text but keeps the row that was found selected, ready
            // for deletion.
            GridSearchNext->hide();
            GridSearch->clear();
        } else if (event->type() == QEvent::KeyPress && ctrlBackspace(static_cast<QKeyEvent*>(event))) {
            // Returning true keeps the key from the line edit, whose own handling would otherwise
            // follow. The focus events above are not held back, as the edit needs them itself.
            GridSearch->clear();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

}  // namespace kv
