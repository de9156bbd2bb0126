/*
 * Builds the pick window, fills its list either from past order values or from the fixed list, and
 * hands the chosen value to the callback of whoever opened it. Open stores the request in
 * m_opening and sets the controls to match. LoadData then builds the rows from m_opening and the
 * check boxes, so the request has to be stored first. The filter boxes and the hide and restore
 * buttons lead back to LoadData, which repeats the search for any text still typed. Choosing a row
 * or pressing NoneBtn runs a callback and then closes the window.
 */
#include "order/windows/RouteBaseUnit.h"

#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TRouteBaseForm::TRouteBaseForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Найти:"), this));
    RouteSearch = new QLineEdit(this);
    RouteSearch->setObjectName(QStringLiteral("RouteSearch"));
    ui::LimitToFormat(RouteSearch, 255);
    RouteSearch->setClearButtonEnabled(true);
    search->addWidget(RouteSearch, 1);
    auto* next = new ui::TLinkLabel(QStringLiteral("далее"), this);
    next->setObjectName(QStringLiteral("NextSearch"));
    // The member is a plain QWidget pointer, so the clicked signal has to be connected through the
    // local one.
    NextSearch = next;
    search->addWidget(next);
    connect(next, &ui::TLinkLabel::clicked, this, ui::Guard([this] { Search(true); }));
    v->addLayout(search);
    Route = new QListWidget(this);
    Route->setObjectName(QStringLiteral("Route"));
    v->addWidget(Route, 1);
    auto* checks = new QHBoxLayout;
    OnlyClientBase = new QCheckBox(QStringLiteral("по клиенту"), this);
    OnlyClientBase->setObjectName(QStringLiteral("OnlyClientBase"));
    UseArchive = new QCheckBox(QStringLiteral("архивные"), this);
    UseArchive->setObjectName(QStringLiteral("UseArchive"));
    UseStop = new QCheckBox(QStringLiteral("скрытые"), this);
    UseStop->setObjectName(QStringLiteral("UseStop"));
    checks->addWidget(OnlyClientBase);
    checks->addWidget(UseArchive);
    checks->addWidget(UseStop);
    checks->addStretch(1);
    v->addLayout(checks);
    auto* buttons = new QHBoxLayout;
    HideBtn = new QPushButton(QStringLiteral("Скрыть"), this);
    HideBtn->setObjectName(QStringLiteral("HideBtn"));
    RestoreBtn = new QPushButton(QStringLiteral("Вернуть"), this);
    RestoreBtn->setObjectName(QStringLiteral("RestoreBtn"));
    RestoreBtn->hide();
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    NoneBtn = new QPushButton(this);
    NoneBtn->setObjectName(QStringLiteral("NoneBtn"));
    NoneBtn->hide();
    buttons->addWidget(HideBtn);
    buttons->addWidget(RestoreBtn);
    buttons->addWidget(NoneBtn);
    buttons->addStretch(1);
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    connect(RouteSearch, &QLineEdit::textChanged, this, [this] { Search(false); });
    connect(Route, &QListWidget::itemDoubleClicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(NoneBtn, &QPushButton::clicked, this, [this] {
        if (!m_opening.none)
            return;
        // Runs a copy, so the function being executed stays alive even if m_opening is replaced or
        // cleared while it runs.
        const auto none = m_opening.none;
        ui::RunGuarded([&none] { none(); });
        CloseWindow();
    });
    connect(HideBtn, &QPushButton::clicked, this, ui::Guard([this] { HideBtnClick(); }));
    connect(RestoreBtn, &QPushButton::clicked, this, ui::Guard([this] { RestoreBtnClick(); }));
    for (QCheckBox* box : {OnlyClientBase, UseArchive, UseStop})
        connect(box, &QCheckBox::toggled, this, [this] {
            // Restoring makes sense only while hidden values are listed, so the button follows
            // UseStop, and it stays away where the opener doesn't allow hiding.
            RestoreBtn->setVisible(UseStop->isChecked() && m_opening.canHide);
            ui::RunGuarded([this] { LoadData(); });
        });
    ui::SetDesignedSize(this, {420, 460});
}

