// "Связь с 1С — обмен данных": the exchange with the accounting program by
// XML files. Its page "Загрузка" shows an exchange file of the accounting
// program (clients, documents, performers) and imports the checked rows;
// its page "Выгрузка" lists the program's clients, payment documents,
// performers and purchases of a firm and a period and writes the checked
// rows into exchange files. Opened by the ribbon's "Обмен с 1С"; any number
// of them may be open.
#pragma once

#include "clients/ClientFilter.h"
#include "exchange1c/Exchange1C.h"
#include "performers/WorkerFilter.h"
#include "shell/windows/ChildForm.h"

#include <QList>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kv {

class TChildWindowHost;
namespace ui {
class TLinkLabel;
}
using ui::TLinkLabel;

class TExchange1CForm : public TChildForm {
    Q_OBJECT

public:
    explicit TExchange1CForm(AppContext& ctx);
    ~TExchange1CForm() override;

    static TExchange1CForm* Open(TChildWindowHost& host, QAction* command);

    // The file a "Указать" link asks for (the path field's text given; ""
    // when cancelled). A file dialog unless replaced (tests).
    std::function<QString(const QString& current)> AskFile;

    QTabWidget* PageControl = nullptr;
    // Load page.
    QLineEdit* LoadFilename = nullptr;
    TLinkLabel* LoadOpenFileBtn = nullptr;
    QComboBox* LoadFirmCombo = nullptr;
    QCheckBox* UpdateData = nullptr;
    QCheckBox* AutoOrderCreate = nullptr;
    QCheckBox* LOAD_SelectAll = nullptr;
    QTabWidget* LoadPageControl = nullptr;
    QTableWidget* CLT_LOAD_Grid = nullptr;
    QTableWidget* DOC_LOAD_Grid = nullptr;
    QTableWidget* WRK_LOAD_Grid = nullptr;
    // Unload page.
    QLineEdit* UnLoadFilename = nullptr;
    TLinkLabel* UnLoadOpenFileBtn = nullptr;
    QComboBox* UnLoadFirmCombo = nullptr;
    TLinkLabel* FilterBtn = nullptr;  // "Фильтр" on "Клиенты" and "Исполнители"
    QLabel* PrefixLabel = nullptr;
    QLineEdit* NumberPrefix = nullptr;
    QCheckBox* ServiceDescription = nullptr;
    TLinkLabel* SelectOptionMenuBtn = nullptr;
    TLinkLabel* DocUnloadModeMenuBtn = nullptr;
    QWidget* DocFilter = nullptr;
    TLinkLabel* SelectPeriodBtn = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    QCheckBox* UNLOAD_SelectAll = nullptr;
    QTabWidget* UnLoadPageControl = nullptr;
    QTableWidget* CLT_UNLOAD_Grid = nullptr;
    QTableWidget* DOC_UNLOAD_Grid = nullptr;
    QTableWidget* WRK_UNLOAD_Grid = nullptr;
    QTableWidget* BUY_UNLOAD_Grid = nullptr;
    QLineEdit* ContragentSearch = nullptr;
    QWidget* SearchPanel = nullptr;
    TLinkLabel* NoSearchBtn = nullptr;
    // Bottom.
    QPushButton* UpdateBtn = nullptr;
    QCheckBox* ContragentUnload = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TLinkLabel* Exchange1CFilesBtn = nullptr;
    // Menus of the links.
    QMenu* SelectOptionMenu = nullptr;
    QMenu* DocUnloadModeMenu = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QAction* ExSelectMode[3] = {};
    QAction* UsePD[4] = {};
    QAction* Mode[5] = {};
    QAction* ByOrigDate = nullptr;

    // What the client and performer filters handed back; the unload lists
    // of clients and performers are narrowed by them.
    ClientFilterState ClientFilter;
    WorkerFilterSettings WorkerFilter;
    // "Фильтр": the filter of the inner page shown (clients or performers).
    void FilterBtnClick();

    // The unload grids whose flag is set, listed anew.
    void LoadData(bool GetCLT, bool GetDOC, bool GetWRK, bool GetBUY);
    // 1..12 a month, 31..34 a quarter of the year of BeginDate; also what
    // the main window's period items call on the active window.
    Q_INVOKABLE void SetPeriod(int p);
    // The exchange file of the load field into the list of the load page shown.
    void ReadExchangeFile();
    // "Загрузить" / "Выгрузить".
    void OKBtnClick();

    // The rows the lists hold (for the exports and the tests).
    const QList<exchange1c::ListRow>& UnloadRows(QTableWidget* grid) const;
    exchange1c::PurchaseMode CurrentMode() const;
    bool Busy() const { return m_busy; }

protected:
    bool FormCloseQuery() override { return !m_busy; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildLoadPage(QWidget* page);
    void buildUnloadPage(QWidget* page);
    void applyPageRules();
    void fillUnloadGrid(QTableWidget* grid, const QStringList& headers, const QList<exchange1c::ListRow>& rows,
                        const QList<int>& hidden);
    void fillCounterpartyLoad(QTableWidget* grid, const QList<exchange1c::Counterparty>& rows, bool workers);
    void fillDocumentLoad(const QList<exchange1c::ReadDocument>& docs);
    void applyUnloadSelection();
    void applySearch();
    QTableWidget* unloadGrid() const;
    QTableWidget* loadGrid() const;
    QString& storedUnloadPath();
    QString& storedLoadPath();
    QList<exchange1c::ListRow> checkedRows(QTableWidget* grid) const;
    void uncheck(QTableWidget* grid, const QList<exchange1c::ListRow>& rows);
    void repaintMarks(QTableWidget* grid);
    void exportPage();
    void importPage();
    void exportCounterpartiesOf(QTableWidget* from, int nameColumn, bool workers);
    void chooseFile(bool load);
    void firmChanged();

    std::unique_ptr<exchange1c::Exchange1C> m_exchange;
    exchange1c::ExchangeSettings m_settings;
    QHash<QTableWidget*, QList<exchange1c::ListRow>> m_rows;
    QHash<QTableWidget*, QString> m_search;
    QHash<QTableWidget*, QLabel*> m_empty;
    QList<exchange1c::ReadDocument> m_documents;
    bool m_busy = false;
    bool m_opening = true;
};

}  // namespace kv
