/*
 * Runs the documents page of the order window: a grid of marks per document kind, the list of
 * attached files and the panel of payment documents. The order's record in the window model is the
 * real state, and both tables are rebuilt from it by LoadDocData and LoadFiles. Edits in the grid
 * pass through cellChanged into the record, and a changed done mark or date goes on to
 * applyAction. Rows of the grid match m_kinds and rows of the file list match record.Files by
 * index, so a table must be refilled whenever its list changes. While the code itself writes into
 * the grid, m_filling is above zero and cellChanged stays silent.
 */
#include "order/windows/OrderDocumentsPage.h"

#include "clients/windows/DocumentManagerUnit.h"
#include "order/OrderFiles.h"
#include "order/ParcelTracking.h"
#include "order/windows/OrderPayDocsPanel.h"
#include "order/windows/OrderUnit.h"
#include "performers/CounterpartyFiles.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Used both to show dates and to read them back, so it has to agree with the input mask in
// MarkDelegate.
const QString kMarkDateFormat = QStringLiteral("dd.MM.yyyy");

// The editors of the marks: texts limited to what their columns hold, the
// date as "dd.mm.yyyy".
class MarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the number, note and date cells carry the editable flag, so the second branch sees just
    // the number and the note.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const override
    {
        auto* e = new QLineEdit(parent);
        if (i.column() == OrderDocumentsPage::ColDate)
            e->setInputMask(QStringLiteral("99.99.9999;_"));
        else
            ui::LimitToColumn(e, QStringLiteral("Доставлены"),
                              i.column() == OrderDocumentsPage::ColNumber ? QStringLiteral("НомерДокумента")
                                                                          : QStringLiteral("Комментарий"));
        return e;
    }
};

QTableWidgetItem* markCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without Qt::ItemIsEditable the grid's edit triggers pass this cell by.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QPushButton* fileButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

}  // namespace

