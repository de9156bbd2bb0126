// Bank statement files of any bytes, read for either side: reading never
// crashes, a file is either refused with a line inside it or read into
// rows whose amounts are numbers; payment orders written from what was read
// read back the same.
//
// Input: one byte of options (bit 0: the performers' side), then the file.
#include "bank/BankExchange.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "bank_statement_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kv::bank;
    if (size < 1)
        return 0;
    const Side side = (data[0] & 1) ? Side::Worker : Side::Client;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Statement st;
    try {
        st = ReadStatement(bytes, side);
    } catch (const StatementError& e) {
        require(e.line() >= 1, "a refusal names a line");
        require(!e.text().isEmpty(), "a refusal says why");
        return 0;
    }
    if (!st.isStatement) {
        require(st.rows.isEmpty(), "no statement has no rows");
        return 0;
    }
    PaymentOrderFile f;
    f.created = QDate(2023, 3, 20);
    f.createdTime = QTime(9, 5, 7);
    for (const StatementRow& r : st.rows) {
        require(r.amountIsNumber, "every row's amount is a number");
        require(r.purpose.size() <= 511 && r.name.size() <= 255 && r.inn.size() <= 255, "values are cut");
        PaymentOrderRecord rec;
        rec.number = r.number;
        rec.date = QDate(2023, 3, 21);
        rec.amount = r.amount;
        rec.purpose = r.purpose;
        rec.recipient.inn = r.inn;
        rec.recipient.fullName = r.name;
        f.orders << rec;
    }
    bool lossless = true;
    const QByteArray written = ExchangeFileBytes(PaymentOrderLines(f), &lossless);
    Statement back;
    try {
        back = ReadStatement(written, Side::Worker);
    } catch (const StatementError&) {
        require(false, "what the writer writes is read");
    }
    require(back.rows.size() == f.orders.size(), "payment orders read back");
    for (qsizetype i = 0; i < back.rows.size(); ++i) {
        require(back.rows[i].amount == f.orders[i].amount, "amounts read back");
        if (lossless) {
            require(back.rows[i].number == f.orders[i].number.trimmed(), "numbers read back");
            require(back.rows[i].inn == f.orders[i].recipient.inn.trimmed(), "INNs read back");
        }
    }
    return 0;
}
