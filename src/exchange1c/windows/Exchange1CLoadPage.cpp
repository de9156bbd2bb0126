// The load page of the accounting exchange window: reading an exchange file
// into its grids and importing the rows checked.
#include "exchange1c/windows/Exchange1CUnit.h"
#include "exchange1c/windows/Exchange1CGrid.h"

#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

using namespace exchange1c;
using namespace exchange1c_grid;

// Makes the widgets and their handlers only; the constructor fills in settings and firms later.
// The handlers call loadGrid when they run, so they work on the tab open at that moment.
void TExchange1CForm::buildLoadPage(QWidget* page)
{
    LoadFilename = new QLineEdit(page);
    LoadFilename->setObjectName(QStringLiteral("LoadFilename"));
    ui::LimitToFormat(LoadFilename, 1024);
    LoadOpenFileBtn = new TLinkLabel(QStringLiteral("Указать"), page);
    LoadOpenFileBtn->setObjectName(QStringLiteral("LoadOpenFileBtn"));
    LoadOpenFileBtn->setToolTip(QStringLiteral("Открыть обменный XML-файл"));
    LoadFirmCombo = new QComboBox(page);
    LoadFirmCombo->setObjectName(QStringLiteral("LoadFirmCombo"));
    UpdateData = new QCheckBox(QStringLiteral("Обновлять контрагентов"), page);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    AutoOrderCreate = new QCheckBox(QStringLiteral("Создать заказы"), page);
    AutoOrderCreate->setObjectName(QStringLiteral("AutoOrderCreate"));
    LOAD_SelectAll = new QCheckBox(QStringLiteral("Отметить все"), page);
    LOAD_SelectAll->setObjectName(QStringLiteral("LOAD_SelectAll"));

    LoadPageControl = new QTabWidget(page);
    LoadPageControl->setObjectName(QStringLiteral("LoadPageControl"));
    // Each tab holds a grid and a hidden "no data" label that share its space; m_empty finds the
    // label by its grid, and ReadExchangeFile shows one of the two.
    const auto addPage = [this](const QString& name, const QString& caption, const QString& grid) {
        auto* w = new QWidget;
        w->setObjectName(name);
        QTableWidget* g = makeGrid(w, grid);
        auto* empty = new QLabel(QStringLiteral("<b>Нет данных </b>в обменном файле."), w);
        empty->setAlignment(Qt::AlignCenter);
        empty->hide();
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g, 1);
        l->addWidget(empty, 1);
        m_empty.insert(g, empty);
        LoadPageControl->addTab(w, caption);
        return g;
    };
    // The order of these calls fixes the tab indexes, 0 clients, 1 documents, 2 performers, on
    // which loadGrid, storedLoadPath and ReadExchangeFile rely.
    CLT_LOAD_Grid = addPage(QStringLiteral("CLT_LOAD"), QStringLiteral("Клиенты"), QStringLiteral("CLT_LOAD_Grid"));
    DOC_LOAD_Grid = addPage(QStringLiteral("DOC_LOAD"), QStringLiteral("Документы"), QStringLiteral("DOC_LOAD_Grid"));
    WRK_LOAD_Grid = addPage(QStringLiteral("WRK_LOAD"), QStringLiteral("Исполнители"), QStringLiteral("WRK_LOAD_Grid"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Файл:"), page), 0, 0);
    top->addWidget(LoadFilename, 0, 1);
    top->addWidget(LoadOpenFileBtn, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), page), 1, 0);
    top->addWidget(LoadFirmCombo, 1, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(UpdateData);
    options->addWidget(AutoOrderCreate);
    options->addStretch(1);
    options->addWidget(LOAD_SelectAll);
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addLayout(options);
    l->addWidget(LoadPageControl, 1);

    connect(LoadOpenFileBtn, &TLinkLabel::clicked, this, ui::Guard([this] { chooseFile(true); }));
    connect(LOAD_SelectAll, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        QTableWidget* g = loadGrid();
        for (int r = 0; r < g->rowCount(); ++r)
            setChecked(g, r, on);
    }));
    // click() toggles LOAD_SelectAll and sends its clicked signal, so a click on the check
    // column's header marks or clears the rows through the handler above.
    for (QTableWidget* g : {CLT_LOAD_Grid, DOC_LOAD_Grid, WRK_LOAD_Grid})
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int section) {
            if (section == 0)
                LOAD_SelectAll->click();
        }));
}