OrderDocumentsPage::OrderDocumentsPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("DocPage"));
    // The count and the header labels follow the order of the Col* constants; a new column has to
    // be added in all three places.
    DocGrid = new QTableWidget(0, 9, m_page);
    DocGrid->setObjectName(QStringLiteral("DocGrid"));
    DocGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование документа"), QStringLiteral("№ документа"),
                                        QStringLiteral("Примечание"), QStringLiteral("Выполнено"), QStringLiteral("Дата"),
                                        QString(), QString(), QString()});
    for (int c : {ColId, ColAction, ColTracking, ColRowId})
        DocGrid->setColumnHidden(c, true);
    DocGrid->verticalHeader()->hide();
    DocGrid->verticalHeader()->setDefaultSectionSize(21);
    // Sets the mode of every column, so it must come before the line that makes the note column
    // stretch, or it would undo it.
    DocGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DocGrid->horizontalHeader()->setSectionResizeMode(ColNote, QHeaderView::Stretch);
    DocGrid->setColumnWidth(ColName, 300);
    DocGrid->setColumnWidth(ColNumber, 210);
    DocGrid->setColumnWidth(ColDone, 110);
    DocGrid->setColumnWidth(ColDate, 110);
    // The view does not take ownership of a delegate, so the grid is given as its parent to have
    // it deleted along with it.
    DocGrid->setItemDelegate(new MarkDelegate(DocGrid));
    DocGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DocGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // itemChanged also fires for changes made by code, which is why the fills are bracketed with
    // m_filling.
    connect(DocGrid, &QTableWidget::itemChanged, this, &OrderDocumentsPage::cellChanged);
    // A press on the envelope of a tracked kind asks for the item's status.
    m_docGridWatch.emplace(DocGrid);
    // Mouse presses arrive at the viewport, not at the table itself. m_docGridWatch is set before
    // the filter is installed because eventFilter dereferences it for each event it receives.
    DocGrid->viewport()->installEventFilter(this);
    // These limits bound how long TrackRow waits for the parcel service.
    ParcelOptions.connectTimeoutSeconds = 10;
    ParcelOptions.timeoutSeconds = 30;

    Attachments = new QTableWidget(0, 2, m_page);
    Attachments->setObjectName(QStringLiteral("Attachments"));
    Attachments->setColumnHidden(0, true);
    Attachments->horizontalHeader()->hide();
    Attachments->horizontalHeader()->setStretchLastSection(true);
    Attachments->verticalHeader()->hide();
    Attachments->verticalHeader()->setDefaultSectionSize(22);
    Attachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Attachments->setSelectionBehavior(QAbstractItemView::SelectRows);
    Attachments->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Attachments, &QTableWidget::itemSelectionChanged, this, &OrderDocumentsPage::fileChosen);
    // The lambda drops the row and column of the signal: the double click has already selected the
    // row, and the command works on the selection.
    connect(Attachments, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OpenFileBtnClick(); }));

    AddFileBtn = fileButton("AddFileBtn", QStringLiteral("Добавить"), m_page);
    OpenFileBtn = fileButton("OpenFileBtn", QStringLiteral("Открыть"), m_page);
    SaveFileBtn = fileButton("SaveFileBtn", QStringLiteral("Сохранить как"), m_page);
    RenameBtn = fileButton("RenameBtn", QStringLiteral("Изменить"), m_page);
    DelFileBtn = fileButton("DelFileBtn", QStringLiteral("Удалить"), m_page);
    connect(AddFileBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderDocumentsPage::AddFileBtnClick));
    connect(OpenFileBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderDocumentsPage::OpenFileBtnClick));
    connect(SaveFileBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderDocumentsPage::SaveFileBtnClick));
    connect(RenameBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderDocumentsPage::RenameBtnClick));
    connect(DelFileBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderDocumentsPage::DelFileBtnClick));
    SendDocsBtn = fileButton("SendDocsBtn", QStringLiteral("Отправить @"), m_page);
    SendDocsBtn->setToolTip(QStringLiteral("Отправить файлы по E-mail"));
    connect(SendDocsBtn, &QPushButton::clicked, this, ui::Guard([this] { SendDocsBtnClick(); }));

    DocManagerBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), m_page);
    DocManagerBtn->setObjectName(QStringLiteral("DocEditBtn"));
    DocManagerBtn->setToolTip(QStringLiteral("Виды документов"));
    connect(DocManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &OrderDocumentsPage::DocManagerBtnClick));
    // Kinds added, changed or deleted in their catalogue show at once.
    connect(&w.ctx().notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == QStringLiteral("ВидыДокументов"))
            LoadDocData();
    });

    auto* v = new QVBoxLayout(m_page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Контроль движения документов:"), m_page));
    head->addStretch(1);
    head->addWidget(DocManagerBtn);
    v->addLayout(head);
    v->addWidget(DocGrid, 3);
    auto* filesRow = new QHBoxLayout;
    filesRow->addWidget(new QLabel(QStringLiteral("Привязанные файлы:"), m_page));
    filesRow->addStretch(1);
    for (QPushButton* b : {AddFileBtn, OpenFileBtn, SaveFileBtn, RenameBtn, DelFileBtn, SendDocsBtn})
        filesRow->addWidget(b);
    v->addLayout(filesRow);
    v->addWidget(Attachments, 2);
    PayDocs = new OrderPayDocsPanel(w, m_page);
    v->addWidget(PayDocs, 2);

    // The dialogs are kept as function members, and the commands test them before the call: an
    // empty PickFiles counts as no files chosen, while an empty PickSavePath or AskNewName ends
    // its command.
    PickFiles = [this] {
        return QFileDialog::getOpenFileNames(m_page, QStringLiteral("Добавить файл"), QString(), QStringLiteral("Все файлы (*)"));
    };
    PickSavePath = [this](const QString& proposed) {
        QFileDialog dialog(m_page, QStringLiteral("Сохранить как"), proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The question about a file that is there is asked by the command.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Completes a name typed without an extension: with "act.pdf" proposed, "copy" becomes
        // "copy.pdf". The length is cut to 10 so that a long tail after a dot is not taken over
        // whole.
        dialog.setDefaultSuffix(QFileInfo(proposed).suffix().left(10));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    AskNewName = [](const QString& current) -> std::optional<QString> {
        std::unique_ptr<TInputBoxForm> own;
        // The shared input box is used when there is one; otherwise a temporary box is made, which
        // own deletes on return.
        TInputBoxForm* box = InputBoxForm;
        if (!box) {
            own = std::make_unique<TInputBoxForm>();
            box = own.get();
        }
        box->setWindowTitle(QStringLiteral("Переименование файла"));
        box->InputLabel->setText(QStringLiteral("Новое наименование:"));
        // Raised before the current name is put in, so that a name longer than the usual 50
        // characters fits.
        box->SetMaxLength(255);
        box->InputText->setText(current);
        box->OKBtn->setText(QStringLiteral("Сохранить"));
        box->exec();
        // The answer is taken before the box is put back. The caption and the limit of 50 are
        // restored because the shared box serves other questions too.
        const QString name = box->InputText->text();
        const bool confirmed = box->Tag == 1;
        box->OKBtn->setText(QStringLiteral("OK"));
        box->SetMaxLength(50);
        // No value means the question was cancelled, which differs from a confirmed empty name;
        // that one goes on to the check in RenameFile.
        if (!confirmed)
            return std::nullopt;
        return name;
    };
}

// ---- The marks of the documents -------------------------------------------------------------

void OrderDocumentsPage::DocManagerBtnClick()
{
    // LoadDocData hides the link from users without the right, so the hidden state is the
    // permission here. isHidden tells only of an explicit hide, whereas isVisible would also be
    // false while another page is in front.
    if (DocManagerBtn->isHidden() || !m_w.host())
        return;
    m_w.Model().ctx().CheckConnection();
    TDocumentManagerForm::Open(*m_w.host());
}

bool OrderDocumentsPage::docsEditable() const
{
    const OrderWindowModel& m = m_w.Model();
    // Both are needed: a window open for changes and the user's right to change the control marks.
    return !m.viewOnly() && m.ctx().rights().FIELD_CONTROL.Change;
}

int OrderDocumentsPage::rowOfKind(int kindId) const
{
    // The index found is also the row in DocGrid, because LoadDocData adds one row per kind in the
    // same order. -1 means the kind is not in the list.
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].kindId == kindId)
            return i;
    return -1;
}

