/*
 * Builds the two-part frame that derived dialogs fill and centres it when it is shown. The
 * constructor stacks a stretching body over a button strip; a derived dialog then puts its icon
 * and text into the one and its buttons into the other. Position is read at showing, so a caller
 * sets it beforehand.
 */
#include "shell/windows/SharedDialog.h"

#include "ui/WindowSize.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

TSharedDialog::TSharedDialog(QWidget* parent, int clientHeight) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("DialogBody"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the white background is not passed on to the widgets
    // inside the body.
    m_body->setStyleSheet(QStringLiteral("#DialogBody { background: white; }"));
    outer->addWidget(m_body, 1);
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("DialogButtons"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(QStringLiteral("#DialogButtons { background: #F3F3F3; border-top: 1px solid #E0E0E0; }"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(16, 9, 16, 9);
    m_stripLayout->setSpacing(8);
    outer->addWidget(m_strip);
    ui::SetDesignedSize(this, {kWidth, clientHeight});
}

QLabel* TSharedDialog::makeIcon(const QString& glyph)
{
    auto* icon = new QLabel(glyph, m_body);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(64);
    f.setBold(true);
    icon->setFont(f);
    icon->setAlignment(Qt::AlignCenter);
    icon->setMinimumWidth(64);
    icon->setStyleSheet(QStringLiteral("color: #A2BCE2;"));
    return icon;
}

QHBoxLayout* TSharedDialog::placeMessage(QLabel* icon, QLabel* message)
{
    // The row becomes the body's own layout, and a widget takes only one, so this is called once
    // per dialog.
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(16, 10, 18, 10);
    row->setSpacing(14);
    row->addWidget(icon);
    row->addWidget(message, 1);
    return row;
}

void TSharedDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QRect area;
    // The owner is the window the dialog was made for (the main window for
    // the shared dialogs).
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A hidden or missing owner gives no usable place, so the screen is taken then too.
    if (Position == Placement::OwnerFormCenter && owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // For an owner frame of 1000 by 700 at (100, 100) the centre is (599, 449); a 524 by 200
    // dialog has its own at (261, 99) and moves to (338, 350).
    if (area.isValid())
        move(area.center() - rect().center());
}

}  // namespace kv
