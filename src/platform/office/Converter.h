// Documents to PDF (and between formats) through LibreOffice without its
// window. Each converter has a profile folder of its own, so converters run
// side by side without meeting; the calls of one converter take turns. A
// run of many documents goes in one call: LibreOffice starts once for all
// of them (one start costs seconds of processor time).
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QTemporaryDir;

namespace kv::office {

struct Conversion {
    QString input;   // .xlsx, .docx (or what LibreOffice reads)
    QString output;  // its extension names the format: .pdf, .xlsx, .docx
};

class Converter {
public:
    // The program: given, or "soffice" found on the search path.
    explicit Converter(QString program = {}, std::chrono::milliseconds timeout = std::chrono::minutes(2));
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    QString program() const { return m_program; }
    bool available() const;
    // "LibreOffice 7.4.7.2"; "" when it is missing.
    QString version() const;

    // Converts each input to its output, replacing an older output; an
    // output appears whole or not at all. The error text of each item in
    // order ("" when done); a failure that stops them all (LibreOffice
    // missing, the time-out) is every item's error.
    QStringList convert(const QList<Conversion>& items);
    // One document; throws OfficeError.
    void convert(const QString& input, const QString& output);

    // The message when LibreOffice is missing.
    static QString missingMessage();

private:
    QStringList runGroup(const QList<Conversion>& items, const QString& format);
    QString m_program;
    std::chrono::milliseconds m_timeout;
    QMutex m_mutex;
    std::unique_ptr<QTemporaryDir> m_profile;
};

// Prints a PDF on the default printer; replaced in tests.
class Printer {
public:
    virtual ~Printer() = default;
    // Throws OfficeError.
    virtual void print(const QString& pdf, int copies, const QString& title) = 0;
};

// Printing through the CUPS command `lp`.
class LpPrinter : public Printer {
public:
    explicit LpPrinter(QString program = QStringLiteral("lp")) : m_program(std::move(program)) {}
    void print(const QString& pdf, int copies, const QString& title) override;

private:
    QString m_program;
};

// Pages of a PDF file (its page tree's count); 0 when it is none.
int pdfPageCount(const QString& pdf);

}  // namespace kv::office