void OrderDocumentsPage::LoadDocData()
{
    // A counter, not a flag, so a fill started inside another one does not switch cellChanged back
    // on too early.
    ++m_filling;
    OrderWindowModel& m = m_w.Model();
    m_kinds = ActiveDocumentKinds(m.ctx().db());
    DocManagerBtn->setVisible(m.rules.visible(QStringLiteral("DocEditBtn")) && m.ctx().rights().ACCESS_EDITOR_DOC);
    // Decided once for the whole fill. A later change of the rights shows only after the next
    // load, so cellChanged asks docsEditable again.
    const Qt::ItemFlags edit = docsEditable() ? Qt::ItemIsEditable : Qt::ItemFlags();
    DocGrid->setRowCount(0);
    for (const DocumentKindRow& k : m_kinds) {
        // A kind the order has no row for keeps this empty row and is shown with blank marks;
        // merely showing it adds nothing to the record.
        OrderDocumentRow row;
        for (const OrderDocumentRow& r : m.record.Documents)
            if (r.kindId == k.kindId)
                row = r;
        const int n = DocGrid->rowCount();
        DocGrid->insertRow(n);
        DocGrid->setItem(n, ColId, markCell(QString::number(k.kindId)));
        auto* name = markCell(k.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        if (k.tracking) {
            name->setIcon(ui::RibbonIcon(QStringLiteral("mail"), false, 16));
            name->setToolTip(QStringLiteral("Узнать статус почтового отправления"));
        }
        DocGrid->setItem(n, ColName, name);
        for (int c : {ColNumber, ColNote}) {
            auto* t = new QTableWidgetItem(c == ColNumber ? row.number : row.comment);
            t->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | edit);
            DocGrid->setItem(n, c, t);
        }
        auto* done = new QTableWidgetItem;
        // The done cell is switched by its check box and gets no text editor, so it has the
        // checkable flag in place of the editable one. Without the right the mark still shows but
        // cannot be clicked.
        done->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (edit ? Qt::ItemIsUserCheckable : Qt::ItemFlags()));
        done->setCheckState(row.delivered ? Qt::Checked : Qt::Unchecked);
        DocGrid->setItem(n, ColDone, done);
        // A date is shown only together with the done mark, even if the row holds one without it.
        auto* date = new QTableWidgetItem(row.delivered && row.deliveredAt.isValid() ? row.deliveredAt.toString(kMarkDateFormat) : QString());
        date->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | edit);
        date->setTextAlignment(Qt::AlignCenter);
        DocGrid->setItem(n, ColDate, date);
        // The last three columns are hidden text copies. cellChanged, TrackRow and applyAction
        // take the action and the tracking flag from m_kinds, not from these cells.
        DocGrid->setItem(n, ColAction, markCell(k.action));
        DocGrid->setItem(n, ColTracking, markCell(k.tracking ? QStringLiteral("1") : QStringLiteral("0")));
        DocGrid->setItem(n, ColRowId, markCell(row.rowId > 0 ? QString::number(row.rowId) : QString()));
    }
    --m_filling;
}

