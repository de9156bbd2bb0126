// The route helper: measures the road distance of the route asked for in
// Route.ini beside it and writes it into Output.ini there. "route" alone
// runs without a window and ends after the answer (or after its time
// limit); "route show" shows the map and stays open.
#include "route/RouteFiles.h"
#include "route/windows/RouteMainForm.h"

#include <QWebEngineView>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <cstring>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The browser's sandbox cannot run for the administrator.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Only a first argument of exactly "show" counts. The browser is not
    // given the arguments: it would take them for its own.
    const bool show = argc > 1 && std::strcmp(argv[1], "show") == 0;
    int browserArgc = 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(browserArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Route"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));

    // Without the browser's own files the page could never load: said at
    // once rather than after the time limit.
    if (const QStringList missing = kv::route::MissingBrowserFiles(); !missing.isEmpty()) {
        const QString text = kv::route::MissingBrowserFilesText(missing);
        QTextStream(stderr) << text << Qt::endl;
        if (show)
            QMessageBox::critical(nullptr, QStringLiteral("Маршрут"), text);
        return 2;
    }

    kv::route::TMainForm form(QCoreApplication::applicationDirPath(), show);
    const auto fail = [&form] {
        QTextStream(stderr) << form.failure() << Qt::endl;
    };
    if (!form.FormCreate()) {
        fail();
        return 1;
    }
    if (show) {
        form.show();
    } else {
        // The browser is stopped and given a moment to settle its threads
        // before the program ends: ending in the middle of a load breaks it.
        const auto end = [&form](int code) {
            form.Chromium1->stop();
            QTimer::singleShot(500, [code] { QCoreApplication::exit(code); });
        };
        QObject::connect(&form, &kv::route::TMainForm::answered, &app, [end] { end(0); });
        QObject::connect(&form, &kv::route::TMainForm::failed, &app, [end, fail] {
            fail();
            end(1);
        });
    }
    return app.exec();
}
