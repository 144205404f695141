// The bank statement readers, one target each (BANK_READER picks it: csv,
// ofx, qif, camt). Whatever the bytes, a reader returns lines or throws
// StatementError; every line it returns has a valid date, an amount within
// the program's range, a payee on one line and a memo without control
// characters other than line breaks and tabs.
//
// Input: byte 0 picks the order of ambiguous dates (CSV and QIF); the rest
// is the file.

#include "FuzzSupport.h"

#include "transfers/BankStatement.h"

#include <cstddef>
#include <cstdint>

namespace {

QString shownLine(const transfers::StatementLine& line)
{
    return QStringLiteral("line %1: %2 %3 payee %4 memo %5")
        .arg(line.sourceLine)
        .arg(line.date.toString(Qt::ISODate), line.amount.toShortText(QLatin1Char('.')), fuzz::shown(line.payee),
             fuzz::shown(line.memo));
}

bool holdsControl(const QString& text, bool layoutAllowed)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control &&
            !(layoutAllowed && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            return true;
    return false;
}

transfers::ReadResult read(const QByteArray& bytes, const transfers::ReadOptions& options)
{
#if BANK_READER == 1
    return transfers::readCsvStatement(bytes, options);
#elif BANK_READER == 2
    (void)options;
    return transfers::readOfxStatement(bytes);
#elif BANK_READER == 3
    return transfers::readQifStatement(bytes, options);
#else
    (void)options;
    return transfers::readCamtStatement(bytes);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    transfers::ReadOptions options;
    options.dateOrder = transfers::DateOrder(data[0] % 3);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    transfers::ReadResult result;
    try {
        result = read(bytes, options);
    } catch (const transfers::StatementError& error) {
        FUZZ_REQUIRE(!error.reason().isEmpty(), QStringLiteral("an error without a reason"));
        return 0;
    }
    if (result.needsDateOrder) {
        FUZZ_REQUIRE(options.dateOrder == transfers::DateOrder::Undecided, QStringLiteral("asked again"));
        FUZZ_REQUIRE(result.statement.lines.isEmpty(), QStringLiteral("lines beside the question"));
        return 0;
    }
    FUZZ_REQUIRE(!result.statement.lines.isEmpty(), QStringLiteral("a statement without lines"));
    for (const transfers::StatementLine& line : result.statement.lines) {
        FUZZ_REQUIRE(line.date.isValid(), shownLine(line));
        FUZZ_REQUIRE(line.amount <= transfers::LargestStatementAmount && -line.amount <= transfers::LargestStatementAmount,
                     shownLine(line));
        FUZZ_REQUIRE(!holdsControl(line.payee, false) && !holdsControl(line.bankId, false), shownLine(line));
        FUZZ_REQUIRE(!holdsControl(line.memo, true), shownLine(line));
        FUZZ_REQUIRE(line.payee == line.payee.trimmed(), shownLine(line));
    }
    return 0;
}
