/*
 * Carries a child window through its life: the first show applies the geometry stored for its
 * class, and an accepted close shuts its dependent windows, stores the geometry and runs
 * FormClose. Hosted windows do this through their QMdiSubWindow; without a host, stored geometry
 * is neither read nor written.
 */
#include "shell/windows/ChildForm.h"

#include "shell/WindowProtocol.h"
#include "shell/windows/ChildWindowHost.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMetaObject>

namespace kv {

TChildForm::TChildForm(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
}

TChildForm::~TChildForm() = default;

QString TChildForm::ClassName() const
{
    // "kv::TClientEditForm" has its last "::" at 2, so the text from 4 on is kept:
    // "TClientEditForm". This is the key of the stored geometry, so renaming a class loses it.
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    if (colons >= 0)
        name = name.mid(colons + 2);
    return name;
}

QMdiSubWindow* TChildForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TChildForm::CloseWindow()
{
    if (QMdiSubWindow* sub = SubWindow())
        sub->close();
    else
        close();
}

void TChildForm::FormShow()
{
    QMdiSubWindow* sub = SubWindow();
    if (!m_host || !sub || sub->isMaximized() || sub->isMinimized())
        return;
    // The designed size of the window with its frame.
    QRect designed = sub->geometry();
    // The frame's margins are added to the inner size: 400 x 300 with margins of 4 left, right and
    // bottom and 30 on top gives 408 x 334.
    if (m_designedSize.isValid()) {
        const QMargins m = sub->contentsMargins();
        designed.setSize(m_designedSize + QSize(m.left() + m.right(), m.top() + m.bottom()));
    }
    const TWindowProperties p = m_host->LoadWindowProperties(ClassName());
    sub->setGeometry(ApplyWindowProperties(designed, p));
    // Later shows keep whatever size the user gives the window.
    m_designedSize = QSize();
}

void TChildForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TChildForm::closeEvent(QCloseEvent* e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // Set before the dependents close, so that a second close event passes straight through and
    // the host's searches skip this window.
    m_closing = true;
    if (m_host) {
        for (const QString& base : DependentWindows)
            m_host->CloseAllWindows(base);
        QMdiSubWindow* sub = SubWindow();
        if (sub && !sub->isMaximized() && !sub->isMinimized()) {
            const QRect g = sub->geometry();
            m_host->SaveWindowProperties(ClassName(), g.left(), g.top(), g.height(), g.width());
        }
    }
    FormClose();
    e->accept();
}

}  // namespace kv