void OrderDocumentsPage::cellChanged(QTableWidgetItem* item)
{
    // Leaves out writes made by the code and a row beyond m_kinds, which would otherwise be used
    // as an index just below.
    if (m_filling > 0 || !item || item->row() < 0 || item->row() >= m_kinds.size())
        return;
    if (!docsEditable()) {
        // The reload puts the recorded values back. It is queued because refilling the grid here
        // would delete the item whose change signal is still being handled.
        QMetaObject::invokeMethod(this, &OrderDocumentsPage::LoadDocData, Qt::QueuedConnection);
        return;
    }
    OrderWindowModel& m = m_w.Model();
    const int row = item->row();
    // A reference into the order's record, so the assignments below change the order itself; the
    // database gets them with the order's save.
    OrderDocumentRow& d = DocumentRowOf(m.record.Documents, m_kinds[row]);
    switch (item->column()) {
    case ColNumber:
        d.number = db::LeftText(item->text(), 255);
        return;
    case ColNote:
        d.comment = db::LeftText(item->text(), 255);
        return;
    case ColDone: {
        d.delivered = item->checkState() == Qt::Checked;
        // Ticking the mark dates it today at midnight, and taking it off clears the date, so a row
        // not done keeps no date from this path.
        d.deliveredAt = d.delivered ? QDateTime(m.ctx().clock().now().date(), QTime(0, 0)) : QDateTime();
        // Without the guard this setText would come back through the date branch, and applyAction
        // would run twice for one click.
        ++m_filling;
        DocGrid->item(row, ColDate)->setText(d.delivered ? d.deliveredAt.toString(kMarkDateFormat) : QString());
        --m_filling;
        applyAction(row);
        return;
    }
    case ColDate: {
        const QString text = item->text().trimmed();
        const QDate day = QDate::fromString(text, kMarkDateFormat);
        // The date must exist in full: 31.02.2024 brings the message and the cell returns to its
        // earlier text. The masked editor gives ".." when all digits are erased, which is why that
        // text counts as empty below.
        if (!day.isValid()) {
            // An emptied date changes nothing: the done mark keeps its date.
            if (!text.isEmpty() && text != u"..")
                m.messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                             QStringLiteral("Дата <b>указана неверно</b>: ") + text.toHtmlEscaped());
            ++m_filling;
            item->setText(d.delivered && d.deliveredAt.isValid() ? d.deliveredAt.toString(kMarkDateFormat) : QString());
            --m_filling;
            return;
        }
        // A valid date also sets the done mark, so the two cells never disagree after an edit
        // here.
        d.delivered = true;
        d.deliveredAt = QDateTime(day, QTime(0, 0));
        ++m_filling;
        DocGrid->item(row, ColDone)->setCheckState(Qt::Checked);
        --m_filling;
        applyAction(row);
        return;
    }
    default:
        return;
    }
}

