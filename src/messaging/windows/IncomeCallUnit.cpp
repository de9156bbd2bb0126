/*
 * Keeps the list of waiting calls in step with a folder and hands the chosen number on. LoadData
 * fills the grid directly and starts the timer. From then on poll decides when to look,
 * startListing reads the names on a worker thread, and showCalls updates the grid back on the
 * window's thread. Folder has to be set before LoadData. m_listing stays non-null from the start
 * of a listing until its end is handled, so no second one starts meanwhile.
 */
#include "messaging/windows/IncomeCallUnit.h"
#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace incomecall {

const QString kExtension = QStringLiteral(".tel");

// A name that stays inside the folder: no separators, no "..".
bool plainName(const QString& name)
{
    // Also refuses two dots inside a name, such as "12..34.tel", and an empty name.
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
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { poll(); }));
    m_watcher = new QFileSystemWatcher(this);
    // Only sets a flag, so a burst of changes between two ticks leads to one listing.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_changed = true; });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(Grid, &QListWidget::itemDoubleClicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    resize(280, 320);
}

// A running listing is waited for and deleted here, because a QThread must not be destroyed while
// it runs. The finished handler can no longer do it once the form is gone.
TIncomeCallForm::~TIncomeCallForm()
{
    if (m_listing) {
        m_listing->wait();
        delete m_listing;
    }
}

// Static and free of any widget, so it can run on the worker thread. An empty folder name gives an
// empty list.
QStringList TIncomeCallForm::CallsIn(const QString& folder)
{
    QStringList calls;
    if (folder.isEmpty())
        return calls;
    // The names as the folder gives them, sorted once.
    QDirIterator it(folder, {QStringLiteral("*") + kExtension}, QDir::Files);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The extension counts in any case and is cut by length: "79160000001.TEL" has 15
        // characters, less 4 leaves the 11 of the number.
        if (plainName(name) && name.endsWith(kExtension, Qt::CaseInsensitive))
            calls << name.chopped(kExtension.size());
    }
    // Sorted before the cut, so of 1200 files the first 1000 by name stay. The order is that of
    // text: "10" comes before "9".
    calls.sort();
    if (calls.size() > kShownCalls)
        calls.resize(kShownCalls);
    return calls;
}

QStringList TIncomeCallForm::Calls() const
{
    QStringList out;
    for (int i = 0; i < Grid->count(); ++i)
        out << Grid->item(i)->text();
    return out;
}

void TIncomeCallForm::poll()
{
    if (m_listing)
        return;
    // The 5000 ms limit is tested on 300 ms ticks, so without any other sign of change a new
    // listing starts at about 5100 ms.
    const QDateTime stamp = QFileInfo(Folder).lastModified();
    if (m_changed || stamp != m_stamp || !m_sinceListing.isValid() || m_sinceListing.elapsed() > 5000)
        startListing();
}

void TIncomeCallForm::startListing()
{
    // The flag and the time are taken before the folder is read. A change that comes during the
    // listing then sets them apart again and starts another one.
    m_changed = false;
    m_stamp = QFileInfo(Folder).lastModified();
    m_sinceListing.start();
    ++Listings;
    const QString folder = Folder;
    QPointer<TIncomeCallForm> self(this);
    // The thread gets a copy of the folder name and a guarded pointer. The result is posted to the
    // application object, and the pointer is tested there, on the window's thread, where the form
    // is also destroyed.
    m_listing = QThread::create([self, folder] {
        const QStringList calls = CallsIn(folder);
        QMetaObject::invokeMethod(
            qApp,
            [self, calls] {
                if (self)
                    self->showCalls(calls);
            },
            Qt::QueuedConnection);
    });
    connect(m_listing, &QThread::finished, this, [this] {
        m_listing->deleteLater();
        m_listing = nullptr;
    });
    m_listing->start();
}

void TIncomeCallForm::showCalls(const QStringList& calls)
{
    const QString chosen = Grid->currentItem() ? Grid->currentItem()->text() : QString();
    // An unchanged list is left alone, which keeps the selection and scroll position.
    if (calls == Calls())
        return;
    Grid->clear();
    Grid->addItems(calls);
    const qsizetype at = calls.indexOf(chosen);
    // The chosen number stays chosen if it is still listed; otherwise the first row is taken, or
    // none when the list is empty.
    Grid->setCurrentRow(at >= 0 ? int(at) : (calls.isEmpty() ? -1 : 0));
}

void TIncomeCallForm::LoadData()
{
    Grid->clear();
    // The first list at once; the folder is followed from then on.
    m_stamp = QFileInfo(Folder).lastModified();
    m_sinceListing.start();
    showCalls(CallsIn(Folder));
    if (Grid->count() > 0)
        Grid->setCurrentRow(0);
    // A folder already watched is not added again when LoadData is called twice.
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir() && !m_watcher->directories().contains(Folder))
        m_watcher->addPath(Folder);
    Timer->start();
    OKBtn->setFocus();
}

bool TIncomeCallForm::OKBtnClick()
{
    if (!Grid->currentItem())
        return false;
    const QString number = Grid->currentItem()->text();
    // Stopped before the number is handed on, so no new listing starts while the callback runs.
    Timer->stop();
    accept();
    if (IncomingCall)
        IncomingCall(number);
    // The name came from the folder's own listing; it is checked again
    // before anything is deleted. The listing takes the extension in any
    // case ("79160000001.TEL"), so the file is looked up the same way.
    const QString file = number + kExtension;
    if (!plainName(file))
        return true;
    // The exact name is tried first. Where file names differ by case, that misses
    // "79160000001.TEL", and the loop below finds it by equal length, same number and extension in
    // any case.
    QDir folder(Folder);
    if (folder.remove(file))
        return true;
    for (const QString& name : folder.entryList({QStringLiteral("*") + kExtension}, QDir::Files)) {
        if (name.size() == file.size() && name.startsWith(number) && name.endsWith(kExtension, Qt::CaseInsensitive)) {
            folder.remove(name);
            break;
        }
    }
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
    // Accepting and rejecting both come through here, so the folder is not polled behind a closed
    // dialog.
    Timer->stop();
    QDialog::done(r);
}

}  // namespace kv
