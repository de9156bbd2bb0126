/*
 * A window that imports orders from another database file. Each change of the path opens the file
 * and counts its orders, and that count decides whether the import may start. The run works on the
 * window's own thread and reports back after steps of its work; the report moves the bar, lets
 * waiting events through and answers whether to go on. The close button therefore has two roles,
 * closing the window when idle and asking the run to stop while one is under way.
 */
#include "imports/windows/DataImportUnit.h"

#include "imports/OfficeImport.h"
#include "platform/db/DbError.h"
#include "shell/AppContext.h"
#include "shell/DesktopEnvironment.h"
#include "shell/UserMessages.h"
#include "shell/UserSettings.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/InputGate.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TDataImportForm::TDataImportForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Импорт заказов"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Файл базы данных для импорта новых заказов:"), this));
    auto* fileRow = new QHBoxLayout;
    ImportFileName = new QLineEdit(this);
    ImportFileName->setObjectName(QStringLiteral("ImportFileName"));
    fileRow->addWidget(ImportFileName, 1);
    OpenFileBtn = new QPushButton(QStringLiteral("Указать"), this);
    OpenFileBtn->setObjectName(QStringLiteral("OpenFileBtn"));
    OpenFileBtn->setFlat(true);
    OpenFileBtn->setToolTip(QStringLiteral("Открыть файл..."));
    OpenFileBtn->setCursor(Qt::PointingHandCursor);
    QFont f = OpenFileBtn->font();
    f.setUnderline(true);
    OpenFileBtn->setFont(f);
    fileRow->addWidget(OpenFileBtn);
    root->addLayout(fileRow);
    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    // Both the count and the error texts are shown here, and the count carries bold tags.
    InfoLabel->setTextFormat(Qt::RichText);
    root->addWidget(InfoLabel);
    root->addStretch(1);
    auto* buttons = new QHBoxLayout;
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->hide();
    buttons->addWidget(PB, 1);
    buttons->addStretch(1);
    ImportBtn = new QPushButton(QStringLiteral("Импортировать"), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(ImportBtn);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);
    resize(520, 180);

    // Kept as a function in a member, so the way a file is chosen can be replaced. An empty text
    // means that nothing was chosen.
    ChooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Открыть базу данных для импорта"), QString(), QStringLiteral("Базы данных Kalvaro (*.KV)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    // Fires for typed and for set text alike, so the count follows the path however it got there.
    connect(ImportFileName, &QLineEdit::textChanged, this, [this] { ImportFileNamePropertiesChange(); });
    connect(OpenFileBtn, &QPushButton::clicked, this, ui::Guard([this] { OpenFileBtnClick(); }));
    connect(ImportBtn, &QPushButton::clicked, this, ui::Guard([this] { ImportBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseBtnClick(); }));
}

// The count goes back to 0 before anything else. A path that is unfinished, missing or unreadable
// leaves it there, and the import button then refuses to start.
void TDataImportForm::ImportFileNamePropertiesChange()
{
    m_count = 0;
    InfoLabel->clear();
    const QString path = ImportFileName->text();
    // Passed over in silence, since a path being typed is no file for most of its keystrokes.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    try {
        imports::OfficeImport source(ctx(), path);
        m_count = source.OrderCount();
        InfoLabel->setText(QStringLiteral("Количество заказов: <B>%1</B>").arg(m_count));
    } catch (const db::DbError& e) {
        // A file that cannot be read is told in the label, not in a message box, which would come
        // up in the middle of typing.
        InfoLabel->setText(e.message());
    }
}

void TDataImportForm::OpenFileBtnClick()
{
    const QString file = ChooseFile ? ChooseFile() : QString();
    if (file.isEmpty())
        return;
    // Setting the text runs the count at once through textChanged. Choosing the same file again
    // changes nothing, and the earlier count stays.
    ImportFileName->setText(file);
    ImportBtn->setFocus();
}

void TDataImportForm::ImportBtnClick()
{
    if (ImportFileName->text().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка импорта"), QStringLiteral("<b>Не указан файл</b> с данными."));
        return;
    }
    // Also covers a path that is no file or could not be opened, as the count is 0 for these too.
    if (m_count == 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка импорта"), QStringLiteral("Указанный файл <b>не содержит заказов</b> для импорта."));
        return;
    }
    // The connection is checked and the file opened before the window is changed, so a failure in
    // either leaves nothing to put back.
    ctx().CheckConnection();
    imports::OfficeImport source(ctx(), ImportFileName->text());
    m_running = true;
    // Cleared for each run: after a stopped one it is still true and would end the next at its
    // first report.
    m_stop = false;
    ImportBtn->hide();
    ImportFileName->setEnabled(false);
    OpenFileBtn->setEnabled(false);
    PB->setRange(0, m_count);
    PB->setValue(0);
    PB->show();
    CloseBtn->setText(QStringLiteral("Остановить"));
    // Puts the window back from a destructor, so it happens after an exception too. Otherwise
    // m_running would stay true and the close button would go on asking a finished run to stop.
    struct Restore {
        TDataImportForm* w;
        ~Restore()
        {
            w->m_running = false;
            w->PB->hide();
            w->ImportBtn->show();
            w->ImportFileName->setEnabled(true);
            w->OpenFileBtn->setEnabled(true);
            w->CloseBtn->setText(QStringLiteral("Отмена"));
        }
    };
    // Declared outside the block, so the messages below appear only after the input gate has ended
    // and the window is restored.
    imports::OfficeImport::Result r;
    {
        Restore restore{this};
        const ui::InputOnlyTo gate(this);
        r = source.Run(ctx().options().system.ManualOrderNumber, ctx().options().system.SeparateNumber, [this](int done, int total) {
            PB->setMaximum(total);
            PB->setValue(done);
            // Lets the click on the stop button arrive while the run holds the thread. Without it
            // m_stop could not change and the bar would not be redrawn.
            QCoreApplication::processEvents();
            return !m_stop;
        });
    }
    // The window stays open after a stop, with path and count kept, so the import can be started
    // again.
    if (r.stopped) {
        ctx().messages().ShowInformation(QStringLiteral("Импорт остановлен"), QStringLiteral("Импорт остановлен: <b>ничего не записано</b>."));
        return;
    }
    QString text = QStringLiteral("Импортировано новых заказов: <b>%1</b>").arg(r.copied);
    if (r.trashed > 0)
        text += QStringLiteral("<br>Не импортированы заказы из корзины: %1").arg(r.trashed);
    ctx().messages().ShowInformation(QStringLiteral("Импорт завершен"), text);
    CloseWindow();
}

// During a run this only raises the flag. The run ends at its next report, and the window stays
// open.
void TDataImportForm::CloseBtnClick()
{
    if (m_running)
        m_stop = true;
    else
        CloseWindow();
}

void TDataImportForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("ofis_obmen.html"));
        return;
    }
    // Takes the same way as the button, so Escape during a run stops the run and does not close
    // the window under it.
    if (e->key() == Qt::Key_Escape) {
        CloseBtnClick();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TDataImportForm* OpenDataImport(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TDataImportForm>(host, {.name = QStringLiteral("DataImportForm"), .single = true, .command = command});
}

}  // namespace kv