bool OrderDocumentsPage::eventFilter(QObject* watched, QEvent* e)
{
    // The press is only watched: the base call at the end lets the grid handle it, so the cell is
    // selected as usual.
    if (m_docGridWatch->from(watched) && e->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex at = DocGrid->indexAt(me->position().toPoint());
        if (at.isValid() && at.column() == ColName && at.row() < m_kinds.size() && m_kinds[at.row()].tracking) {
            // The envelope stands at the cell's left.
            const QRect cell = DocGrid->visualRect(at);
            if (me->position().toPoint().x() < cell.left() + DocGrid->iconSize().width() + 8) {
                const int row = at.row();
                // Queued so that the grid finishes with the mouse press before the request and its
                // message boxes start. The row travels by value and TrackRow checks it again, as
                // the grid may have been refilled in between.
                QMetaObject::invokeMethod(this, ui::Guard([this, row] { TrackRow(row); }), Qt::QueuedConnection);
            }
        }
    }
    return QObject::eventFilter(watched, e);
}

void OrderDocumentsPage::TrackRow(int row)
{
    if (row < 0 || row >= m_kinds.size() || !m_kinds[row].tracking || !DocGrid->item(row, ColNumber))
        return;
    // The number is read from the cell and trimmed; a row without a number is passed over without
    // a message.
    const QString number = DocGrid->item(row, ColNumber)->text().trimmed();
    if (number.isEmpty())
        return;
    OrderWindowModel& m = m_w.Model();
    // Anything under 10 characters is refused without asking the service: "12345" gets the message
    // at once.
    if (number.size() < 10) {
        m.messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                     QStringLiteral("<b>Не удается получить статус</b> почтового отправления."));
        return;
    }
    // Asked and read off the window's thread, under the busy mark.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::optional<TrackInfo> found = TrackParcelInfo(m.ctx().env().Settings.parcelHost, number, ParcelOptions);
    QApplication::restoreOverrideCursor();
    if (!found) {
        m.messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                     QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
        return;
    }
    const TrackInfo& info = *found;
    // An item still on its way is only reported. The record and the grid stay as they were.
    if (!info.done) {
        m.messages().ShowInformation(QStringLiteral("Статус почтового отправления"),
                                     u"<b>" + info.status.toHtmlEscaped() + QStringLiteral("</b><br><br>") +
                                         info.at.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
        return;
    }
    // The status may be asked in a view-only window too, but only a user who can change the marks
    // has the result written into the order.
    if (!docsEditable())
        return;
    // Delivered: the row is done at the item's moment, the status its note.
    OrderDocumentRow& d = DocumentRowOf(m.record.Documents, m_kinds[row]);
    d.delivered = true;
    // Only the day is kept, as with marks made by hand: delivery on 05.03.2024 at 14:35 is stored
    // as 05.03.2024 00:00.
    d.deliveredAt = QDateTime(info.at.date(), QTime(0, 0));
    d.comment = db::LeftText(info.status, 255);
    // The guard matters here: setting the check state would otherwise run the done branch of
    // cellChanged, which would replace the delivery date with today's.
    ++m_filling;
    DocGrid->item(row, ColDone)->setCheckState(Qt::Checked);
    DocGrid->item(row, ColDate)->setText(d.deliveredAt.toString(kMarkDateFormat));
    DocGrid->item(row, ColNote)->setText(d.comment);
    --m_filling;
    // Called by hand, since the guarded writes above did not reach cellChanged.
    applyAction(row);
}

