// The yardstick of the start-up benchmark: a Qt Widgets program that shows
// one dialog and ends as soon as it is up.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto* col = new QVBoxLayout(&dialog);
    col->addWidget(new QLabel(QStringLiteral("Вход в программу"), &dialog));
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
    return 0;
}
