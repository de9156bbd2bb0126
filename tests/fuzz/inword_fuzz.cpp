// Language files of the amounts in words, of any bytes: a file either loads
// or is refused with the built-in list back in place; the words of any
// amount are then made without a crash, never empty, asterisks beyond the
// largest amount; numbers given as any text are worded or given back.
//
// Input: eight bytes of an amount in kopecks (little-endian), one byte of
// options, then the file's bytes.
#include "documents/DocRoutines.h"
#include "documents/InWord.h"

#include <QDate>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "inword_fuzz: %s\n", what);
        std::abort();
    }
}

void wordsOf(kv::TInWord& w, std::int64_t kopecks)
{
    const QString text = w.GetInWord(kv::Money::fromKopecks(kopecks));
    require(!text.isEmpty(), "an amount has words");
    const std::int64_t magnitude = kopecks == INT64_MIN ? INT64_MAX : (kopecks < 0 ? -kopecks : kopecks);
    require((magnitude > kv::TInWord::kMaxKopecks) == (text == QString(18, u'*')),
            "asterisks exactly beyond the largest amount");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    std::uint64_t raw = 0;
    for (int i = 7; i >= 0; --i)
        raw = (raw << 8) | data[i];
    std::int64_t amount = 0;
    std::memcpy(&amount, &raw, sizeof amount);
    const std::uint8_t options = data[8];
    const QByteArray file(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));

    kv::TInWord w;
    if (options & 1)
        w.setSeparator(QChar(u','));
    try {
        w.LoadFromData(file);
    } catch (const kv::InWordError& e) {
        require(!e.message().isEmpty(), "a refusal says why");
        require(w.List() == kv::TInWord::DefaultList(), "a refused file leaves the built-in list");
    }
    w.setTarget([](const QString&) {});
    for (const std::int64_t k : {std::int64_t(0), std::int64_t(1), std::int64_t(200), std::int64_t(2100),
                                 std::int64_t(500000), std::int64_t(200000000000), amount})
        wordsOf(w, k);
    w.setMale(!w.Male());
    wordsOf(w, amount);
    (void)w.CurrencyName();
    const QDate day = QDate(2000, 1, 1).addDays(qint64(raw % 40000));
    (void)w.GetMonth(day, options & 2);
    (void)w.GetDate(day);
    (void)w.GetDayOfWeek(day);

    // The same bytes as a number to word.
    const QString text = QString::fromUtf8(file.left(64));
    const QString words = kv::NumberInWords(text);
    require(!words.isEmpty(), "a number has words or comes back");
    return 0;
}
