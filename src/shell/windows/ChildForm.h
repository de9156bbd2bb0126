// The base of every child window of the main window, and the one way to open
// one.
//
// A window derives from TChildForm and is opened with OpenChildWindow, which
// runs the whole opening sequence of the protocol: connection check, frozen
// painting, a window number, the name, the window-bar button, the colours,
// the loaders and the settling of size and position. Whatever a loader
// throws, the main window is left enabled and painting, the half-built window
// is thrown away and the command is enabled again; the error goes on to the
// caller (a ribbon command shows it as the application's error message).
//
//   QPointer<TClientManagerForm> MDI_ClientManagerForm;
//   OpenChildWindow<TClientManagerForm>(host,
//       {.name = "ClientManagerForm", .single = true, .command = sender},
//       {.load = [](TClientManagerForm& w) { w.LoadData(); w.Grid->setFocus(); }},
//       &MDI_ClientManagerForm);
//
// A window is made with the run's context (its database, session, rights,
// settings...), which it reads through ctx(). The window's own duties come
// with the base: on show it takes its stored geometry, on activation it
// presses its window-bar button and runs FormActivate (where cards read
// their exchange slots), on close it closes the windows it opened
// (DependentWindows) and stores its geometry, and when it is destroyed its
// button and exchange row go.
#pragma once

#include "shell/ParamExchange.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMdiSubWindow;

namespace kv {

class AppContext;
class TChildWindowHost;

class TChildForm : public QWidget {
    Q_OBJECT

public:
    explicit TChildForm(AppContext& ctx, QWidget* parent = nullptr);
    ~TChildForm() override;

    AppContext& ctx() const { return m_ctx; }
    // The frame that holds the window; nullptr until the protocol takes it.
    TChildWindowHost* host() const { return m_host; }

    // The window number (0 until the protocol gives one).
    int Tag = 0;
    // The base name the window was opened under (its name without the
    // counter); the windows of a base are closed together by it.
    const QString& BaseName() const { return m_baseName; }
    // This window's row of the exchange store; dialogs it opens keep it as
    // their Wnd.
    WindowRef Ref() const { return m_ref; }
    // The class name as properties.ini knows it: "TClientEditForm".
    QString ClassName() const;
    // The frame of the window inside the main window.
    QMdiSubWindow* SubWindow() const;
    // Closes the window as its close button does (its frame when hosted).
    void CloseWindow();
    // Whether the window has one size it keeps (a card laid out at its
    // designed size): it never opens maximised.
    bool FixedSize() const { return minimumSize() == maximumSize(); }

    // The base names of the windows this one opens (pickers, sub-cards,
    // dependent lists); they are closed with it.
    QStringList DependentWindows;

    // The show handler: takes the stored geometry of the class (Left and Top
    // always, Height and Width when not 0).
    void FormShow();

protected:
    // False refuses the close, for example while the window is busy.
    virtual bool FormCloseQuery() { return true; }
    // The window has become the active one (after its button is pressed).
    virtual void FormActivate() {}
    // Further duties on close, before the window is freed.
    virtual void FormClose() {}

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend class TChildWindowHost;
    AppContext& m_ctx;
    TChildWindowHost* m_host = nullptr;
    WindowRef m_ref;
    QString m_baseName;
    QSize m_designedSize;
    bool m_shown = false;
    bool m_closing = false;
};

struct ChildWindowOptions {
    // The fixed name of a single-instance window, or the base name of a
    // window of which any number may be open (numbered from 1).
    QString name;
    bool single = false;
    // The command that opens it; disabled while the window is built.
    QAction* command = nullptr;
    bool checkConnection = true;
    int iconIndex = 0;
    // The window-bar button's text; "" is the window's caption.
    QString buttonCaption;
};

template <class T>
struct ChildWindowSteps {
    // Before the window-bar button: caption, starting values, early loaders.
    std::function<void(T&)> prepare;
    // After the button: loaders and the focus.
    std::function<void(T&)> load;
    // After painting is released: work that may take long or show dialogs.
    std::function<void(T&)> after;
    // A single-instance window that is already open: it is brought to the
    // front unchanged and this runs.
    std::function<void(T&)> reactivated;
};

// The untyped opening sequence; see OpenChildWindow.
TChildForm* OpenChildWindowImpl(TChildWindowHost& host, const ChildWindowOptions& options,
                                const std::function<TChildForm*()>& create,
                                const ChildWindowSteps<TChildForm>& steps);

AppContext& HostContext(TChildWindowHost& host);

// Opens a window of class T (made as T(AppContext&)) through the protocol
// and returns it (for a single window that is open already: that window,
// brought to the front). When reference is given it designates the window
// afterwards and goes null when the window is freed.
template <class T>
T* OpenChildWindow(TChildWindowHost& host, const ChildWindowOptions& options, const ChildWindowSteps<T>& steps = {},
                   QPointer<T>* reference = nullptr)
{
    auto typed = [](const std::function<void(T&)>& f) -> std::function<void(TChildForm&)> {
        if (!f)
            return {};
        return [f](TChildForm& w) {
            if (auto* t = qobject_cast<T*>(&w))
                f(*t);
        };
    };
    ChildWindowSteps<TChildForm> s{typed(steps.prepare), typed(steps.load), typed(steps.after),
                                   typed(steps.reactivated)};
    if (reference && options.single) {
        // The reference is set as soon as the window exists, so that its
        // loaders can reach it.
        auto prepare = s.prepare;
        s.prepare = [reference, prepare](TChildForm& w) {
            *reference = qobject_cast<T*>(&w);
            if (prepare)
                prepare(w);
        };
    }
    AppContext& ctx = HostContext(host);
    T* w = qobject_cast<T*>(OpenChildWindowImpl(host, options, [&ctx] { return new T(ctx); }, s));
    if (reference)
        *reference = w;
    return w;
}

}  // namespace kv
