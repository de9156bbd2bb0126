#include "ui/ErrorReport.h"

#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QMessageBox>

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
