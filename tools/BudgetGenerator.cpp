/*
 * Fills an open budget Database with invented data. writeSampleBudget builds twelve months of
 * household spending from the fixed plans of householdCategories, with one Suivi row per category
 * and month, salaries and occasional freelance income, then sets each category's recent stores,
 * cities and last mode from the expenses it just wrote. writeLargeBudget spreads a requested
 * number of expenses over twenty years across the household names plus extra categories, with one
 * salary a month. Both clear the undo recorder, do every insert inside one Transaction committed
 * at the end, and draw each random choice from an mt19937 seeded by the caller; empty or skipped
 * text columns become SQL NULL.
 */
#include "BudgetGenerator.h"

#include "budget/Dates.h"
#include "budget/Money.h"
#include "budget/UndoJournal.h"

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace generator {

using budget::Database;
using budget::Money;
using budget::Statement;

namespace {

// One household category as writeSampleBudget uses it: limits and messages go into Type de
// dépenses and Suivi, perMonth and typical shape how many expenses a month gets and their amounts.
// A plan with perMonth exactly 1 and a single store is treated as a fixed monthly bill.
struct CategoryPlan {
    const char* name;
    double warning;       // monthly warning amount, 0 for none
    double exceeded;      // monthly exceeded amount, 0 for none
    const char* warningMessage;
    const char* exceededMessage;
    double perMonth;      // expected number of expenses in a month
    double typical;       // typical amount
    // Empty strings in these lists are picked like any other entry and then stored as NULL through
    // optional(), so they give some expenses no store or description.
    QStringList stores;
    QStringList descriptions;
};

// The first three cities get most expenses: writeSampleBudget picks among them 85% of the time and
// among all six otherwise.
const QStringList Cities = {QStringLiteral("Springfield"), QStringLiteral("Riverside"), QStringLiteral("Lakeview"),
                            QStringLiteral("Fairview"), QStringLiteral("Oakridge"), QStringLiteral("Saint-Rémi")};

// Returns a new vector on each call; both writers use it, writeLargeBudget only for the names.
std::vector<CategoryPlan> householdCategories()
{
    return {
        {"Groceries", 520, 620, "Groceries are getting expensive this month: check the flyers before the next trip.",
         "The grocery budget is spent. Cook from the pantry until the first of the month.", 9, 64,
         {"FreshMart", "Metro Foods", "Corner Grocery", "Farmers market", "Bulk Barn"},
         {"Weekly groceries", "Milk, bread and fruit", "Big monthly shop", "Vegetables for the week", ""}},
        {"Restaurants", 120, 180, "Already a lot of restaurants this month.", "Restaurant budget exceeded: lunch boxes for the rest of the month!",
         4, 27, {"Chez Marcel", "Pho Saigon", "Pizza Nova", "Café Bleu"}, {"Lunch with colleagues", "Family dinner", "Takeout", ""}},
        {"Rent", 0, 1450, "Warning.", "The rent is higher than planned: check the lease.", 1, 1395, {"Landlord"}, {"Monthly rent"}},
        {"Electricity", 110, 150, "The electricity bill is climbing.", "Electricity over budget: lower the heating a little.", 1, 96,
         {"City Power"}, {"Monthly bill"}},
        {"Phone and internet", 95, 110, "Warning.", "Phone and internet over budget: check for extra charges.", 1, 89,
         {"TeleNet"}, {"Phone and internet plan"}},
        {"Car fuel", 160, 220, "Fuel spending is high this month.", "Fuel budget exceeded: time to take the bus.", 4, 48,
         {"Shell station", "Esso", "Costless Gas"}, {"Full tank", "Half tank", ""}},
        {"Car maintenance", 0, 250, "Warning.", "Unplanned car repairs this month.", 0.3, 180,
         {"Speedy Garage", "Tire Center"}, {"Oil change", "Winter tires", "Brake pads"}},
        {"Public transit", 90, 100, "Warning.", "Transit budget exceeded.", 1.2, 88, {"Transit authority"}, {"Monthly pass", "Tickets"}},
        {"Clothing", 100, 160, "Clothing purchases are adding up.", "Clothing budget exceeded: it can wait.", 1, 62,
         {"Urban Wear", "Kids Corner", "Shoe Depot"}, {"Winter coat", "Shoes for school", "T-shirts", ""}},
        {"Health", 0, 120, "Warning.", "Health spending exceeded the plan.", 0.5, 75, {"Dr. Tremblay clinic", "Dental care"},
         {"Dentist", "Eye exam", "Physiotherapy"}},
        {"Pharmacy", 40, 60, "Warning.", "Pharmacy budget exceeded.", 1.5, 18, {"Pharma Plus", "Health Corner"},
         {"Prescription", "Vitamins", "Cold medicine", ""}},
        {"Entertainment", 70, 100, "Entertainment is getting expensive.", "Entertainment budget exceeded: free activities this week.", 2,
         28, {"Cinema Paradiso", "Bowling Star", "StreamFlix"}, {"Movie night", "Streaming subscription", "Concert tickets", ""}},
        {"Gifts", 0, 150, "Warning.", "Gifts over budget this month.", 0.6, 45, {"Gift Shop", "Book Nook", "Toy Planet"},
         {"Birthday gift", "Wedding gift", "Christmas gifts"}},
        {"Home and garden", 60, 120, "Warning.", "Home and garden budget exceeded.", 1, 41, {"Hardware Hub", "Garden Center"},
         {"Paint", "Light bulbs", "Flowers", "Tools", ""}},
        {"Books and school", 40, 80, "Warning.", "School and books budget exceeded.", 0.8, 34, {"Book Nook", "School Supplies Co"},
         {"Novels", "School supplies", "Magazine subscription"}},
    };
}

Money amountNear(std::mt19937& random, double typical)
{
    std::lognormal_distribution<double> spread(0.0, 0.35);
    return Money::fromDouble(typical * spread(random)).roundedToCents();
}

// A limit of 0 is stored as a zero amount. Dernier mode and the Commerce and Ville slots are not
// set here; fillRecentSlots fills them once the expenses exist.
void insertCategory(Database& db, const CategoryPlan& plan)
{
    db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois, "
                              "MessAveMois, MessMaxMois) VALUES (?1, ?2, ?3, ?4, ?5)"))
        .bindAll(QString::fromUtf8(plan.name), Money::fromDouble(plan.warning), Money::fromDouble(plan.exceeded),
                 QString::fromUtf8(plan.warningMessage), QString::fromUtf8(plan.exceededMessage))
        .run();
}

