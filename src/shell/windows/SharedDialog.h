// The common frame of the shared message and input dialogs: a dialog of the
// size it was designed with, 524 pixels wide, that grows when its text needs
// more room; a white body over a button strip; its answer in Tag; placed over
// the main window or the screen as the caller asks.
#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace kv {

class TSharedDialog : public QDialog {
    Q_OBJECT

public:
    enum class Placement { OwnerFormCenter, ScreenCenter };

    static constexpr int kWidth = 524;

    // The answer: 1 for yes or OK, 0 otherwise.
    int Tag = 0;
    // Where the next showing puts the window (it stays as set).
    Placement Position = Placement::OwnerFormCenter;

protected:
    // clientHeight: the designed height, the least the dialog has.
    TSharedDialog(QWidget* parent, int clientHeight);

    // The big glyph at the left ("!" or "?").
    QLabel* makeIcon(const QString& glyph);
    // Lays the glyph and the message side by side in the body; the message
    // takes the room left and wraps its lines.
    QHBoxLayout* placeMessage(QLabel* icon, QLabel* message);
    // The strip at the bottom that holds the buttons.
    QWidget* buttonStrip() const { return m_strip; }
    QHBoxLayout* buttonLayout() const { return m_stripLayout; }
    QWidget* body() const { return m_body; }

    void showEvent(QShowEvent* e) override;

private:
    QWidget* m_body = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
};

// The one shared instance of a dialog class (MessageQuestion, InputBoxForm
// ...), made when it is first used rather than at start. The run installs a
// maker (the main window does, so that the dialog is its child and wears its
// colours); the first dialog of the class made otherwise (by a test, or by
// the maker) becomes the shared one as it is constructed.
//
//   MessageQuestion->exec();          // made here when the first question comes
//   if (MessageInformation.existing())  // only when made already
template <class T>
class SharedDialogSlot {
public:
    // The dialog, made by the maker when there is none yet; null when there
    // is neither.
    T* get()
    {
        if (!m_dialog && m_make) {
            const std::function<void()> make = m_make;
            make();
        }
        return m_dialog;
    }
    T* operator->() { return get(); }
    operator T*() { return get(); }
    // The dialog when it is made already; never makes one.
    T* existing() const { return m_dialog; }

    // Called by the dialog's constructor and destructor.
    void adopt(T* dialog)
    {
        if (m_dialog)
            return;
        m_dialog = dialog;
        for (const auto& f : m_whenMade)
            f(dialog);
    }
    void release(T* dialog)
    {
        if (m_dialog == dialog)
            m_dialog = nullptr;
    }

    // How the dialog is made when it is first needed (the dialog adopts
    // itself as it is constructed); an empty function removes the maker.
    void setMaker(std::function<void()> make) { m_make = std::move(make); }
    // Runs f on the dialog once it exists: now, or when it is made.
    void whenMade(std::function<void(T*)> f)
    {
        if (m_dialog)
            f(m_dialog);
        m_whenMade.append(std::move(f));
    }
    void forgetWhenMade() { m_whenMade.clear(); }

private:
    T* m_dialog = nullptr;
    std::function<void()> m_make;
    QList<std::function<void(T*)>> m_whenMade;
};

}  // namespace kv
