#include "messaging/windows/IncomeCallUnit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace incomecall {

const QString kExtension = QStringLiteral(".tel");

// A name that stays inside the folder: no separators, no "..".
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".."
           && !name.contains(QStringLiteral(".."));
}

}  // namespace incomecall

using namespace incomecall;

TIncomeCallForm::TIncomeCallForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IncomeCallForm"));
    setWindowTitle(QStringLiteral("Входящие вызовы"));
    auto* root = new QVBoxLayout(this);
    Grid = new QListWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    root->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("Принять"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setInterval(300);
    connect(Timer, &QTimer::timeout, this, [this] { refresh(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Grid, &QListWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(280, 320);
}

QStringList TIncomeCallForm::CallsIn(const QString& folder)
{
    QStringList calls;
    if (folder.isEmpty())
        return calls;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kExtension}, QDir::Files, QDir::Name)) {
        if (plainName(name) && name.endsWith(kExtension, Qt::CaseInsensitive))
            calls << name.chopped(kExtension.size());
    }
    return calls;
}

QStringList TIncomeCallForm::Calls() const
{
    QStringList out;
    for (int i = 0; i < Grid->count(); ++i)
        out << Grid->item(i)->text();
    return out;
}

void TIncomeCallForm::refresh()
{
    const QString chosen = Grid->currentItem() ? Grid->currentItem()->text() : QString();
    const QStringList calls = CallsIn(Folder);
    if (calls == Calls())
        return;
    Grid->clear();
    Grid->addItems(calls);
    const qsizetype at = calls.indexOf(chosen);
    Grid->setCurrentRow(at >= 0 ? int(at) : (calls.isEmpty() ? -1 : 0));
}

void TIncomeCallForm::LoadData()
{
    Grid->clear();
    refresh();
    if (Grid->count() > 0)
        Grid->setCurrentRow(0);
    Timer->start();
    OKBtn->setFocus();
}

bool TIncomeCallForm::OKBtnClick()
{
    if (!Grid->currentItem())
        return false;
    const QString number = Grid->currentItem()->text();
    Timer->stop();
    accept();
    if (IncomingCall)
        IncomingCall(number);
    // The name came from the folder's own listing; it is checked again
    // before anything is deleted.
    const QString file = number + kExtension;
    if (plainName(file))
        QDir(Folder).remove(file);
    return true;
}

void TIncomeCallForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && Help) {
        Help();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TIncomeCallForm::done(int r)
{
    Timer->stop();
    QDialog::done(r);
}

}  // namespace kv
