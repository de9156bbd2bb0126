/*
 * Puts a searchable list beside a column of buttons and turns clicks, row activation and keys into
 * signals for the owner to answer; nothing is edited, deleted or closed here. Buttons and keys
 * share RequestEdit and RequestDelete, which read the current id from List and stay silent when it
 * is 0. The event filter sits on both the grid and the search field, so F2 and Esc work from
 * either.
 */
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::ui {

TCatalogueList::TCatalogueList(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    List = new TSearchGrid(this);
    row->addWidget(List, 1);

    m_buttons = new QVBoxLayout;
    auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog an auto-default button could take Enter, including Enter typed in the search
        // field.
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
        return b;
    };
    NewBtn = makeButton(QStringLiteral("Создать"), "NewBtn");
    EditBtn = makeButton(QStringLiteral("Редактировать"), "EditBtn");
    DeleteBtn = makeButton(QStringLiteral("Удалить"), "DeleteBtn");
    m_buttons->addStretch(1);
    CloseBtn = makeButton(QStringLiteral("Закрыть"), "CloseBtn");
    row->addLayout(m_buttons);

    connect(NewBtn, &QPushButton::clicked, this, &TCatalogueList::newRequested);
    connect(EditBtn, &QPushButton::clicked, this, Guard(this, &TCatalogueList::RequestEdit));
    connect(DeleteBtn, &QPushButton::clicked, this, Guard(this, &TCatalogueList::RequestDelete));
    connect(CloseBtn, &QPushButton::clicked, this, &TCatalogueList::closeRequested);
    connect(List, &TSearchGrid::rowActivated, this, Guard([this](int) { RequestEdit(); }));
    List->Grid->installEventFilter(this);
    List->SearchEdit->installEventFilter(this);
}

// The button goes directly under DeleteBtn, so of several added buttons the latest stands highest.
QPushButton* TCatalogueList::addButton(const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    // Before the stretch that keeps "Закрыть" at the bottom.
    m_buttons->insertWidget(m_buttons->indexOf(DeleteBtn) + 1, b);
    return b;
}

void TCatalogueList::setDeleteAllowed(bool allowed)
{
    // Kept apart from the button's visibility, which is also false while the window itself is not
    // shown. RequestDelete tests this flag, because hiding the button does not stop the Del key.
    m_deleteAllowed = allowed;
    DeleteBtn->setVisible(allowed);
}

void TCatalogueList::RequestEdit()
{
    if (const int id = currentId())
        Q_EMIT editRequested(id);
}

void TCatalogueList::RequestDelete()
{
    if (!m_deleteAllowed)
        return;
    if (const int id = currentId())
        Q_EMIT deleteRequested(id);
}

bool TCatalogueList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_F2:
        RequestEdit();
        return true;
    case Qt::Key_Delete:
        // In the search field Del has to go on to edit the text, so only the grid's Del is taken.
        if (watched != List->Grid)
            return false;
        RequestDelete();
        return true;
    case Qt::Key_Escape:
        Q_EMIT closeRequested();
        return true;
    default:
        return false;
    }
}

}  // namespace kv::ui
