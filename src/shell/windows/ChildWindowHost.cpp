#include "shell/windows/ChildWindowHost.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "ui/ErrorReport.h"
#include "ui/WindowBar.h"
#include "ui/WindowSize.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>

namespace kv {

namespace {

// Where the frame of a new window was centred.
constexpr char kCentredAt[] = "kvCentredAt";

}  // namespace

TChildWindowHost::TChildWindowHost(AppContext& ctx, QWidget* frame, QWidget* workArea, QMdiArea* area,
                                   ui::TWindowBar* bar)
    : QObject(frame), m_ctx(ctx), m_frame(frame), m_workArea(workArea), m_mdi(area), m_bar(bar)
{
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TChildWindowHost::subWindowActivated);
    connect(m_bar, &ui::TWindowBar::buttonClicked, this, ui::Guard(this, &TChildWindowHost::ActivateWindowButton));
}

TChildWindowHost::~TChildWindowHost()
{
    m_destroying = true;
    if (m_overrideCursor)
        QApplication::restoreOverrideCursor();
}

AppContext& HostContext(TChildWindowHost& host)
{
    return host.app();
}

QList<TChildForm*> TChildWindowHost::ChildWindows() const
{
    QList<TChildForm*> l;
    for (const Child& c : m_children)
        if (c.form)
            l.append(c.form.data());
    return l;
}

QList<int> TChildWindowHost::usedNumbers() const
{
    QList<int> numbers;
    for (TChildForm* c : ChildWindows())
        numbers.append(c->Tag);
    return numbers;
}

TChildForm* TChildWindowHost::FindChildWindow(const QString& name) const
{
    for (TChildForm* c : ChildWindows())
        if (!c->m_closing && c->objectName() == name)
            return c;
    return nullptr;
}

TChildForm* TChildWindowHost::ActiveChild() const
{
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    return sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
}

OrdersJournalSurface* TChildWindowHost::OrdersJournal() const
{
    return dynamic_cast<OrdersJournalSurface*>(MDI_OrdersListForm.data());
}

void TChildWindowHost::BeginVisualUpdate()
{
    if (++m_visualDepth > 1)
        return;
    TChildForm* active = ActiveChild();
    if (active && active != MDI_OrdersListForm && active->SubWindow())
        MaxWinState = active->SubWindow()->isMaximized();
    if (!m_overrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overrideCursor = true;
    }
    m_frame->setUpdatesEnabled(false);
}

int TChildWindowHost::GetNextFreeWindowNumber()
{
    m_frame->setEnabled(false);
    return NextFreeWindowNumber(usedNumbers());
}

QString TChildWindowHost::GetTypeFreeName(const QString& FormType) const
{
    QStringList names;
    for (TChildForm* c : ChildWindows())
        names.append(c->objectName());
    return TypeFreeName(FormType, names);
}