// Both a null and an empty QString become nullopt, so they are stored as NULL rather than as empty
// text.
std::optional<QString> optional(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Fills each category's recent stores, cities and last mode from its expenses.
void fillRecentSlots(Database& db)
{
    // All names are read first, so no SELECT over Type de dépenses is still being stepped while
    // the UPDATEs below change that table.
    Statement categories = db.prepare(QStringLiteral("SELECT \"Type dépenses\" FROM \"Type de dépenses\""));
    QStringList names;
    while (categories.next())
        names << categories.text(0);
    for (const QString& name : names) {
        // The column name is spliced into the SQL and only the literals Commerce and Ville are
        // passed. GROUP BY lists each value once, ordered by its latest purchase date and then its
        // latest rowid, at most 5. The list is padded with nullopt to exactly 5, so indexes 0 to 4
        // below are always in range: a category with two stores gives newest, older, then three
        // NULLs.
        auto recent = [&](const char* field) {
            Statement s = db.prepare(QStringLiteral("SELECT %1 FROM \"Dépenses\" WHERE \"Catégorie\" = ?1 AND %1 IS NOT NULL "
                                                    "GROUP BY %1 ORDER BY max(DateAchat) DESC, max(rowid) DESC LIMIT 5")
                                         .arg(QString::fromLatin1(field)));
            s.bind(1, name);
            QList<std::optional<QString>> recentValues;
            while (s.next())
                recentValues << s.text(0);
            while (recentValues.size() < 5)
                recentValues << std::nullopt;
            return recentValues;
        };
        const auto stores = recent("Commerce");
        const auto cities = recent("Ville");
        // The newest expense by date, with rowid breaking ties between expenses of the same date,
        // gives the last mode; a category with no expenses gets nullopt, stored as NULL.
        Statement last = db.prepare(QStringLiteral(
            "SELECT ModePaiement FROM \"Dépenses\" WHERE \"Catégorie\" = ?1 ORDER BY DateAchat DESC, rowid DESC LIMIT 1"));
        last.bind(1, name);
        const std::optional<QString> lastMode = last.next() ? std::optional<QString>(last.text(0)) : std::nullopt;
        // The twelve values bind in order: last mode, five stores, five cities, then the category
        // name in the WHERE.
        db.prepare(QStringLiteral("UPDATE \"Type de dépenses\" SET \"Dernier mode\" = ?1, Commerce1 = ?2, Commerce2 = ?3, "
                                  "Commerce3 = ?4, Commerce4 = ?5, Commerce5 = ?6, Ville1 = ?7, Ville2 = ?8, Ville3 = ?9, "
                                  "Ville4 = ?10, Ville5 = ?11 WHERE \"Type dépenses\" = ?12"))
            .bindAll(lastMode, stores[0], stores[1], stores[2], stores[3], stores[4], cities[0], cities[1], cities[2],
                     cities[3], cities[4], name)
            .run();
    }
}

} // namespace