void OrderDocumentsPage::applyAction(int row)
{
    OrderWindowModel& m = m_w.Model();
    const DocumentKindRow& k = m_kinds[row];
    OrderDocumentRow& d = DocumentRowOf(m.record.Documents, k);
    // Runs after the row's mark and date are already set, as both are handed over. For a mark
    // taken off, the date passed is a null QDate.
    const DocActionResult r = ApplyDocAction(m.record, k.action, d.delivered, d.deliveredAt.date());
    // The result tells which side's payment term has come due to be added; both, one or neither
    // may be set.
    if (r.clientTerm)
        m.AddDueTerm(PaySide::Client, true);
    if (r.workerTerm)
        m.AddDueTerm(PaySide::Worker, true);
    // The window is told about the change only for kinds whose action text has exactly five
    // characters.
    if (k.action.size() == 5)
        m_w.PageMarksChanged();
}

// ---- Attached files ----------------------------------------------------------------------------

void OrderDocumentsPage::LoadFiles()
{
    const OrderWindowModel& m = m_w.Model();
    // What is remembered is the row number, not the file. The row is selected again after the
    // refill if it still exists.
    const int current = currentFile();
    Attachments->setRowCount(0);
    QFileIconProvider icons;
    for (const OrderFileRow& f : m.record.Files) {
        const int n = Attachments->rowCount();
        Attachments->insertRow(n);
        // The hidden cell tells the two sorts of file apart: a dot and the source path for one
        // added since the last save, the stored name for the others.
        Attachments->setItem(n, 0, markCell(f.added() ? u'.' + f.sourcePath : f.storedName));
        auto* name = markCell(f.name);
        name->setIcon(icons.icon(QFileInfo(f.name)));
        Attachments->setItem(n, 1, name);
    }
    if (current >= 0 && current < Attachments->rowCount())
        Attachments->selectRow(current);
    const bool any = Attachments->rowCount() > 0;
    const bool canChange = !m.viewOnly();
    // Visibility is settled here from the rules and the presence of files, and whether a button is
    // enabled is settled in fileChosen from the selected row.
    AddFileBtn->setVisible(canChange && m.rules.editable(QStringLiteral("AddFileBtn")));
    OpenFileBtn->setVisible(any);
    SaveFileBtn->setVisible(any);
    RenameBtn->setVisible(any && canChange && m.rules.editable(QStringLiteral("RenameBtn")));
    DelFileBtn->setVisible(any && canChange && m.rules.editable(QStringLiteral("DelFileBtn")));
    // Shown only if the host offers a mailer for order files; SendDocsBtnClick looks it up again
    // at the click.
    SendDocsBtn->setVisible(any && bool(FindOrderFilesMailer(m_w.host())));
    // Called directly because an empty list, or one with no row selected again, need not raise a
    // selection change, and the buttons would keep their old state.
    fileChosen();
}

int OrderDocumentsPage::currentFile() const
{
    const QList<QTableWidgetItem*> chosen = Attachments->selectedItems();
    if (chosen.isEmpty())
        return -1;
    const int row = chosen.first()->row();
    // The list may still show rows the record no longer has. After the last of 3 files is removed,
    // row 2 is not below the new size 2, so the answer is -1 and not an index past the end.
    return row < m_w.Model().record.Files.size() ? row : -1;
}

void OrderDocumentsPage::fileChosen()
{
    const int i = currentFile();
    const OrderWindowModel& m = m_w.Model();
    // A stored file is removed only with the right to remove the order's
    // documents; a file added since the last save always.
    DelFileBtn->setEnabled(i >= 0 && (m.record.Files[i].added() || m.ctx().rights().ACCESS_ORDER_DOC_DEL));
    // Opening, saving and renaming need just a chosen file; the further limits on renaming are
    // checked in RenameFile.
    for (QPushButton* b : {OpenFileBtn, SaveFileBtn, RenameBtn})
        b->setEnabled(i >= 0);
}

void OrderDocumentsPage::AddFileBtnClick()
{
    if (AddFileBtn->isHidden())
        return;
    // A cancelled dialog gives an empty list, and AddFiles then only redraws the files.
    AddFiles(PickFiles ? PickFiles() : QStringList());
}

