// The pages of the settings view besides "Интерфейс": "Настройки журнала
// заказов" (the user's own), "Параметры системы", "Документы" and
// "Дополнительные настройки" (the same for every user). Each control edits
// the run's options (AppContext::options()) as the user changes it; the
// options are read at sign-in and written at exit.
//
// The groups of boxes behave as radio buttons; a stored number outside a
// group leaves none of its boxes chosen.
#pragma once

#include "shell/CommandIds.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;

namespace kv {

class AppContext;
class TDesktopForm;

namespace ui {
class TLinkLabel;
}

class TSettingsPages : public QObject {
    Q_OBJECT

public:
    // Builds the pages; the desktop places them in its settings view.
    explicit TSettingsPages(TDesktopForm& desk);
    ~TSettingsPages() override;

    // Shows the options as the sign-in read them, with what follows from
    // them (boxes shown, hidden or disabled), without running the handlers
    // of the controls.
    void LoadFromOptions();

    QWidget* OrderListSettingsSheet = nullptr;
    QWidget* SystemConfigSheet = nullptr;
    QWidget* ReportSettingsSheet = nullptr;
    QWidget* AdditionalSheet = nullptr;

    // A box of the pages by its name ("HideZeros", "ConfirmExit"); null for
    // an unknown name.
    QCheckBox* box(const QString& name) const { return m_boxes.value(name); }
    // The boxes of a group by the group's first box name ("FontSize1").
    QButtonGroup* group(const QString& name) const { return m_groups.value(name); }

    QLabel* CurrencyExample = nullptr;
    QLineEdit* CurrencyValue = nullptr;
    QLineEdit* DayForPayValue = nullptr;
    QLineEdit* DocumentPassword = nullptr;
    QLabel* CheckWorkersHint = nullptr;
    QLineEdit* ReportFontSizeValue = nullptr;
    QLineEdit* Insure = nullptr;
    QLineEdit* CurrencyRateSource = nullptr;
    std::array<QComboBox*, 2> ShowDoc = {};
    std::array<QLineEdit*, 2> ShowDocTitle = {};
    QWidget* SpecialTarifsPanel = nullptr;
    QLineEdit* FirstTarif = nullptr;
    QLineEdit* SecondTarif = nullptr;
    QMenu* PayCondMenu = nullptr;

private:
    struct Column;
    QCheckBox* makeBox(QWidget* page, const QString& name, const QString& caption);
    QButtonGroup* makeGroup(Column& col, const QString& key, const QStringList& names,
                            const QStringList& captions, const QList<int>& values);
    QLineEdit* makeEdit(QWidget* page, const QString& name, int field, int column = 0);
    ui::TLinkLabel* makeLink(QWidget* page, CommandId command, const QString& caption);
    void buildJournalPage();
    void buildSystemPage();
    void buildDocumentsPage();
    void buildAdditionalPage();
    void boxClicked(const QString& name, bool on);
    void groupClicked(const QString& group, int value);
    void fillDocumentKinds();
    void showDependentControls();

    TDesktopForm& m_desk;
    AppContext& m_ctx;
    QHash<QString, QCheckBox*> m_boxes;
    QHash<QString, QButtonGroup*> m_groups;
    QHash<QButtonGroup*, QString> m_groupKeys;
    bool m_loading = false;
};

}  // namespace kv
