// The document layer:
// - an invoice-like blank filled with 100 to 1 000 lines (the template row
//   repeated, six cells a line, totals below) and saved, against the same
//   fill by openpyxl (python3-openpyxl, run by /usr/bin/python3 in the same
//   run, timed inside Python without its start), so that the time per line
//   shows whether the fill stays linear;
// - 20 documents to PDF through LibreOffice one by one (a start each)
//   against one batched call.
//
//   build/bench/kv_document_bench [--benchmark_filter=FillInvoice]
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kv::office;

// The lines of the invoices made into PDF.
constexpr int kPdfLines = 100;

// One folder for the whole run, made on first use and removed when the program ends. The blank and
// the filled invoices stay in it, so later benchmarks can use them again.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A blank like the invoice: header cells, a template row 19 with merges,
// totals and signatures below it.
QString blank()
{
    // The lambda runs once, on the first call. Later calls return the stored path without writing
    // the file again.
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("Счет.xlsx"));
        Workbook wb = Workbook::create(QStringLiteral("Счет"));
        Sheet& s = wb.sheet(1);
        s.set({10, 2}, QStringLiteral("Счет на оплату № ___ от ___"));
        s.range(QStringLiteral("B10:AG10")).merge();
        s.set({14, 2}, QStringLiteral("Поставщик:"));
        s.set({16, 2}, QStringLiteral("Покупатель:"));
        // These are the six cells fill() writes in every line: columns B, D, V, Y, AB and AG.
        // Their borders and font sit on the template row so that the repeated rows can take them
        // over.
        for (int c : {2, 4, 22, 25, 28, 33})
            s.cell({19, c}).setBorders(AllEdges).setFont(Font{.size = 8});
        // The merges D to U and AG to AK are columns 4 to 21 and 33 to 37. The Python script
        // repeats them by these numbers, so a change here has to be made there too.
        s.range(QStringLiteral("D19:U19")).merge();
        s.range(QStringLiteral("AG19:AK19")).merge();
        s.cell({19, 28}).setNumberFormat(QStringLiteral("# ##0,00"));
        s.cell({19, 33}).setNumberFormat(QStringLiteral("# ##0,00"));
        // The totals stand two rows below the template row, with row 20 left empty between them.
        // fill() counts on this distance when it places the sum.
        s.set({21, 32}, QStringLiteral("Итого:"));
        s.range(QStringLiteral("AG21:AK21")).merge();
        s.set({28, 2}, QStringLiteral("Руководитель"));
        s.set({28, 21}, QStringLiteral("Бухгалтер"));
        wb.save(file);
        return file;
    }();
    return path;
}

void fill(const QString& out, int lines)
{
    Workbook wb = Workbook::open(blank());
    Sheet& s = wb.sheet(1);
    s.set({10, 2}, QStringLiteral("Счет на оплату № 15 от 05 марта 2023 г."));
    s.set({14, 7}, QStringLiteral("ООО \"Перевозчик\", ИНН 7701234567, КПП 770101001, Москва"));
    s.set({16, 7}, QStringLiteral("ООО \"Ромашка\", ИНН 7707654321, КПП 770701001, Москва"));
    // Turns row 19 into as many rows as there are lines and pushes what is below down by lines -
    // 1. It must come before the lines are written, and at least one line is expected.
    s.repeatRow(19, lines);
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        const int r = 19 + i;
        // The price rises by 12.5 a line, from 1000 on the first to 2237.5 on the hundredth. Such
        // steps are exact in a double, so the total gathers no rounding error.
        const double price = 1000 + i * 12.5;
        s.set({r, 2}, double(i + 1));
        s.set({r, 4}, QStringLiteral("Перевозка груза по маршруту Москва — Тверь, заказ %1").arg(1000 + i));
        s.set({r, 22}, 1.0);
        s.set({r, 25}, QStringLiteral("рейс"));
        s.set({r, 28}, price);
        s.set({r, 33}, price);
        total += price;
    }
    // The totals row 21 has moved down by lines - 1. With 100 lines the lines take rows 19 to 118
    // and the sum goes to row 120.
    s.set({21 + lines - 1, 33}, total);
    wb.save(out);
}

void BM_FillInvoice_Layer(benchmark::State& state)
{
    const QString out = scratch().filePath(QStringLiteral("out.xlsx"));
    // Makes the blank ahead of the loop, so that creating it is not counted in the first fill.
    blank();
    const int lines = int(state.range(0));
    for (auto _ : state)
        fill(out, lines);
    // The rate counts lines per second over all iterations, and kInvert turns it into seconds per
    // line. A fill of 100 lines taking 50 ms would show 0.5 ms. If the value stays level from 100
    // to 1 000 lines, the fill is linear.
    state.counters["per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate
                                                                          | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillInvoice_Layer)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1000)->Unit(benchmark::kMillisecond);