TRouteBaseForm* TRouteBaseForm::Open(TChildWindowHost& host, Opening opening)
{
    // The prepare step sets up the controls without reading values; the load step calls LoadData,
    // which depends on the m_opening and the client box state set here.
    return OpenChildWindow<TRouteBaseForm>(host, {.name = opening.baseName},
                                           {.prepare =
                                                [&](TRouteBaseForm& w) {
                                                    w.setWindowTitle(opening.caption);
                                                    w.m_opening = opening;
                                                    const bool past = opening.past.has_value();
                                                    w.HideBtn->setVisible(past && opening.canHide);
                                                    w.NoneBtn->setText(opening.noneCaption);
                                                    w.NoneBtn->setVisible(bool(opening.none));
                                                    for (QCheckBox* box : {w.OnlyClientBase, w.UseArchive, w.UseStop}) {
                                                        QSignalBlocker b(box);
                                                        box->setVisible(past);
                                                    }
                                                    // Setting the box would otherwise emit toggled and
                                                    // run LoadData here, ahead of the load step. With
                                                    // past values and a known client the filter starts
                                                    // on; with clientId 0 the box is cleared and hidden,
                                                    // so f.onlyClient comes out false.
                                                    QSignalBlocker b(w.OnlyClientBase);
                                                    w.OnlyClientBase->setChecked(past && opening.clientId != 0);
                                                    w.OnlyClientBase->setVisible(past && opening.clientId != 0);
                                                },
                                            .load =
                                                [](TRouteBaseForm& w) {
                                                    w.LoadData();
                                                    w.RouteSearch->setFocus();
                                                }});
}

// Rebuilds all rows. When past is set, the filter is put together from the client and the three
// boxes as they stand now; otherwise the fixed list is taken in its given order and the boxes play
// no part.
void TRouteBaseForm::LoadData()
{
    QStringList values;
    if (m_opening.past) {
        PastValueFilter f;
        f.list = *m_opening.past;
        f.clientId = m_opening.clientId;
        f.onlyClient = OnlyClientBase->isChecked();
        f.withArchive = UseArchive->isChecked();
        f.withHidden = UseStop->isChecked();
        values = PastValueStore(ctx()).Values(f);
    } else {
        values = m_opening.fixed;
    }
    Route->clear();
    Route->addItems(values);
    // item(0) is null for an empty list, hence the count check.
    if (m_opening.boldFirst && Route->count() > 0) {
        QFont bold = Route->item(0)->font();
        bold.setBold(true);
        Route->item(0)->setFont(bold);
    }
    // clear() dropped the current row, so a typed text has to find its first match again in the
    // new rows.
    if (!RouteSearch->text().isEmpty())
        Search(false);
}

// Makes the next row containing the text current, ignoring case. A fresh search starts at row 0, a
// repeated one just below the current row: from row 4 it looks at 5 and on, and with no current
// row (-1) it starts at 0. It doesn't wrap around, so after the last match "далее" stays there. An
// empty text clears the current row when typed, but leaves it alone on a repeated search.
void TRouteBaseForm::Search(bool next)
{
    const QString text = RouteSearch->text().toLower();
    if (text.isEmpty()) {
        if (!next)
            Route->setCurrentRow(-1);
        return;
    }
    const int from = next ? Route->currentRow() + 1 : 0;
    for (int i = std::max(0, from); i < Route->count(); ++i)
        if (Route->item(i)->text().toLower().contains(text)) {
            Route->setCurrentRow(i);
            Route->scrollToItem(Route->item(i), QAbstractItemView::PositionAtCenter);
            return;
        }
}

// Empty both for no current row and for a row without text; the callers treat the two alike as
// nothing chosen.
QString TRouteBaseForm::current() const
{
    const QListWidgetItem* item = Route->currentItem();
    return item ? item->text() : QString();
}

// Value and row are read before any callback runs. If deliverRow is set, deliver is not called.
// The row counts from 0 in the list as shown, so for a fixed list it is the index in
// m_opening.fixed. A callback that throws skips CloseWindow.
void TRouteBaseForm::SelectBtnClick()
{
    const QString value = current();
    if (value.isEmpty())
        return;
    const int row = Route->currentRow();
    if (m_opening.deliverRow)
        m_opening.deliverRow(row, value);
    else if (m_opening.deliver)
        m_opening.deliver(value);
    CloseWindow();
}

// Works on past values only, since a fixed list has no store behind it. The value is identified by
// its text and its list, and the rows are read again afterwards because UseStop decides whether
// hidden values appear.
void TRouteBaseForm::HideBtnClick()
{
    const QString value = current();
    if (value.isEmpty() || !m_opening.past)
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение"),
                                      QStringLiteral("Вы действительно хотите <b>скрыть значение из поиска?</b>")))
        return;
    PastValueStore(ctx()).Hide(*m_opening.past, value);
    LoadData();
}

// Counterpart of HideBtnClick, with the same conditions and the same reload.
void TRouteBaseForm::RestoreBtnClick()
{
    const QString value = current();
    if (value.isEmpty() || !m_opening.past)
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение"),
                                      QStringLiteral("Вы действительно хотите <b>вернуть значение в поиск?</b>")))
        return;
    PastValueStore(ctx()).Restore(*m_opening.past, value);
    LoadData();
}

void TRouteBaseForm::keyPressEvent(QKeyEvent* e)
{
    // Down and PageDown mean "next match" only while the search field has the focus; in the list
    // they keep their usual movement. F3 steps on from either place.
    if (e->key() == Qt::Key_F3 || (RouteSearch->hasFocus() && (e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown))) {
        Search(true);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