// Puts field c of each counterparty in column c + 1, after the check box. The cells can be edited,
// and importPage reads them back with the same shift, so what the user corrects is what goes to
// the import.
void TExchange1CForm::fillCounterpartyLoad(QTableWidget* g, const QList<Counterparty>& rows, bool workers)
{
    g->clear();
    g->setColumnCount(17);
    g->setHorizontalHeaderLabels(counterpartyHeaders(workers));
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        g->setItem(r, 0, checkItem());
        for (int c = 0; c < CounterpartyFieldCount; ++c)
            g->setItem(r, c + 1, textItem(rows[r][c], true));
    }
    if (!rows.isEmpty())
        g->resizeColumnsToContents();
    g->setColumnWidth(0, 30);
}

// Shows the documents read-only and keeps them whole in m_documents, because importPage takes the
// checked ones from there by row number and not from the cells.
void TExchange1CForm::fillDocumentLoad(const QList<ReadDocument>& docs)
{
    QTableWidget* g = DOC_LOAD_Grid;
    m_documents = docs;
    g->clear();
    g->setColumnCount(8);
    g->setHorizontalHeaderLabels({QStringLiteral("Вкл"), QStringLiteral("Дата"), QStringLiteral("№ документа"),
                                  QStringLiteral("Документ"), QStringLiteral("Клиент"),
                                  QStringLiteral("Сумма, ") + ctx().caches().Currency.trimmed(),
                                  QStringLiteral("№ договора"), QStringLiteral("Дата договора")});
    g->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const ReadDocument& d = docs[r];
        g->setItem(r, 0, checkItem());
        g->setItem(r, 1, textItem(d.date, false));
        g->setItem(r, 2, textItem(d.number, false));
        g->setItem(r, 3, textItem(TextOfKind(d.kind), false));
        QTableWidgetItem* payer = textItem(d.payer, false);
        // The tooltip is rich text, so the values from the file are escaped; an angle bracket in a
        // contract number would otherwise be read as a tag.
        if (!d.contractNumber.isEmpty())
            payer->setToolTip(QStringLiteral("Договор № <b>%1</b> от <b>%2</b>")
                                  .arg(d.contractNumber.toHtmlEscaped(), d.contractDate.toHtmlEscaped()));
        g->setItem(r, 4, payer);
        Money total;
        ParseMoney(d.total, &total);
        g->setItem(r, 5, textItem(MoneyText(total), false));
        g->setItem(r, 6, textItem(d.contractNumber, false));
        g->setItem(r, 7, textItem(d.contractDate, false));
    }
    // The contract's number and date stay in the row but out of sight; the user sees them in the
    // tooltip on the client.
    g->setColumnHidden(6, true);
    g->setColumnHidden(7, true);
    if (!docs.isEmpty())
        g->resizeColumnsToContents();
    g->setColumnWidth(0, 30);
}

// Reads the file named in LoadFilename, picks the tab that suits its kind and refills that tab's
// grid. Does nothing while m_busy is set, the flag it shares with LoadData and OKBtnClick.
void TExchange1CForm::ReadExchangeFile()
{
    if (m_busy)
        return;
    const QString path = LoadFilename->text().trimmed();
    setWindowTitle(kCaption + QStringLiteral(" — Загрузка"));
    m_busy = true;
    // Its destructor clears m_busy and resets the title on each way out, the early return after a
    // failed read included; a flag left set would block later reads, loads and the OK button.
    struct Restore {
        TExchange1CForm* w;
        ~Restore()
        {
            w->m_busy = false;
            w->setWindowTitle(kCaption);
        }
    } restore{this};
    ExchangeFile file;
    try {
        file = Exchange1C::ReadFile(path);
    } catch (const ExchangeError& e) {
        // A failed read returns before the grids, the tab or the stored path are touched, so the
        // earlier contents stay. The message is given only when the window is visible.
        if (isVisible())
            ctx().messages().ShowInformation(e.title(), e.html());
        return;
    }
    // A file of the other kind goes to its own page.
    const bool documentsPage = LoadPageControl->currentIndex() == 1;
    // The path is stored for the target tab first, since the tab-change handler copies the stored
    // path into LoadFilename. m_opening keeps that handler from starting a read of its own.
    if (file.kind == FileKind::Documents && !documentsPage) {
        m_settings.docLoad = path;
        m_opening = true;
        LoadPageControl->setCurrentIndex(1);
        m_opening = false;
    } else if (file.kind == FileKind::Counterparties && documentsPage) {
        // Counterparties read on tab 1 go to tab 0, the clients; on tab 2 no switch is made and
        // they fill the performers' grid.
        m_settings.cltLoad = path;
        m_opening = true;
        LoadPageControl->setCurrentIndex(0);
        m_opening = false;
    }
    LoadFilename->setText(path);
    storedLoadPath() = path;
    // Taken after the possible switch, so the grid, like the stored path above, belongs to the tab
    // now open.
    QTableWidget* g = loadGrid();
    const bool empty = g == DOC_LOAD_Grid ? file.documents.isEmpty() : file.counterparties.isEmpty();
    m_empty.value(g)->setVisible(empty);
    g->setVisible(!empty);
    // A file whose kind does not suit the grid gives an empty list, so rows from an earlier file
    // do not stay behind.
    if (g == DOC_LOAD_Grid)
        fillDocumentLoad(file.kind == FileKind::Documents ? file.documents : QList<ReadDocument>());
    else
        fillCounterpartyLoad(g, file.kind == FileKind::Counterparties ? file.counterparties : QList<Counterparty>(),
                             g == WRK_LOAD_Grid);
}

