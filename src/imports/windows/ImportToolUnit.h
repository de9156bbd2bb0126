// "Импорт данных": orders, clients, performers, vehicles and drivers from a
// workbook. A page per kind; on a page the user names the workbook, keeps
// or picks the firm and the layout (the built-in one or a saved template),
// looks at the rows loaded into the page's grid (and may correct them) and
// imports them. "Формат файла" makes an empty workbook with the layout's
// heading to fill in.
#pragma once

#include "imports/ImportSheet.h"
#include "shell/windows/ChildForm.h"

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kv {

class TImportToolForm : public TChildForm {
    Q_OBJECT

public:
    explicit TImportToolForm(AppContext& ctx);

    QLineEdit* LoadFilename = nullptr;
    QPushButton* LoadOpenFileBtn = nullptr;  // "Указать"
    QPushButton* ShowExampleBtn = nullptr;   // "Формат файла"
    QComboBox* LoadFirmCombo = nullptr;
    QComboBox* Template = nullptr;
    QPushButton* TemplateEditBtn = nullptr;  // "Редактировать"
    QTabWidget* LoadPageControl = nullptr;
    // The grids of the pages, in mode order (orders first).
    std::array<QTableWidget*, 5> Grids{};
    std::array<QLabel*, 5> EmptyLabels{};
    QProgressBar* Progress = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* OKBtn = nullptr;  // "Импортировать"
    QPushButton* CancelBtn = nullptr;

    // The file dialog; replaced in tests.
    std::function<QString()> ChooseFile;

    // The mode of the current page (11..15).
    int CurrentMode() const;
    QTableWidget* CurrentGrid() const;
    // Refills the template list of the current page's mode, "(По умолчанию)"
    // first, and chooses that.
    void LoadData();
    // Chooses a template by name (none when there is no such one).
    void SelectTemplate(const QString& name);
    // The layout chosen: the built-in one or the template's columns.
    imports::SheetLayout CurrentLayout() const;
    // Loads the current page's workbook into its grid.
    void LoadWorkbook();
    // The page's data rows as the grid holds them (with the user's edits).
    imports::SheetRows GridRows() const;

    void LoadOpenFileBtnClick();
    void ShowExampleBtnClick();
    void TemplateEditBtnClick();
    void OKBtnClick();
    // "Отмена" closes the window; during an import it stops it.
    void CancelBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool FormCloseQuery() override { return !m_running; }

private:
    void showRows(int page, const imports::SheetRows& rows, const imports::SheetLayout& layout);
    void clearGrid(int page);
    void pageChanged(int page);

    std::array<QString, 5> m_fileNames;
    std::array<imports::SheetLayout, 5> m_loaded;
    bool m_filling = false;
    bool m_running = false;
    bool m_stop = false;
};

// Opens a new import window (any number may be open).
TImportToolForm* OpenImportTool(TChildWindowHost& host, QAction* command = nullptr);

}  // namespace kv
