// The route helper: measures the road distance of the route asked for in
// Route.ini beside it and writes it into Output.ini there. "route" alone
// runs without a window and ends after the answer (or after its time
// limit); "route show" shows the map and stays open.
#include "route/windows/RouteMainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The browser's sandbox cannot run for the administrator.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Route"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    // Only a first argument of exactly "show" counts.
    const QStringList arguments = QCoreApplication::arguments();
    const bool show = arguments.size() > 1 && arguments[1] == u"show";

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
        QObject::connect(&form, &kv::route::TMainForm::answered, &app, [] { QCoreApplication::exit(0); });
        QObject::connect(&form, &kv::route::TMainForm::failed, &app, [fail] {
            fail();
            QCoreApplication::exit(1);
        });
    }
    return app.exec();
}