// Must do the same work as fill(), or the comparison means nothing. The first fill is a warm-up
// outside the clock, then the mean of the given number of runs is printed. Inserted rows come
// without style or merges, so the script copies these from row 19 for every line but the first,
// which is the template itself.
const char* kOpenpyxlFill = R"(
import sys, time, copy, openpyxl
blank, out, runs, lines = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
def fill():
    wb = openpyxl.load_workbook(blank)
    s = wb.worksheets[0]
    s.cell(10, 2).value = 'Счет на оплату № 15 от 05 марта 2023 г.'
    s.cell(14, 7).value = 'ООО "Перевозчик", ИНН 7701234567, КПП 770101001, Москва'
    s.cell(16, 7).value = 'ООО "Ромашка", ИНН 7707654321, КПП 770701001, Москва'
    s.insert_rows(20, lines - 1)
    template = [s.cell(19, c) for c in range(1, 38)]
    total = 0
    for i in range(lines):
        r = 19 + i
        if i:
            for t in template:
                c = s.cell(r, t.column)
                c._style = copy.copy(t._style)
            s.merge_cells(start_row=r, start_column=4, end_row=r, end_column=21)
            s.merge_cells(start_row=r, start_column=33, end_row=r, end_column=37)
        price = 1000 + i * 12.5
        s.cell(r, 2).value = i + 1
        s.cell(r, 4).value = 'Перевозка груза по маршруту Москва — Тверь, заказ %d' % (1000 + i)
        s.cell(r, 22).value = 1
        s.cell(r, 25).value = 'рейс'
        s.cell(r, 28).value = price
        s.cell(r, 33).value = price
        total += price
    s.cell(21 + lines - 1, 33).value = total
    wb.save(out)
fill()
start = time.perf_counter()
for _ in range(runs):
    fill()
print((time.perf_counter() - start) / runs)
)";

void BM_FillInvoice_Openpyxl(benchmark::State& state)
{
    const QString out = scratch().filePath(QStringLiteral("out-openpyxl.xlsx"));
    for (auto _ : state) {
        QProcess p;
        // With -c the script's own arguments begin at sys.argv[1]: the blank, the output file,
        // three timed runs and the number of lines.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxlFill), blank(), out, QStringLiteral("3"),
                 QString::number(state.range(0))});
        // Waits without a limit, as the default of 30 seconds could cut off four fills of a long
        // invoice.
        p.waitForFinished(-1);
        bool ok = false;
        // The script prints a single number. If Python or openpyxl is missing, standard output
        // stays empty, the conversion to a number fails and the benchmark is skipped.
        const double seconds = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("python3-openpyxl did not run");
            return;
        }
        // Reports the script's own mean, so that the start of Python, the imports and the warm-up
        // fill stay out. This takes effect through UseManualTime in the registration.
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FillInvoice_Openpyxl)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kDocuments = 20;

// The tag keeps the PDFs of the two benchmarks apart, while the invoices they are made from are
// shared: whichever runs first writes them, and the other finds them there.
QList<Conversion> documents(const QString& tag)
{
    QList<Conversion> out;
    for (int i = 1; i <= kDocuments; ++i) {
        const QString in = scratch().filePath(QStringLiteral("Счет № %1.xlsx").arg(i));
        if (!QFile::exists(in))
            fill(in, kPdfLines);
        out << Conversion{in, scratch().filePath(QStringLiteral("%1 %2.pdf").arg(tag).arg(i))};
    }
    return out;
}

void BM_Pdf20_OneByOne(benchmark::State& state)
{
    Converter converter;
    if (!converter.available()) {
        state.SkipWithError("LibreOffice missing");
        return;
    }
    // Filling the missing invoices happens here, before the clock starts.
    const QList<Conversion> docs = documents(QStringLiteral("one"));
    converter.convert({docs.first()});  // the profile is made before timing
    for (auto _ : state)
        for (const Conversion& c : docs)
            converter.convert(c.input, c.output);
}
// One iteration is already 20 starts of LibreOffice. Real time is needed because the work is done
// in a child process.
BENCHMARK(BM_Pdf20_OneByOne)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Pdf20_Batch(benchmark::State& state)
{
    Converter converter;
    if (!converter.available()) {
        state.SkipWithError("LibreOffice missing");
        return;
    }
    const QList<Conversion> docs = documents(QStringLiteral("batch"));
    // The same untimed first conversion as in the one-by-one run, so that both start from equal
    // conditions.
    converter.convert({docs.first()});
    for (auto _ : state) {
        const QStringList errors = converter.convert(docs);
        // Joins the messages instead of testing for an empty list, so a list of empty strings
        // counts as success and a single message with text as a failure.
        if (errors.join(QString()).size() > 0)
            state.SkipWithError("a conversion failed");
    }
}
BENCHMARK(BM_Pdf20_Batch)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Created before the benchmarks run, as they start processes through Qt. The benchmarks
    // themselves were registered by the BENCHMARK macros before main() began.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
