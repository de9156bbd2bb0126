// The window tests of the fleet: a main window on a file database whose
// user has every right, the fleet's commands bound as the program binds them,
// the desktop's programs recorded, and a few rows to start from.
#pragma once

#include "fleet/windows/FleetCommands.h"
#include "performers/windows/PerformersCommands.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

// Outside a running event loop processEvents alone does not carry out deleteLater, so the deferred
// deletes are sent by name first. Without that a closed window could still be found by a test. A
// delete requested during processEvents waits for the next call.
inline void flushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A question is answered through its own Yes button, so the button's handler runs as for a user;
// other dialogs are simply accepted.
inline void answerYes(QDialog* d)
{
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Types the text into the widget key by key, as a keyboard does.
inline void typeText(QWidget* w, const QString& text)
{
    // The character travels in the event's text while the key code stays unknown, so editors
    // insert it but code that looks at key codes does not react. sendEvent delivers at once and
    // takes no ownership, hence the events on the stack.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// The counterpart of typeText: a key code without text, and a press without a release.
inline void pressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
}

// The texts of a grid's shown rows (column 1).
inline QStringList shownRows(const QTableWidget* grid)
{
    // A visible row with no item in column 1 is skipped too, so the list can be shorter than the
    // number of visible rows.
    QStringList l;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && grid->item(r, 1))
            l << grid->item(r, 1)->text();
    return l;
}

class FleetWindows : public ::testing::Test {
protected:
    // The database the windows run on; a suite over both databases gives
    // its parameter.
    virtual db::Backend Backend() const { return db::Backend::SQLite; }

    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(Backend());
        if (Backend() == db::Backend::SQLite) {
            StartContext(ctx, *m_db);
        } else {
            // On the other database the program directory is set and the context's connection
            // opened here, from the test database's parameters.
            ctx.env().ProgramDir = m_db->dir().path();
            ctx.db().open(m_db->params());
        }
        ctx.session().UserID = 1;
        ctx.session().UserFullName = QStringLiteral("Петрова А. А.");
        test::GrantAllRights(ctx.rights());
        opener = std::make_shared<RecordingOpener>();
        ctx.setOpener(opener);
        ctx.env().CardDir = files.path();
        ctx.env().AppDataDir = files.path();
        // The session, the rights and the opener are in place before the desktop is built, and
        // both command sets are bound before HideUnavailableCommands and ApplyRights go over them.
        desk = std::make_unique<TDesktopForm>(ctx);
        BindPerformersCommands(*desk);
        BindFleetCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1300, 900);
        desk->show();
        // Widgets take the keyboard focus in the active window, so the desktop is made active and
        // the pending show events are handled before a test starts.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
        // The vehicle type that addVehicle gives to its rows, so its id must be known before a
        // vehicle is added.
        db::Query q(db(), QStringLiteral("insert into ТС (Наименование, Активно) values ('Фура', :Д)"));
        q.bind("Д", db().dialect().GetBool(true)).exec();
        truck = int(q.lastInsertId());
    }
    // The desktop works on the context, so it goes first, while the context and the database still
    // exist.
    void TearDown() override { desk.reset(); }

    db::Database& db() { return m_db->db(); }
    QVariant yes() { return db().dialect().GetBool(true); }

    // Null both when no child window has this name and when the one found is of another type.
    template <class T>
    T* window(const QString& name) const
    {
        return qobject_cast<T*>(desk->FindChildWindow(name));
    }
    // Closes the frame around the form and lets the deletion happen, so w must not be used
    // afterwards.
    void closeWindow(TChildForm* w)
    {
        w->SubWindow()->close();
        flushEvents();
    }
    int addVehicle(const QString& make, const QString& number, int performer = -1)
    {
        db::Query q(db(), QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:И, :М, :Н, :Т, :А)"));
        q.bind("И", performer).bind("М", make).bind("Н", number).bind("Т", truck).bind("А", yes()).exec();
        return int(q.lastInsertId());
    }
    // blocked is written as true or false; a Block that was never set cannot be made with this
    // helper.
    int addDriver(const QString& name, int vehicle = -1, const QString& phone = {}, bool blocked = false)
    {
        db::Query q(db(), QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Block, Активно) values (:В, :А, :Т, :Б, :Ак)"));
        q.bind("В", name).bind("А", vehicle).bind("Т", phone).bind("Б", db().dialect().GetBool(blocked)).bind("Ак", yes()).exec();
        return int(q.lastInsertId());
    }
    int addTrailer(const QString& make, const QString& number, int vehicle = -1)
    {
        db::Query q(db(), QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер, Auto_ID, Активно) values (:М, :Н, :А, :Ак)"));
        q.bind("М", make).bind("Н", number).bind("А", vehicle).bind("Ак", yes()).exec();
        return int(q.lastInsertId());
    }
    QVariant cell(const QString& table, const QString& column, int id)
    {
        // Table and column names cannot be bound as values, so they are put into the text and must
        // come from the test itself; the id is bound. A missing row gives an invalid QVariant.
        db::Query q(db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(column, table));
        q.bind("ID", id).open();
        return q.isEmpty() ? QVariant() : q.value(column);
    }
    int scalar(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        return q.isEmpty() ? 0 : q.value(0).toInt();
    }
    QStringList logActions()
    {
        db::Query q(db(), QStringLiteral("select Действие from Протокол order by ID"));
        QStringList actions;
        for (q.open(); !q.eof(); q.next())
            actions << q.str(QStringLiteral("Действие"));
        return actions;
    }

    // Members are destroyed from the last to the first, so the database and the context outlive
    // the desktop even without TearDown.
    std::unique_ptr<TestDatabase> m_db;
    AppContext ctx;
    std::shared_ptr<RecordingOpener> opener;
    TempDir files;
    std::unique_ptr<TDesktopForm> desk;
    int truck = 0;
};

}  // namespace kv::test
