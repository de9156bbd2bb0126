// The child windows' area of the main window and the protocol by which
// windows are opened in it, numbered, named, listed on the window bar,
// activated and closed.
#pragma once

#include "shell/ParamExchange.h"
#include "shell/WindowProtocol.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kv {

class AppContext;
class OrdersJournalSurface;
class TChildForm;

namespace ui {
class TWindowBar;
}

class TChildWindowHost : public QObject {
    Q_OBJECT

public:
    // frame: the main window (disabled while a window is being built);
    // workArea: the widget that lays out the area and the bar.
    TChildWindowHost(AppContext& ctx, QWidget* frame, QWidget* workArea, QMdiArea* area, ui::TWindowBar* bar);
    ~TChildWindowHost() override;

    AppContext& app() const { return m_ctx; }
    QWidget* frame() const { return m_frame; }
    QMdiArea* area() const { return m_mdi; }

    // How a window is painted in the current colours (set by the main window).
    std::function<void(QWidget*)> paint;
    // Whether the option "Всегда развернутые окна" is ticked.
    std::function<bool()> autoMaximized;

    // First step of opening or switching windows: remembers whether the
    // active window is maximised, shows the hourglass and freezes painting.
    // Pairs nest; the outermost pair does the work. Lets no events run.
    void BeginVisualUpdate();
    // Disables the main window (until AddNewWindowButton) and returns the
    // smallest number from 1 up that no child window carries.
    int GetNextFreeWindowNumber();
    // FormType followed by the first free counter from 1.
    QString GetTypeFreeName(const QString& FormType) const;
    // Adds the window's button to the window bar, shows and activates the
    // window, resizes the journal and enables the main window again.
    void AddNewWindowButton(int WindowNumber, int IconIndex, const QString& WindowCaption);
    // Last step: settles the active window's state and position, restores
    // the cursor and painting. Never throws.
    void EndVisualUpdate();
    // Presses the button of window n; nothing for 0.
    void SetActive(int n);
    // Frees the button of window n, empties its exchange row, resizes the
    // journal; nothing for 0.
    void DeleteBtn(int n);
    // Closes every child window whose name begins with FormType.
    void CloseAllWindows(const QString& FormType);
    // Sizes the orders journal to the free client area.
    void VisualUpdate();
    TWindowProperties LoadWindowProperties(const QString& FormName) const;
    // Stores a window class's geometry (nothing while AutoMaximized is
    // ticked); errors are ignored.
    void SaveWindowProperties(const QString& FormName, int L, int T, int H, int W);
    // The click of a window-bar button: brings that window to the front.
    void ActivateWindowButton(int number);

    // The child windows in the order they were opened (closed ones that are
    // not yet freed included, as they still hold their numbers).
    QList<TChildForm*> ChildWindows() const;
    TChildForm* FindChildWindow(const QString& name) const;
    // The child window that has the focus in the frame.
    TChildForm* ActiveChild() const;
    // Puts a new, numbered and named child window into the frame; its
    // exchange row is claimed for it. baseName is the base it was named
    // under (CloseAllWindows closes it by that base).
    void AttachChild(TChildForm* form, const QString& baseName = {});
    // Throws away a window whose opening failed.
    void DiscardChild(TChildForm* form);
    // Brings an open child window to the front.
    void ShowChild(TChildForm* form);
    // Makes a child window's frame as large as the window needs (exactly
    // that for a window of a fixed size); nothing for a maximised or
    // minimised frame or the orders journal.
    void FitFrame(QMdiSubWindow* sub);
    // Asks every open window to close, the last opened first; false when one
    // refuses (it and the windows before it stay open). The orders journal
    // is not asked: it closes with the main window.
    bool CloseAll();

    // Whether the active child window was maximised at the last
    // BeginVisualUpdate.
    bool MaxWinState = false;
    // The orders journal, child window 1 for the whole run once it exists.
    QPointer<TChildForm> MDI_OrdersListForm;
    OrdersJournalSurface* OrdersJournal() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subWindowActivated(QMdiSubWindow* sub);
    void childGone(QObject* gone, const WindowRef& ref);
    void settleActiveChild();
    void keepInArea(QMdiSubWindow* sub);
    QList<int> usedNumbers() const;

    AppContext& m_ctx;
    QWidget* m_frame;
    QWidget* m_workArea;
    QMdiArea* m_mdi;
    ui::TWindowBar* m_bar;
    // The windows in opening order; id is the window as a plain object, to
    // recognise it while it is being destroyed.
    struct Child {
        QObject* id;
        QPointer<TChildForm> form;
    };
    QList<Child> m_children;
    int m_visualDepth = 0;
    bool m_newWindow = false;
    bool m_overrideCursor = false;
    bool m_destroying = false;
};

}  // namespace kv