void OrderDocumentsPage::AddFiles(const QStringList& paths)
{
    OrderWindowModel& m = m_w.Model();
    // The right to the files holds here too, not only on the buttons.
    if (m.viewOnly() || !m.rules.editable(QStringLiteral("AddFileBtn")) || !m.rules.visible(QStringLiteral("DocPage")))
        return;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Folders and files that have vanished since the choice are skipped without a message.
        if (!info.isFile())
            continue;
        const QString name = info.fileName();
        // Checked against the record as it grows: of two files with the same name picked from
        // different folders, the second is judged with the first already in the list. A refused
        // file does not stop the others.
        const QString problem = FileNameProblem(m.record.Files, name);
        if (!problem.isEmpty()) {
            m.messages().ShowInformation(QStringLiteral("Ошибка добавления"), problem);
            continue;
        }
        // Only the name and the full path are noted here, with no stored name. The contents are
        // not copied at this point, so the source file must stay where it is until it is needed.
        m.record.Files.append({name, info.absoluteFilePath(), {}});
    }
    LoadFiles();
}

QString OrderDocumentsPage::filePath(int row, QString* error) const
{
    OrderWindowModel& m = m_w.Model();
    AppContext& ctx = m.ctx();
    // The window's own file store is used if it has one; otherwise a store is made for this call
    // alone. The row must be valid, which the callers ensure through currentFile.
    std::shared_ptr<OrderFileStore> store = m_w.Files;
    if (!store)
        store = std::shared_ptr<OrderFileStore>(MakeOrderFileStore(ctx));
    // Override cursors form a stack, so each set needs its own restore. SendDocsBtnClick relies on
    // this when it calls here with its own cursor already set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty path means failure, with the reason in error; each caller has to test for it.
    const QString path = OrderFileWorkingCopy(ctx.db(), *store, ctx.env().DocDir, m.record.ID, m.record.Files[row], error);
    QApplication::restoreOverrideCursor();
    return path;
}

void OrderDocumentsPage::OpenFileBtnClick()
{
    const int i = currentFile();
    if (i < 0)
        return;
    OrderWindowModel& m = m_w.Model();
    m.ctx().CheckConnection();
    QString error;
    // The second condition is tried only with a path in hand, so one message serves both failures,
    // and the reason is added only when filePath gave one.
    const QString path = filePath(i, &error);
    // The desktop's program for the file shows it; nothing is run.
    if (path.isEmpty() || !m.ctx().opener().openQuietly(path))
        m.messages().ShowInformation(QStringLiteral("Ошибка"),
                                     QStringLiteral("Не удается <b>открыть файл</b> ") + m.record.Files[i].name.toHtmlEscaped() +
                                         (error.isEmpty() ? QString() : QStringLiteral("<br>") + error.toHtmlEscaped()));
}

void OrderDocumentsPage::SendDocsBtnClick()
{
    const OrderFilesMailer mailer = FindOrderFilesMailer(m_w.host());
    // Works on the single selected file; without a selection or a mailer the command does nothing.
    const int i = currentFile();
    if (!mailer || i < 0)
        return;
    OrderWindowModel& m = m_w.Model();
    m.ctx().CheckConnection();
    // The chosen file, as a local copy; one that is gone is left out.
    QString error;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QString path = filePath(i, &error);
    QApplication::restoreOverrideCursor();
    OrderFilesMail mail;
    mail.orderId = m_w.Order_ID().toInt();
    mail.firm = m.record.Firm;
    mail.client = m.record.ClientName;
    mail.worker = m.record.WorkerName;
    // The mailer is called in either case. If the local copy could not be made, the letter carries
    // the order's data and an empty file list.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        mail.files << path;
        mail.names = m.record.Files[i].name;
    }
    mailer(mail);
}

void OrderDocumentsPage::SaveFileBtnClick()
{
    const int i = currentFile();
    if (i < 0 || !PickSavePath)
        return;
    // The file's name in the order is proposed, which also gives the dialog its default extension.
    // An empty answer means the user cancelled.
    const QString target = PickSavePath(m_w.Model().record.Files[i].name);
    if (!target.isEmpty())
        SaveFileAs(target);
}

