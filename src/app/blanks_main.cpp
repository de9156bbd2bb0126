// kalvaro-blanks FOLDER: writes the document blanks into FOLDER (Бланки/ of
// the program folder) and checks each against its cell map; run by the
// build. Exits 1 with the faults on the standard error.
#include "app/Blanks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: kalvaro-blanks FOLDER\n";
        return 2;
    }
    const QString folder = args[1];
    if (!QDir().mkpath(folder)) {
        err << "kalvaro-blanks: cannot make " << folder << "\n";
        return 1;
    }
    const QStringList faults = kv::office::WriteBlanks(kv::AllBlanks(), folder);
    for (const QString& f : faults)
        err << "kalvaro-blanks: " << f << "\n";
    return faults.isEmpty() ? 0 : 1;
}