void writeSampleBudget(Database& db, QDate today, unsigned seed)
{
    // A made budget starts with nothing to undo.
    db.setUndoRecorder(nullptr);
    // Every random choice below comes from this one engine, in the order the code draws.
    std::mt19937 random(seed);
    // Cheque (index 4) is used for single-store categories; the others draw from the first four
    // modes.
    const QStringList modes = {QStringLiteral("Cash"), QStringLiteral("Debit card"), QStringLiteral("Visa"),
                               QStringLiteral("MasterCard"), QStringLiteral("Cheque")};
    const auto categories = householdCategories();

    // The transaction spans all inserts and fillRecentSlots and is committed only at the end.
    budget::Transaction transaction(db);
    for (const QString& mode : modes)
        db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES (?1)")).bindAll(mode).run();
    for (const CategoryPlan& plan : categories)
        insertCategory(db, plan);

    // The seven values are given without a column list, so they go in the table's declared column
    // order: category, date, amount, mode, then optional description, store and city.
    Statement expense = db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    Statement income = db.prepare(QStringLiteral("INSERT INTO Revenus VALUES (?1, ?2, ?3, ?4)"));
    Statement snapshot = db.prepare(QStringLiteral("INSERT INTO Suivi VALUES (?1, ?2, ?3, ?4, ?5)"));
    // The twelve months run from eleven months before today's month through today's month.
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    for (int m = 0; m < 12; ++m) {
        const QDate monthStart = firstMonth.addMonths(m);
        // Only the current month is cut short: if today is the 10th, that month's expenses and
        // incomes fall on days 1 to 10.
        const int lastDay = monthStart.month() == today.month() && monthStart.year() == today.year()
            ? today.day()
            : monthStart.daysInMonth();
        for (const CategoryPlan& plan : categories) {
            // Each prepared statement is reset before it is rebound and run again.
            snapshot.reset();
            snapshot.bindAll(QString::fromUtf8(plan.name), monthStart.year(), budget::monthName(monthStart.month()),
                             Money::fromDouble(plan.warning), Money::fromDouble(plan.exceeded));
            snapshot.run();

            // The mean is scaled by the part of the month covered: Groceries at 9 a month, on the
            // 10th of a 30-day month, averages 3 expenses.
            std::poisson_distribution<int> howMany(plan.perMonth * lastDay / monthStart.daysInMonth());
            const bool monthly = plan.perMonth == 1 && plan.stores.size() == 1;
            // A monthly bill gets exactly one expense, on day 1, at exactly `typical`; Rent, for
            // example, is 1395 every month, paid by Cheque.
            const int count = monthly ? 1 : howMany(random);
            for (int i = 0; i < count; ++i) {
                // unit times lastDay truncates to 0..lastDay-1 and the % keeps it in range should
                // the product reach lastDay, so days run 1..lastDay. Store, description and city
                // indexes use the same pattern.
                const int day = monthly ? 1 : 1 + int(unit(random) * lastDay) % lastDay;
                const QString store = plan.stores[int(unit(random) * plan.stores.size()) % plan.stores.size()];
                const QString description =
                    plan.descriptions[int(unit(random) * plan.descriptions.size()) % plan.descriptions.size()];
                const QString city = unit(random) < 0.85 ? Cities[int(unit(random) * 3) % 3]
                                                         : Cities[int(unit(random) * Cities.size()) % Cities.size()];
                const QString mode = plan.stores.size() == 1 ? modes[4] : modes[int(unit(random) * 4) % 4];
                expense.reset();
                expense.bindAll(QString::fromUtf8(plan.name), QDate(monthStart.year(), monthStart.month(), day),
                                monthly ? Money::fromDouble(plan.typical) : amountNear(random, plan.typical), mode,
                                optional(description), optional(store), optional(unit(random) < 0.1 ? QString() : city));
                expense.run();
            }
        }
        // Salaries fall on the 1st and 15th, 214500 cents each; in the current month the 15th is
        // skipped until it has come.
        for (int day : {1, 15}) {
            if (day > lastDay)
                continue;
            income.reset();
            income.bindAll(QStringLiteral("Salary"), QStringLiteral("Pay from the employer"),
                           QDate(monthStart.year(), monthStart.month(), day), Money::fromCents(214500));
            income.run();
        }
        // Months 2, 6 and 10 of the twelve get a freelance income near 380, on the 20th or on the
        // last covered day if that is earlier.
        if (m % 4 == 2) {
            income.reset();
            income.bindAll(QStringLiteral("Freelance"), QStringLiteral("Translation work"),
                           QDate(monthStart.year(), monthStart.month(), std::min(20, lastDay)),
                           amountNear(random, 380));
            income.run();
        }
    }
    // Runs after every expense is written and inside the same transaction, so the slots match the
    // rows committed with them.
    fillRecentSlots(db);
    transaction.commit();
}

