/*
 * Builds the comments page of the order window and carries out its three commands against the
 * database. The table is a plain copy of what LoadComments read last: adding and deleting both go
 * to the database first and then reload the whole list. The order's number is taken from the
 * window each time through orderId, since saving a new order in the middle of a command changes it
 * from 0 to a real one.
 */
#include "order/windows/OrderCommentsPage.h"

#include "order/OrderPages.h"
#include "order/windows/OrderUnit.h"
#include "shell/AppContext.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

OrderCommentsPage::OrderCommentsPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    // Created without a parent: whoever takes it through page() puts it into a layout or tab and
    // so becomes its owner.
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("CommentPage"));
    Comments = new QTableWidget(0, 4, m_page);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setHorizontalHeaderLabels({QString(), QStringLiteral("Дата/время"), QStringLiteral("Комментарий"),
                                         QStringLiteral("Пользователь")});
    // The hidden first column holds the comment's id as text. DeleteCommentBtnClick reads it back
    // from there, so the column must stay even though nobody sees it.
    Comments->setColumnHidden(0, true);
    Comments->verticalHeader()->hide();
    Comments->verticalHeader()->setMinimumSectionSize(22);
    Comments->setWordWrap(true);
    QHeaderView* h = Comments->horizontalHeader();
    h->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(2, QHeaderView::Stretch);
    h->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    Comments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Comments->setSelectionBehavior(QAbstractItemView::SelectRows);
    Comments->setSelectionMode(QAbstractItemView::SingleSelection);

    NewComment = new QPlainTextEdit(m_page);
    NewComment->setObjectName(QStringLiteral("NewComment"));
    NewComment->setMaximumHeight(70);
    // The text is kept to what both databases store.
    connect(NewComment, &QPlainTextEdit::textChanged, this, [this] {
        // Covers pasted text as well as typed text. The signals are blocked because setPlainText
        // would raise textChanged again from inside its own handler, and the cursor is moved
        // because setPlainText puts it back at the start.
        const QString text = NewComment->toPlainText();
        if (text.size() > kOrderCommentMax) {
            QSignalBlocker block(NewComment);
            NewComment->setPlainText(text.left(kOrderCommentMax));
            NewComment->moveCursor(QTextCursor::End);
        }
    });
    SaveCommentBtn = new QPushButton(QStringLiteral("Отправить"), m_page);
    SaveCommentBtn->setObjectName(QStringLiteral("SaveCommentBtn"));
    RefreshCommentsBtn = new ui::TLinkLabel(QStringLiteral("Обновить"), m_page);
    RefreshCommentsBtn->setObjectName(QStringLiteral("RefreshCommentsBtn"));
    DeleteCommentBtn = new ui::TLinkLabel(QStringLiteral("Удалить"), m_page);
    DeleteCommentBtn->setObjectName(QStringLiteral("DeleteCommentBtn"));
    DeleteCommentBtn->setToolTip(QStringLiteral("Удалить комментарий"));
    connect(SaveCommentBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderCommentsPage::SaveCommentBtnClick));
    connect(RefreshCommentsBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &OrderCommentsPage::LoadComments));
    connect(DeleteCommentBtn, &ui::TLinkLabel::clicked, this, ui::Guard(this, &OrderCommentsPage::DeleteCommentBtnClick));

    auto* v = new QVBoxLayout(m_page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Лента комментариев по заказу:"), m_page));
    top->addStretch(1);
    top->addWidget(RefreshCommentsBtn);
    top->addWidget(DeleteCommentBtn);
    v->addLayout(top);
    v->addWidget(Comments, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(NewComment, 1);
    bottom->addWidget(SaveCommentBtn, 0, Qt::AlignBottom);
    v->addLayout(bottom);
}

int OrderCommentsPage::orderId() const
{
    // A duplicate or a preorder never shows the comments of its source.
    return m_w.Order_ID().toInt();
}

void OrderCommentsPage::LoadComments()
{
    const int id = orderId();
    // Read before the table is emptied, so if the read throws, the rows shown before stay in
    // place.
    const QList<OrderComment> list = LoadOrderComments(m_w.Model().ctx().db(), id);
    Comments->setRowCount(0);
    for (const OrderComment& c : list) {
        const int n = Comments->rowCount();
        Comments->insertRow(n);
        Comments->setItem(n, 0, new QTableWidgetItem(QString::number(c.id)));
        auto* time = new QTableWidgetItem(c.created.toString(QStringLiteral("dd.MM.yyyy  HH:mm")));
        QFont bold = time->font();
        bold.setBold(true);
        time->setFont(bold);
        Comments->setItem(n, 1, time);
        Comments->setItem(n, 2, new QTableWidgetItem(c.text));
        Comments->setItem(n, 3, new QTableWidgetItem(c.author));
    }
    // Must follow the filling: with word wrap on, the row heights depend on the texts.
    Comments->resizeRowsToContents();
    const bool stored = id > 0;
    // The box is closed only in a view-only window without a stored order. View-only with id 57
    // still takes comments; view-only with id 0 does not.
    NewComment->setEnabled(!m_w.Model().viewOnly() || stored);
    DeleteCommentBtn->setVisible(!list.isEmpty());
}

void OrderCommentsPage::SaveCommentBtnClick()
{
    const QString text = NewComment->toPlainText();
    if (text.isEmpty())
        return;
    // A new order is stored first, and stays open.
    if (orderId() <= 0 && m_w.OkTag() == 0)
        m_w.OKBtnClick(true);
    // Read again, because the save above may have given the order its id. If the save was refused
    // the id is still 0, and the method leaves with the typed text untouched.
    const int id = orderId();
    if (id <= 0)
        return;
    Refusal refused;
    AddOrderComment(m_w.Model().ctx(), id, text, &refused);
    if (refused) {
        // What was typed stays in the box.
        m_w.Model().messages().ShowInformation(refused.title, refused.html);
        return;
    }
    NewComment->clear();
    LoadComments();
}

void OrderCommentsPage::DeleteCommentBtnClick()
{
    // Without a chosen row currentRow is -1 and nothing happens; the same goes for a window that
    // holds no stored order.
    const int row = Comments->currentRow();
    const int id = orderId();
    if (row < 0 || id <= 0 || !Comments->item(row, 0))
        return;
    const int commentId = Comments->item(row, 0)->text().toInt();
    if (commentId <= 0)
        return;
    OrderWindowModel& m = m_w.Model();
    m.ctx().CheckConnection();
    if (!m.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                  QStringLiteral("Вы действительно хотите <b>удалить комментарий?</b>")))
        return;
    // The order's own number is passed along when it is shown and filled in, otherwise the
    // database id, so the deletion names the order in either case.
    const QString number = m.record.OrderNumberShown && !m.record.OrderNumber.isEmpty() ? m.record.OrderNumber
                                                                                         : QString::number(id);
    // The deleted comment is described by its time and text as they stand in the table, for
    // example "05.03.2024  14:20: Позвонить клиенту". The cells must therefore be read before the
    // reload.
    DeleteOrderComment(m.ctx(), id, commentId, number,
                       Comments->item(row, 1)->text() + QStringLiteral(": ") + Comments->item(row, 2)->text());
    LoadComments();
}

}  // namespace kv