void TChildWindowHost::AttachChild(TChildForm* form, const QString& baseName)
{
    form->m_baseName = baseName;
    // Polished before anything measures it: sizes measured before the first
    // polish are kept by the layouts after it (a button a pixel short).
    form->ensurePolished();
    form->m_designedSize = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    form->m_host = this;
    QMdiSubWindow* sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(form->objectName() + QStringLiteral("Frame"));
    // A card of a fixed size has nothing to gain from a maximised frame.
    if (form->FixedSize())
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The frame grows with what the window needs (a larger font, a longer
    // text make it larger than designed).
    sub->installEventFilter(this);
    form->m_ref = m_ctx.exchange().Claim(form->Tag);
    m_children.append(Child{form, form});
    const WindowRef ref = form->m_ref;
    connect(form, &QObject::destroyed, this, [this, ref](QObject* gone) { childGone(gone, ref); });
    if (paint)
        paint(form);
}

void TChildWindowHost::childGone(QObject* gone, const WindowRef& ref)
{
    if (m_destroying)
        return;
    // The window is no TChildForm any more: it is recognised by its address
    // alone.
    m_children.removeIf([gone](const Child& c) { return c.id == gone || c.form.isNull(); });
    // Only while the number is still this window's: a window that took the
    // number meanwhile keeps its button and its row.
    if (m_ctx.exchange().Holds(ref))
        DeleteBtn(ref.number);
}

void TChildWindowHost::DiscardChild(TChildForm* form)
{
    if (!form)
        return;
    QMdiSubWindow* sub = form->SubWindow();
    form->m_closing = true;
    if (sub)
        delete sub;
    else
        delete form;
}

void TChildWindowHost::AddNewWindowButton(int WindowNumber, int IconIndex, const QString& WindowCaption)
{
    m_newWindow = true;
    try {
        m_bar->addButton(WindowNumber, WindowCaption, IconIndex);
    } catch (...) {
        // A failed button never leaves the program disabled.
    }
    m_frame->setEnabled(true);
    // The window appears and becomes the active one (a disabled frame
    // activates nothing, so this comes after the enabling).
    for (TChildForm* c : ChildWindows()) {
        if (c->Tag == WindowNumber && c->SubWindow() && !c->m_closing) {
            c->SubWindow()->show();
            m_mdi->setActiveSubWindow(c->SubWindow());
        }
    }
    SetActive(WindowNumber);
    VisualUpdate();
}

void TChildWindowHost::FitFrame(QMdiSubWindow* sub)
{
    if (!sub || sub->isMinimized() || sub->isMaximized())
        return;
    auto* form = qobject_cast<TChildForm*>(sub->widget());
    if (!form || form == MDI_OrdersListForm)
        return;
    if (QLayout* layout = sub->layout())
        layout->activate();
    const QSize needs = sub->minimumSizeHint();
    // A card of a fixed size has its frame's size; any other window at least
    // what it needs, and as much as shows all of its fields where there is
    // room.
    const QMargins m = sub->contentsMargins();
    const QSize full = needs.expandedTo(ui::NeededSize(form) + QSize(m.left() + m.right(), m.top() + m.bottom()));
    QSize size = form->FixedSize() ? needs : sub->size().expandedTo(full);
    // Never larger than the area where the window can be smaller.
    if (!m_mdi->viewport()->size().isEmpty())
        size = size.boundedTo(m_mdi->viewport()->size()).expandedTo(needs);
    if (size == sub->size())
        return;
    sub->resize(size);
    const QVariant centred = sub->property(kCentredAt);
    if (centred.isValid() && centred.toPoint() == sub->pos()) {
        sub->move(CentredPosition(m_mdi->viewport()->size(), sub->size()));
        sub->setProperty(kCentredAt, sub->pos());
    }
}

void TChildWindowHost::keepInArea(QMdiSubWindow* sub)
{
    // A window stored on a larger screen, or one that needs more than this
    // screen has, opens within the area: no larger than it (as far as the
    // window's least size allows), moved in where it reaches out.
    const QSize area = m_mdi->viewport()->size();
    if (area.isEmpty())
        return;
    const QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
    const QSize size = sub->size().boundedTo(area).expandedTo(least);
    if (size != sub->size())
        sub->resize(size);
    const QPoint at(std::clamp(sub->x(), 0, std::max(0, area.width() - size.width())),
                    std::clamp(sub->y(), 0, std::max(0, area.height() - size.height())));
    if (at != sub->pos())
        sub->move(at);
}

bool TChildWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // After the frame has taken the window's new size constraints.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(watched);
        QMetaObject::invokeMethod(
            this, [this, sub] { FitFrame(sub); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TChildWindowHost::settleActiveChild()
{
    TChildForm* active = ActiveChild();
    if (!active || !active->SubWindow())
        return;
    QMdiSubWindow* sub = active->SubWindow();
    // The free area as it is now that the window bar has its new button.
    m_workArea->layout()->activate();
    if (active != MDI_OrdersListForm) {
        // A card opens at its own size, whatever the windows before it did.
        if (((autoMaximized && autoMaximized()) || MaxWinState) && !active->FixedSize()) {
            sub->showMaximized();
        } else {
            if (sub->isMaximized() || sub->isMinimized())
                sub->showNormal();
            if (m_newWindow) {
                try {
                    active->FormShow();
                } catch (...) {
                }
            }
            FitFrame(sub);
            keepInArea(sub);
        }
        if (!sub->isMaximized() && NeedsCentring(sub->geometry())) {
            sub->move(CentredPosition(m_mdi->viewport()->size(), sub->size()));
            // Centred again when it grows before anyone has moved it.
            sub->setProperty(kCentredAt, sub->pos());
        }
    }
}

void TChildWindowHost::EndVisualUpdate()
{
    if (m_visualDepth > 1) {
        --m_visualDepth;
        return;
    }
    m_visualDepth = 0;
    try {
        settleActiveChild();
    } catch (...) {
    }
    m_frame->setEnabled(true);
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    m_frame->setUpdatesEnabled(true);
    m_newWindow = false;
}

void TChildWindowHost::SetActive(int n)
{
    if (n != 0)
        m_bar->setDown(n);
}

void TChildWindowHost::DeleteBtn(int n)
{
    if (n == 0)
        return;
    m_bar->removeButton(n);
    m_ctx.exchange().Release(n);
    VisualUpdate();
}

void TChildWindowHost::CloseAllWindows(const QString& FormType)
{
    // Every window of the base, whatever numbers the base has free. The base
    // is compared whole: the pickers of order window 12 ("SelectDriverForm12"
    // and a counter) are not those of order window 1 ("SelectDriverForm1").
    const QList<TChildForm*> children = ChildWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        TChildForm* c = *it;
        if (c->m_closing || FormType.isEmpty() || c->m_baseName != FormType)
            continue;
        if (QMdiSubWindow* sub = c->SubWindow())
            sub->close();
        else
            c->close();
    }
}

bool TChildWindowHost::CloseAll()
{
    // The orders journal never closes: it goes with the main window.
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        if (MDI_OrdersListForm && (*it)->widget() == MDI_OrdersListForm)
            continue;
        if (!(*it)->close())
            return false;
    }
    return true;
}

void TChildWindowHost::VisualUpdate()
{
    TChildForm* journal = MDI_OrdersListForm;
    if (!journal || !journal->SubWindow())
        return;
    m_workArea->layout()->activate();
    journal->SubWindow()->setGeometry(QRect(QPoint(0, 0), m_mdi->viewport()->size()));
}

TWindowProperties TChildWindowHost::LoadWindowProperties(const QString& FormName) const
{
    return ReadWindowProperties(m_ctx.env().WorkDir, FormName);
}

void TChildWindowHost::SaveWindowProperties(const QString& FormName, int L, int T, int H, int W)
{
    if ((autoMaximized && autoMaximized()) || m_ctx.env().WorkDir.isEmpty())
        return;
    WriteWindowProperties(m_ctx.env().WorkDir, FormName, TWindowProperties{L, T, H, W});
}

void TChildWindowHost::ShowChild(TChildForm* form)
{
    QMdiSubWindow* sub = form ? form->SubWindow() : nullptr;
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    SetActive(form->Tag);
}

void TChildWindowHost::ActivateWindowButton(int number)
{
    for (TChildForm* c : ChildWindows()) {
        if (c->Tag == number && !c->m_closing) {
            BeginVisualUpdate();
            ShowChild(c);
            EndVisualUpdate();
        }
    }
}

void TChildWindowHost::subWindowActivated(QMdiSubWindow* sub)
{
    auto* form = sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
    if (!form || form->m_closing)
        return;
    if (form->Tag == 0)
        return;
    SetActive(form->Tag);
    ui::RunGuarded([form] { form->FormActivate(); });
}

TChildForm* OpenChildWindowImpl(TChildWindowHost& host, const ChildWindowOptions& options,
                                const std::function<TChildForm*()>& create,
                                const ChildWindowSteps<TChildForm>& steps)
{
    // The command is off before anything else, so that a second click
    // cannot start a second opening.
    QPointer<QAction> command = options.command;
    if (command)
        command->setEnabled(false);

    // Restores the command and the main window whatever happens below.
    struct Guard {
        TChildWindowHost& host;
        QPointer<QAction> command;
        bool visual = false;
        ~Guard()
        {
            if (command)
                command->setEnabled(true);
            if (visual) {
                host.frame()->setEnabled(true);
                host.EndVisualUpdate();
            }
        }
    } guard{host, command};

    if (options.checkConnection)
        host.app().CheckConnection();

    host.BeginVisualUpdate();
    guard.visual = true;
    if (options.single) {
        if (TChildForm* open = host.FindChildWindow(options.name)) {
            host.ShowChild(open);
            if (steps.reactivated)
                steps.reactivated(*open);
            return open;
        }
    }

    const int number = host.GetNextFreeWindowNumber();
    TChildForm* w = nullptr;
    try {
        w = create();
        w->setObjectName(options.single ? options.name : host.GetTypeFreeName(options.name));
        w->Tag = number;
        host.AttachChild(w, options.name);
        if (steps.prepare)
            steps.prepare(*w);
        host.AddNewWindowButton(number, options.iconIndex,
                                options.buttonCaption.isEmpty() ? w->windowTitle() : options.buttonCaption);
        if (guard.command) {
            guard.command->setEnabled(true);
            guard.command = nullptr;
        }
        if (steps.load)
            steps.load(*w);
        if (host.paint)
            host.paint(w);
    } catch (...) {
        host.DiscardChild(w);
        throw;
    }
    guard.visual = false;
    host.EndVisualUpdate();

    if (steps.after)
        steps.after(*w);
    return w;
}

}  // namespace kv