// Called by OKBtnClick. Documents go out as they were read, counterparties as they now stand in
// the cells. The path and options are saved before the checks for data, so they are kept even when
// nothing is imported.
void TExchange1CForm::importPage()
{
    QTableWidget* g = loadGrid();
    const QString path = LoadFilename->text().trimmed();
    storedLoadPath() = path;
    UserMessages& msg = ctx().messages();
    if (g == DOC_LOAD_Grid) {
        m_exchange->SaveSetting(QStringLiteral("ЗагрузкаДок"), path);
        m_exchange->SaveSetting(QStringLiteral("СоздатьЗаказы"), AutoOrderCreate->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (g->rowCount() == 0 || m_documents.isEmpty()) {
            msg.ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет данных</b> для загрузки."));
            return;
        }
        QList<ReadDocument> docs;
        for (int r = 0; r < g->rowCount() && r < m_documents.size(); ++r)
            if (isChecked(g, r))
                docs << m_documents[r];
        DocumentImport result;
        try {
            result = m_exchange->ImportDocuments(LoadFirmCombo->currentText(), docs, AutoOrderCreate->isChecked());
        } catch (const ExchangeError& e) {
            msg.ShowInformation(e.title(), e.html());
            return;
        }
        // Refused documents are counted here and listed below; duplicates are listed without a
        // count. With 5 added and 2 refused the text gives 5 and 2, and the list of refusals
        // follows in the long message.
        QString text = QStringLiteral("Добавлено документов:  <b>%1</b><br><br>Отказано документов:  <b>%2</b>")
                           .arg(result.added)
                           .arg(result.refused.size());
        if (!result.duplicates.isEmpty())
            text += QStringLiteral("<br><br>") + result.duplicates.join(QStringLiteral("<br>"));
        if (!result.refused.isEmpty())
            msg.ShowLongInformation(QStringLiteral("Выполнено"), text + QStringLiteral("<br><br>") + result.refused.join(QStringLiteral("<br>")));
        else
            msg.ShowInformation(QStringLiteral("Выполнено"), text);
        return;
    }
    const bool workers = g == WRK_LOAD_Grid;
    m_exchange->SaveSetting(workers ? QStringLiteral("ЗагрузкаИсп") : QStringLiteral("ЗагрузкаКлт"), path);
    m_exchange->SaveSetting(QStringLiteral("Обновлять"), UpdateData->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (g->rowCount() == 0) {
        msg.ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет данных</b> для загрузки."));
        return;
    }
    QList<Counterparty> rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (!isChecked(g, r))
            continue;
        Counterparty c;
        // Field i comes from column i + 1; a missing cell gives an empty string.
        for (int i = 0; i < CounterpartyFieldCount; ++i)
            c[i] = g->item(r, i + 1) ? g->item(r, i + 1)->text() : QString();
        rows << c;
    }
    CounterpartyImport result;
    try {
        result = m_exchange->ImportCounterparties(workers, rows, UpdateData->isChecked());
    } catch (const ExchangeError& e) {
        msg.ShowInformation(e.title(), e.html());
        return;
    }
    const QString who = workers ? QStringLiteral("исполнителей") : QStringLiteral("клиентов");
    // Each arg call fills the lowest marker left, everywhere it occurs: who goes to both %1, then
    // the added count to %2 and the updated count to %3.
    msg.ShowInformation(QStringLiteral("Выполнено"), QStringLiteral("Добавлено %1:  <b>%2</b><br><br>Обновлено %1:  <b>%3</b>")
                                                           .arg(who)
                                                           .arg(result.added)
                                                           .arg(result.updated));
}

}  // namespace kv
