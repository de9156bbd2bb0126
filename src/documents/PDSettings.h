// The settings of the payment documents "Настройки платежных документов":
// per own firm the wording of the document lines and payment orders, the
// service titles, the unit of measure, the requisites printed, the number
// prefixes and the shared numbering (row of Фирмы); globally the VAT
// (Константы НДС, НДС_Правило, НДС_Пересчет); and named wording presets
// (rows of SMS marked PD_PRESET) that clients and performers point to.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kv {

class AppContext;

// The wording of one firm, as the settings window shows it.
struct PDWording {
    std::array<QString, 3> CLT_PD;   // invoice, VAT invoice, act / transfer document
    std::array<QString, 3> WRK_PD;
    QString SinglePayment, CommonPayment;
    QString ServiceTitle, WorkerServiceTitle;
    QString MeasureName, MeasureCode;
    friend bool operator==(const PDWording&, const PDWording&) = default;
};

struct PDFirmSettings {
    int ID = 0;
    PDWording Wording;
    std::array<QString, 4> Prefix;   // invoice, VAT invoice, act, transfer document
    bool Numeration = false;         // shared numbering
    QString FirmList;                // the firms of the shared numbering: "1,3"
    std::array<bool, 9> Requisites{};  // the nine switches R1..R9
    bool WithoutNDS = false;         // read only: the VAT panel is hidden
};

struct VatSettings {
    QString NDS = QStringLiteral("20");  // the rate as typed (digits)
    int NDSRule = 0;                     // 0 inside, 1 shown apart, 2 on top
    bool RecountNDS = false;
};

// The text fields a token may go into.
enum class PDField { CLT_PD_1, CLT_PD_2, CLT_PD_3, WRK_PD_1, WRK_PD_2, WRK_PD_3, CommonPayment, SinglePayment };

class PDSettingsStore {
public:
    explicit PDSettingsStore(AppContext& ctx) : m_ctx(ctx) {}

    // The limits of texts that are no whole column: a measure in the
    // preset's memo, a number prefix (a line of Prefix), a preset's name.
    // The firm's other fields take their columns' lengths.
    static constexpr int kMeasureLength = 15, kPrefixLength = 10, kPresetNameLength = 50;

    // The active own firms the user works with, by name; the firm to show
    // first (the main firm, else the first).
    QStringList FirmNames();
    QString InitialFirm();

    // The firm's settings by its name (active firms only); nullopt when there
    // is none. Empty titles and unit show their defaults, the requisites
    // their switches ("" all on; eight characters: the ninth on).
    std::optional<PDFirmSettings> LoadData(const QString& firmName);
    // The VAT settings as stored (what is missing keeps its default).
    VatSettings LoadVat();

    // Stores the firm's row, the VAT constants and the audit line in one
    // transaction; a VAT rate that is no number of two digits at most is
    // refused before anything is written.
    Refusal Save(const QString& firmName, const PDFirmSettings& settings, const VatSettings& vat);

    // The presets' names, by name.
    QStringList PresetNames();
    // The wording of a preset over the current one (the firm's payment
    // purposes when the preset has none); nullopt when it is gone.
    std::optional<PDWording> ApplyPreset(const QString& name, const PDWording& current, const QString& firmName);
    // A new preset of the current wording; its name must be free among all
    // the text blocks of SMS.
    Refusal NewPreset(const QString& name, const PDWording& wording);
    // Rewrites a preset with the current wording.
    Refusal SavePreset(const QString& name, const PDWording& wording);
    void RemovePreset(const QString& name);

    // The information positions and document kinds that have a code, by
    // name, and the code of each.
    QStringList InfoPositionNames();
    QString InfoCode(const QString& name);
    QStringList DocumentKindNames();
    QString DocumentCode(const QString& name);

    // Whether a token may go into the field: the payment purpose of several
    // orders takes only the invoice, the contract and the line break.
    static Refusal TokenRefusal(PDField field, const QString& token);
    // The prefixes as stored: four lines, each ended by CR LF, or "" when
    // all are empty; and back (missing lines empty).
    static QString PrefixText(const std::array<QString, 4>& prefixes);
    static std::array<QString, 4> Prefixes(const QString& text);
    // The requisite switches as stored ("101111111") and back.
    static QString RequisitesText(const std::array<bool, 9>& switches);
    static std::array<bool, 9> RequisiteSwitches(const QString& text);

private:
    AppContext& m_ctx;
};

}  // namespace kv
