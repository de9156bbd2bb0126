#include "ui/ErrorReport.h"

#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace kv::ui {

namespace {

ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

}  // namespace

void SetApplicationErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

void ShowApplicationError(const QString& message)
{
    // The box runs the timers while it waits for the user: a timer that
    // fails at each tick (the connection's check, a poll, while the server
    // is gone) would open box over box, each inside the last. The same
    // message is not opened again over itself while it is open.
    static QStringList open;
    if (open.contains(message))
        return;
    open << message;
    const struct Closed {
        const QString& message;
        ~Closed() { open.removeOne(message); }
    } closed{message};
    if (reporter()) {
        reporter()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Kalvaro"), message);
}

bool RunGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        ShowApplicationError(e.message());
    } catch (const IniError& e) {
        ShowApplicationError(e.message());
    } catch (const std::exception& e) {
        ShowApplicationError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowApplicationError(QStringLiteral("Непредвиденная ошибка программы."));
    }
    return false;
}

}  // namespace kv::ui