void OrderDocumentsPage::SaveFileAs(const QString& target)
{
    const int i = currentFile();
    if (i < 0 || target.isEmpty())
        return;
    OrderWindowModel& m = m_w.Model();
    const QString name = m.record.Files[i].name;
    QString error;
    // The working copy is fetched before the question about replacing, so a file that cannot be
    // had is reported without asking first.
    const QString source = filePath(i, &error);
    auto fail = [&](const QString& why) {
        m.messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                     QStringLiteral("Файл ") + name.toHtmlEscaped() + QStringLiteral(" <b>не сохранен</b>: ") +
                                         why.toHtmlEscaped());
    };
    if (source.isEmpty())
        return fail(error);
    // The user may pick the working copy itself as the target. There is nothing to copy then, and
    // replacing it would mean removing the very file being read.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return;
    // The only question about overwriting, as PickSavePath switches the dialog's own one off. A
    // refusal ends the command without a message.
    if (QFileInfo::exists(target) &&
        !m.messages().AskQuestion(QStringLiteral("Подтверждение"), QStringLiteral("Файл ") + target.toHtmlEscaped() +
                                                                    QStringLiteral(" <b>уже существует</b>.<br><br>— Заменить его?")))
        return;
    // SaveFileCopy returns the reason of a failure as text; an empty text is success.
    if (const QString why = SaveFileCopy(source, target); !why.isEmpty())
        fail(why);
}

void OrderDocumentsPage::RenameBtnClick()
{
    const int i = currentFile();
    // A hidden button stands for a missing right, and RenameFile checks the rules itself as well.
    if (i < 0 || RenameBtn->isHidden() || !AskNewName)
        return;
    m_w.Model().ctx().CheckConnection();
    const std::optional<QString> name = AskNewName(m_w.Model().record.Files[i].name);
    if (name)
        RenameFile(*name);
}

void OrderDocumentsPage::RenameFile(const QString& newName)
{
    const int i = currentFile();
    OrderWindowModel& m = m_w.Model();
    if (i < 0 || m.viewOnly() || !m.rules.editable(QStringLiteral("RenameBtn")))
        return;
    const QString name = newName.trimmed();
    OrderFileRow& f = m.record.Files[i];
    // Spaces around the name do not count as a change, and an unchanged name ends here without a
    // check or a reload.
    if (name == f.name)
        return;
    // The row's own index goes along so that the check knows which file is being renamed among the
    // names in the list.
    const QString problem = FileNameProblem(m.record.Files, name, i);
    if (!problem.isEmpty()) {
        m.messages().ShowInformation(QStringLiteral("Ошибка"), problem);
        return;
    }
    // Only the name in the order changes: a file not stored yet is stored
    // under it, a stored one is renamed by the save (where it lies stays).
    if (!f.added() && f.storedName.isEmpty())
        f.storedName = f.name;
    // The stored name is noted at the first rename only. A stored "act.pdf" renamed to "act1.pdf"
    // and then to "act2.pdf" still has "act.pdf" as its stored name, by which the file can be
    // found.
    f.name = name;
    LoadFiles();
}

void OrderDocumentsPage::DelFileBtnClick()
{
    const int i = currentFile();
    OrderWindowModel& m = m_w.Model();
    if (i < 0 || m.viewOnly() || !m.rules.editable(QStringLiteral("DelFileBtn")))
        return;
    // The same rule that fileChosen uses to enable the button, applied again before anything is
    // removed.
    if (!m.record.Files[i].added() && !m.ctx().rights().ACCESS_ORDER_DOC_DEL)
        return;
    if (!m.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                  QStringLiteral("Вы действительно хотите <b>удалить файл</b> — ") +
                                      m.record.Files[i].name.toHtmlEscaped() + u'?'))
        return;
    // Taken out of the order; a stored file goes with the order's save.
    m.record.Files.removeAt(i);
    // The refill closes the gap between list and record. With 3 files and row 1 removed, row 1 is
    // selected again and now holds the next file; with row 2 removed, nothing is selected.
    LoadFiles();
}

}  // namespace kv
