// Times the bank-statement import on the generated budget of 10^6 expenses:
// reading a CSV statement of 10^4 lines, reading and classifying it against
// the budget, and writing its 10^4 lines in one transaction (on a scratch
// copy of the budget, removed at the end).
#include "BenchBudgets.h"

#include "budget/BudgetFile.h"
#include "transfers/BankMatching.h"
#include "transfers/BankStatement.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int TargetExpenses = 1000000;
constexpr int StatementLines = 10000;

// A German-style CSV of `lines` lines spread over 2026, a quarter of them
// with the amounts of typical purchases that may match expenses.
QByteArray statementFile(int lines)
{
    QByteArray file = "Kontoauszug\nKonto;DE12\n\nBuchungstag;Valuta;Empfänger;Verwendungszweck;Betrag\n";
    for (int i = 0; i < lines; ++i) {
        const QDate date = QDate(2026, 1, 1).addDays(i % 365);
        const int cents = 100 + (i * 7919) % 250000;
        file += date.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ';' +
                date.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ";Store " + QByteArray::number(i % 300) +
                ";Purchase " + QByteArray::number(i) + ";-" + QByteArray::number(cents / 100) + ',' +
                QByteArray::number(cents % 100).rightJustified(2, '0') + '\n';
    }
    return file;
}

void BM_ReadStatement10k(benchmark::State& state)
{
    const QByteArray file = statementFile(StatementLines);
    for (auto _ : state)
        benchmark::DoNotOptimize(transfers::readStatement(file).statement.lines.size());
}
BENCHMARK(BM_ReadStatement10k)->Unit(benchmark::kMillisecond);

void BM_ReadAndClassify10kAgainst1M(benchmark::State& state)
{
    const QByteArray file = statementFile(StatementLines);
    budget::Database db = openBenchBudget(benchBudget(TargetExpenses));
    for (auto _ : state) {
        const transfers::ReadResult read = transfers::readStatement(file);
        benchmark::DoNotOptimize(transfers::classifyLines(db, read.statement.lines).size());
    }
}
BENCHMARK(BM_ReadAndClassify10kAgainst1M)->Unit(benchmark::kMillisecond);

void BM_Write10kInto1M(benchmark::State& state)
{
    const QString source = benchBudget(TargetExpenses);
    const QString scratch = source + QStringLiteral(".bank-scratch");
    QFile::remove(scratch);
    QFile::copy(source, scratch);
    {
        budget::Database db = budget::openBudget(scratch);
        const QList<transfers::StatementLine> lines = transfers::readStatement(statementFile(StatementLines)).statement.lines;
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Each round writes lines the budget has not seen yet.
            QList<transfers::StatementLine> shifted = lines;
            for (transfers::StatementLine& line : shifted)
                line.memo += QStringLiteral(" round %1").arg(round);
            ++round;
            transfers::ImportChoices choices;
            choices.mode = QStringLiteral("Card");
            for (const transfers::ClassifiedLine& line : transfers::classifyLines(db, shifted))
                choices.rows << transfers::ImportRow{line, QStringLiteral("Food"), line.line.payee, line.line.memo};
            state.ResumeTiming();
            budget::Transaction transaction(db);
            benchmark::DoNotOptimize(transfers::writeImportRows(db, choices).expenses);
            transaction.commit();
        }
    }
    QFile::remove(scratch);
}
BENCHMARK(BM_Write10kInto1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
