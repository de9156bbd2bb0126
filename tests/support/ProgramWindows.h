// Every window of the program that a user meets, by name, with how a test or
// the picture tool (kalvaro-frame-preview --window NAME) opens it on a main
// window whose user has signed in with every right: the child windows (the
// catalogue lists and their cards, the tools), the dialogs and the pages of
// the settings view. A new window joins the layout test and the pictures by
// one line in ProgramWindows.cpp.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace kv {

class TDesktopForm;

namespace test {

struct ProgramWindow {
    enum class Kind {
        Child,         // a child window of the main window
        Dialog,        // a window of its own (modal dialogs shown modeless)
        SettingsPage,  // a page of the settings view, the view open on it
    };
    QString name;
    Kind kind;
    // Opens the window on the main window and returns it, shown.
    std::function<QWidget*(TDesktopForm&)> open;
};

const QList<ProgramWindow>& ProgramWindows();
const ProgramWindow* FindProgramWindow(const QString& name);

// What the start makes of a main window that the picture tool and the tests
// show as the program does: the commands bound as the program binds them,
// the shared dialogs installed, the user 1 signed in with every right and
// the options read. The database must be upgraded.
void SignInAsTheProgramDoes(TDesktopForm& desktop);

}  // namespace test
}  // namespace kv
