/*
 * Builds the shared budget for the chart tests: a new budget file, fourteen numbered categories
 * plus Food, and fifteen months of generated expenses, all inserted inside one transaction. The
 * amounts come from a fixed-seed generator, so every run sees the same data. Helpers insert single
 * expenses, incomes and tracking rows, and plainSum totals expenses by reading rows directly,
 * giving an independent figure to check the charts against. offerResults registers a results
 * window whose factory keeps the RecordingResults it creates in `results`.
 */
#include "ChartsFixtures.h"

ChartsTest::ChartsTest()
{
    testing_support::openNewBudget(session, appDir.file(QStringLiteral("charts.bgd")));
    testing_support::quietly(db(), [&] {
        // The categories and every generated expense are written under this one Transaction, which
        // is committed only after the last insert.
        budget::Transaction whole(db());
        // Names are zero-padded to two digits, so c = 3 gives "Category 03"; the expense loop
        // below builds the same spelling so that its rows match these categories.
        for (int c = 1; c <= 14; ++c)
            db().prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES (?1)"))
                .bind(1, QStringLiteral("Category %1").arg(c, 2, 10, QLatin1Char('0')))
                .run();
        // Food is stored once, under a single spelling, although its expenses below use three
        // letter cases.
        db().prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\") VALUES ('Food')")).run();
        // Every category spends in most months from February 2025 to April
        // 2026, each its own amounts; food the most.
        quint32 seed = 7;
        // Each call advances a 32-bit linear congruential state that wraps through unsigned
        // overflow. Callers drop the low 8 bits, because the low bits of such a generator repeat
        // with short periods.
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int m = 0; m < 15; ++m) {
            // m = 0..14 gives fifteen consecutive first-of-month dates.
            const QDate month = QDate(2025, 2, 1).addMonths(m);
            for (int c = 1; c <= 14; ++c) {
                // About one draw in five is divisible by 5, so each category skips roughly a fifth
                // of the months.
                if ((next() >> 8) % 5 == 0)
                    continue;
                // Offsets of 0 to 27 days keep every date inside its month, February included.
                const QDate day = month.addDays(int((next() >> 8) % 28));
                // The amount is c*10000 plus 0 to 999998 units. For example, c = 2 yields 20000 to
                // 1019998, so higher-numbered categories tend to spend more.
                addExpense(QStringLiteral("Category %1").arg(c, 2, 10, QLatin1Char('0')), day.toString(Qt::ISODate),
                           qint64(c) * 10000 + qint64((next() >> 8) % 999999));
            }
            // The spellings rotate with m: month 0 uses "Food" then "food", and month 1 uses
            // "food" then "FOOD". Only grouping that ignores letter case can total them as one
            // category.
            const QStringList spellings{QStringLiteral("Food"), QStringLiteral("food"), QStringLiteral("FOOD")};
            // The first Food amount grows by 1234 each month (m = 2 gives 2002468), and a second
            // fixed 1500005 follows later in the month.
            addExpense(spellings[m % 3], month.addDays(3).toString(Qt::ISODate), 2000000 + m * 1234);
            addExpense(spellings[(m + 1) % 3], month.addDays(20).toString(Qt::ISODate), 1500005);
        }
        // This expense falls before the first generated month, so any range starting later must
        // leave it out.
        addExpense(QStringLiteral("Category 03"), QStringLiteral("2024-12-31"), 990000);
        whole.commit();
    });
}

void ChartsTest::addExpense(const QString& category, const QString& date, qint64 units)
{
    testing_support::quietly(db(), [&] {
        // Every expense is paid 'Cash', and the category text is stored exactly as given, with no
        // case folding.
        db().prepare(QStringLiteral("INSERT INTO \"Dépenses\" (\"Catégorie\", DateAchat, Montant, ModePaiement) "
                                    "VALUES (?1, ?2, ?3, 'Cash')"))
            .bindAll(category, date, units)
            .run();
    });
}

void ChartsTest::addIncome(const QString& date, qint64 units)
{
    testing_support::quietly(db(), [&] {
        db().prepare(QStringLiteral("INSERT INTO Revenus (Source, DateRevenus, Montant) VALUES ('Pay', ?1, ?2)"))
            .bindAll(date, units)
            .run();
    });
}

void ChartsTest::addSnapshot(const QString& category, int year, const QString& month, std::optional<qint64> exceeded)
{
    testing_support::quietly(db(), [&] {
        // The average column is always written as 0.
        budget::Statement insert = db().prepare(QStringLiteral(
            "INSERT INTO Suivi (\"Type dépenses\", \"Année\", Mois, MontAveMois, MontMaxMois) VALUES (?1, ?2, ?3, 0, ?4)"));
        insert.bindAll(category, year, month);
        // An empty `exceeded` stores SQL NULL in MontMaxMois rather than a number. bindAll has
        // already filled parameters 1 to 3, which is why the fourth is bound on its own.
        if (exceeded)
            insert.bind(4, *exceeded);
        else
            insert.bindNull(4);
        insert.run();
    });
}

budget::Money ChartsTest::plainSum(charts::DateRange range, const QStringList& categories)
{
    // Folding the wanted names here and each row's category below makes "FOOD" match "food".
    QStringList folded;
    for (const QString& name : categories)
        folded << name.toCaseFolded();
    // Every expense row is read with no SQL filtering, so the date and category tests below decide
    // everything.
    budget::Statement rows = db().prepare(QStringLiteral("SELECT \"Catégorie\", DateAchat, Montant FROM \"Dépenses\""));
    budget::Money sum;
    while (rows.next()) {
        const QDate date = QDate::fromString(rows.text(1), Qt::ISODate);
        // Both ends of the range are inclusive: an expense dated range.to is counted.
        if (date < range.from || date > range.to)
            continue;
        // An empty `categories` list skips this test and counts every category.
        if (!folded.isEmpty() && !folded.contains(rows.text(0).toCaseFolded()))
            continue;
        sum += rows.money(2);
    }
    return sum;
}

void ChartsTest::offerResults()
{
    workspace.addWindow(
        QStringLiteral("Results"),
        [this](platform::Workspace&) {
            // The factory runs only when the workspace creates the window, and `results` stays
            // null until then.
            results = new RecordingResults(session);
            return results;
        },
        platform::WindowRules().offering(platform::Offer::Results));
}