void writeLargeBudget(Database& db, int expenseCount, QDate lastDay, unsigned seed)
{
    // A made budget starts with nothing to undo.
    db.setUndoRecorder(nullptr);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Same index pattern as writeSampleBudget: the % keeps the index in range should the product
    // reach the list size.
    auto pick = [&](const QStringList& list) { return list[int(unit(random) * list.size()) % list.size()]; };

    // The 15 household names plus 25 extra give 40 categories; the plans' limits and messages are
    // not used here.
    const auto household = householdCategories();
    QStringList categories;
    for (const CategoryPlan& plan : household)
        categories << QString::fromUtf8(plan.name);
    categories << QStringLiteral("Coffee") << QStringLiteral("Lunches at work") << QStringLiteral("Parking")
               << QStringLiteral("Taxi") << QStringLiteral("Bicycle") << QStringLiteral("Sports") << QStringLiteral("Gym")
               << QStringLiteral("Haircut") << QStringLiteral("Pets") << QStringLiteral("Veterinary")
               << QStringLiteral("Daycare") << QStringLiteral("Tuition") << QStringLiteral("Music lessons")
               << QStringLiteral("Travel") << QStringLiteral("Hotels") << QStringLiteral("Flights")
               << QStringLiteral("Furniture") << QStringLiteral("Appliances") << QStringLiteral("Electronics")
               << QStringLiteral("Software") << QStringLiteral("Donations") << QStringLiteral("Bank fees")
               << QStringLiteral("Water") << QStringLiteral("Heating oil") << QStringLiteral("Épicerie fine");
    const QStringList modes = {QStringLiteral("Cash"),   QStringLiteral("Debit card"), QStringLiteral("Visa"),
                               QStringLiteral("MasterCard"), QStringLiteral("Cheque"),  QStringLiteral("Amex"),
                               QStringLiteral("Transfer"), QStringLiteral("Gift card")};
    const QStringList stores = {QStringLiteral("FreshMart"),    QStringLiteral("Metro Foods"),  QStringLiteral("Corner Grocery"),
                                QStringLiteral("Chez Marcel"),  QStringLiteral("Pho Saigon"),   QStringLiteral("Shell station"),
                                QStringLiteral("Hardware Hub"), QStringLiteral("Book Nook"),    QStringLiteral("Pharma Plus"),
                                QStringLiteral("Urban Wear"),   QStringLiteral("Café Bleu"),    QStringLiteral("Speedy Garage"),
                                QStringLiteral("Toy Planet"),   QStringLiteral("Garden Center"), QStringLiteral("City Power")};
    const QStringList descriptions = {QStringLiteral("Weekly groceries"), QStringLiteral("Lunch with colleagues"),
                                      QStringLiteral("Birthday gift for Julie"), QStringLiteral("Oil change and inspection"),
                                      QStringLiteral("Monthly subscription"), QStringLiteral("Replacement part"),
                                      QStringLiteral("Bought on sale, 30% off"), QStringLiteral("Shared with a friend")};

    budget::Transaction transaction(db);
    for (const QString& mode : modes)
        db.prepare(QStringLiteral("INSERT INTO Mode (Mode) VALUES (?1)")).bindAll(mode).run();
    // Every category gets the same limits, 20000 and 30000 cents, and no messages.
    for (const QString& category : categories)
        db.prepare(QStringLiteral("INSERT INTO \"Type de dépenses\" (\"Type dépenses\", MontAveMois, MontMaxMois) "
                                  "VALUES (?1, ?2, ?3)"))
            .bindAll(category, Money::fromCents(20000), Money::fromCents(30000))
            .run();

    Statement expense = db.prepare(QStringLiteral("INSERT INTO \"Dépenses\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    const QDate firstDay = lastDay.addYears(-20);
    // Dates are firstDay plus a truncated fraction of the span, so they run from twenty years
    // before lastDay up to lastDay.
    const qint64 span = firstDay.daysTo(lastDay);
    for (int i = 0; i < expenseCount; ++i) {
        // Every 5000th row repeats the previous one exactly: stepping a finished
        // statement again runs it anew with the same values.
        const bool duplicate = i > 0 && i % 5000 == 0;
        if (!duplicate) {
            expense.reset();
            // The typical amount is drawn between 15 and 135, then spread by amountNear; a
            // description is present 60% of the time, a store 80% and a city 70%.
            expense.bindAll(pick(categories), firstDay.addDays(qint64(unit(random) * span)),
                            amountNear(random, 15 + 120 * unit(random)), pick(modes),
                            unit(random) < 0.6 ? std::optional<QString>(pick(descriptions)) : std::nullopt,
                            unit(random) < 0.8 ? std::optional<QString>(pick(stores)) : std::nullopt,
                            unit(random) < 0.7 ? std::optional<QString>(pick(Cities)) : std::nullopt);
        }
        expense.run();
    }
    // 240 months cover the twenty years, one salary of 400000 cents with no description on the
    // first of each month, starting from the first of firstDay's month.
    for (int month = 0; month < 240; ++month) {
        const QDate day = QDate(firstDay.year(), firstDay.month(), 1).addMonths(month);
        db.prepare(QStringLiteral("INSERT INTO Revenus VALUES ('Salary', NULL, ?1, ?2)"))
            .bindAll(day, Money::fromCents(400000))
            .run();
    }
    transaction.commit();
}

} // namespace generator
