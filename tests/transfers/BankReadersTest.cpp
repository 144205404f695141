// The bank statement readers: CSV, OFX (SGML and XML), QIF and CAMT.053,
// each given a file the test writes, as a bank would.
#include "transfers/BankStatement.h"
#include "transfers/BankText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using budget::Money;
using transfers::DateOrder;
using transfers::ReadOptions;
using transfers::ReadResult;
using transfers::StatementError;
using transfers::StatementKind;
using transfers::StatementLine;

namespace {

class BankReadersTest : public ::testing::Test {
protected:
    // Writes `bytes` to a file and reads it back, as the import does.
    ReadResult readFile(const QByteArray& bytes, const ReadOptions& options = {})
    {
        // Every call writes to the same path and truncates it, so nothing is left over from an
        // earlier call.
        const QString path = dir.filePath(QStringLiteral("statement"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The reader is given the file's bytes rather than its path, so encoding detection works
        // on exactly what was written.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return transfers::readStatement(file.readAll(), options);
    }

    StatementError errorOf(const QByteArray& bytes)
    {
        // Only a StatementError is caught. If none is thrown, the failure is recorded and an empty
        // error is returned, so the caller's checks fail without a crash.
        try {
            readFile(bytes);
        } catch (const StatementError& error) {
            return error;
        }
        ADD_FAILURE() << "no error for " << bytes.left(80).toStdString();
        return StatementError(QString());
    }

    // Each test gets its own folder, which QTemporaryDir removes when the fixture is destroyed.
    QTemporaryDir dir;
};

// Shorthand for writing expected amounts in cents.
Money cents(qint64 value) { return Money::fromCents(value); }

// Windows-1252 bytes of a text of Latin-1 letters and euro signs.
QByteArray windows1252(const QString& text)
{
    // Each character becomes its low byte, except the euro sign, which becomes 0x80. Only Latin-1
    // letters and the euro sign come out right.
    QByteArray bytes;
    for (const QChar c : text)
        bytes += c == QChar(0x20AC) ? char(0x80) : char(c.unicode());
    return bytes;
}

const QString GermanCsv = QStringLiteral(
    "\"Umsätze Girokonto\";\"Zeitraum: 01.01.2024 - 31.01.2024\"\r\n"
    "\"Kontonummer:\";\"DE12 3456\"\r\n"
    "\"Kontostand am 31.01.2024:\";\"5.000,00 €\"\r\n"
    "\"Alter Kontostand:\";\"4.000,00 €\"\r\n"
    "Buchungstag;Valuta;Auftraggeber/Empfänger;Verwendungszweck;Betrag (EUR)\r\n"
    "02.01.2024;03.01.2024;Café Müller;Frühstück;-12,50\r\n"
    "15.01.2024;15.01.2024;Miete GmbH;Miete Januar;-1.234,56\r\n"
    "31.01.2024;31.01.2024;Arbeitgeber AG;Gehalt;1.000\r\n");

// Shared by every encoding of the German file. A failed ASSERT here returns from this helper only,
// and the calling test goes on.
void expectGermanLines(const ReadResult& result)
{
    ASSERT_FALSE(result.needsDateOrder);
    const QList<StatementLine>& lines = result.statement.lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].date, QDate(2024, 1, 2));
    EXPECT_EQ(lines[0].payee, QStringLiteral("Café Müller"));
    EXPECT_EQ(lines[0].memo, QStringLiteral("Frühstück"));
    EXPECT_EQ(lines[0].amount, cents(-1250));
    EXPECT_EQ(lines[1].amount, cents(-123456));
    EXPECT_EQ(lines[2].amount, cents(100000));
    EXPECT_EQ(lines[2].date, QDate(2024, 1, 31));
    EXPECT_EQ(lines[1].sourceLine, 7);
    EXPECT_EQ(result.statement.csv.delimiter, QLatin1Char(';'));
    EXPECT_EQ(result.statement.csv.headerRecord, 4);
    EXPECT_EQ(result.statement.csv.decimalSeparator, QLatin1Char(','));
}

TEST_F(BankReadersTest, GermanCsvReadsInWindows1252AndWithAByteOrderMark)
{
    // There is no byte order mark, and the ü and € bytes are not valid UTF-8 in this file, so it
    // is read as Windows-1252.
    const ReadResult ansi = readFile(windows1252(GermanCsv));
    EXPECT_EQ(ansi.statement.kind, StatementKind::Csv);
    EXPECT_EQ(ansi.statement.csv.encoding, QStringLiteral("Windows-1252"));
    expectGermanLines(ansi);

    // A UTF-8 byte order mark in front decides the encoding.
    const ReadResult bom = readFile("\xEF\xBB\xBF" + GermanCsv.toUtf8());
    EXPECT_EQ(bom.statement.csv.encoding, QStringLiteral("UTF-8"));
    expectGermanLines(bom);

    // A UTF-16 little-endian byte order mark, then each character as its low byte followed by its
    // high byte. Every character in the text fits in 16 bits.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : GermanCsv)
        utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    expectGermanLines(readFile(utf16));
}

TEST_F(BankReadersTest, UsCsvKeepsQuotedCommasAndLineBreaks)
{
    // The quoted comma stays in the payee, and "(12.50)" is negative. The quoted line break is
    // joined with a space, doubled quotes become one, and "12.50-" with a trailing minus is
    // negative.
    const ReadResult result = readFile("Date,Description,Amount,Transaction ID\n"
                                       "01/05/2024,\"ACME, Inc.\",(12.50),T1\n"
                                       "01/20/2024,\"Corner\nStore \"\"Deli\"\"\",\"1,234.56\",T2\n"
                                       "02/01/2024,Refund,12.50-,\n");
    const QList<StatementLine>& lines = result.statement.lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].date, QDate(2024, 1, 5));
    EXPECT_EQ(lines[0].payee, QStringLiteral("ACME, Inc."));
    EXPECT_EQ(lines[0].amount, cents(-1250));
    EXPECT_EQ(lines[0].bankId, QStringLiteral("T1"));
    EXPECT_EQ(lines[1].payee, QStringLiteral("Corner Store \"Deli\""));
    EXPECT_EQ(lines[1].amount, cents(123456));
    EXPECT_EQ(lines[2].sourceLine, 5);
    EXPECT_EQ(lines[2].date, QDate(2024, 2, 1));
    EXPECT_EQ(lines[2].amount, cents(-1250));
    // 01/20/2024 can only be month-first, since 20 cannot be a month, and that decides the order
    // for the whole file.
    EXPECT_EQ(result.statement.dateOrder, DateOrder::MonthFirst);
}

TEST_F(BankReadersTest, DebitAndCreditColumnsMakeOneSignedAmount)
{
    // The delimiter is a pipe. A debit becomes a negative amount and a credit a positive one.
    const ReadResult result = readFile("Posted Date|Payee|Debit|Credit\n"
                                       "2024-03-01|Bakery|4.20|\n"
                                       "2024-03-02|Employer||2000.00\n");
    ASSERT_EQ(result.statement.lines.size(), 2);
    EXPECT_EQ(result.statement.lines[0].amount, cents(-420));
    EXPECT_EQ(result.statement.lines[1].amount, cents(200000));
}

TEST_F(BankReadersTest, AFileOfAmbiguousDatesAsksForTheOrder)
{
    // Every date has day and month of 12 or less, so no line can decide the order.
    const QByteArray file = "Date;Payee;Amount\n01/02/2024;A;-1,00\n03/04/2024;B;2,00\n05/05/2024;C;3,00\n";
    const ReadResult asked = readFile(file);
    EXPECT_TRUE(asked.needsDateOrder);
    // No lines are returned until the order is given, and the first ambiguous date is shown for
    // the question.
    EXPECT_TRUE(asked.statement.lines.isEmpty());
    EXPECT_EQ(asked.ambiguousDates.first(), QStringLiteral("01/02/2024"));

    // The second option field is left empty here.
    const ReadResult dayFirst = readFile(file, {DateOrder::DayFirst, std::nullopt});
    ASSERT_EQ(dayFirst.statement.lines.size(), 3);
    EXPECT_EQ(dayFirst.statement.lines[0].date, QDate(2024, 2, 1));
    const ReadResult monthFirst = readFile(file, {DateOrder::MonthFirst, std::nullopt});
    EXPECT_EQ(monthFirst.statement.lines[1].date, QDate(2024, 3, 4));
}

TEST_F(BankReadersTest, AmountsReadWithTheFileDecimalSeparator)
{
    struct Case {
        const char* text;
        char decimal;
        std::optional<qint64> cents;
    };
    // "1.000" is 1000.00 (100000 cents) with a comma as decimal separator and 1.00 (100 cents)
    // with a dot. "1.00" is refused when comma is the separator, and so is "12,3,4". 999999.99 is
    // the largest amount accepted, and "1000000.00" is refused.
    const Case cases[] = {
        {"-1.234,56", ',', -123456}, {"1,234.56", '.', 123456}, {"(12.50)", '.', -1250},  {"12.50-", '.', -1250},
        {"1.000", ',', 100000},      {"1.000", '.', 100},       {"1 234,56", ',', 123456}, {"EUR 4,10", ',', 410},
        {"+3", '.', 300},            {"1.00", ',', std::nullopt}, {"12,3,4", '.', std::nullopt},
        {"abc", '.', std::nullopt},  {"", '.', std::nullopt},   {"999999.99", '.', 99999999},
        {"1000000.00", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Money> read = transfers::bank::readAmount(QString::fromUtf8(c.text), QLatin1Char(c.decimal));
        if (c.cents)
            EXPECT_EQ(read, cents(*c.cents)) << c.text;
        else
            EXPECT_FALSE(read) << c.text;
    }
    // "1.000" alone could be read either way, but "-1.234,56" decides for a comma.
    EXPECT_EQ(transfers::bank::decideDecimalSeparator({"1.000", "-1.234,56"}, '.'), QLatin1Char(','));
    // When both readings stay possible, the default given as second argument is kept.
    EXPECT_EQ(transfers::bank::decideDecimalSeparator({"1,000", "2,000"}, '.'), QLatin1Char('.'));
    // Only "0,500" differs from the case before, and it turns the decision to a comma.
    EXPECT_EQ(transfers::bank::decideDecimalSeparator({"1,000", "0,500"}, '.'), QLatin1Char(','));
}

TEST_F(BankReadersTest, BadInputIsRefusedWithItsLineAndText)
{
    EXPECT_EQ(errorOf("").reason(), QStringLiteral("The file is empty."));
    // A byte order mark followed only by spaces and a line break counts as empty.
    EXPECT_EQ(errorOf("\xEF\xBB\xBF  \n").reason(), QStringLiteral("The file is empty."));
    // The length is passed explicitly because the bytes contain zeros, which would otherwise end
    // the array early.
    EXPECT_TRUE(errorOf(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)).reason().contains(QStringLiteral("not a bank")));
    // Text in columns, but with no column of dates and amounts, is refused rather than read as
    // empty.
    EXPECT_TRUE(errorOf("Name;Town\nAnna;Paris\nBob;Lyon\n").reason().contains(QStringLiteral("No date and amount")));

    const StatementError date = errorOf("Date,Payee,Amount\n2024-01-02,A,1.00\n2024-13-45,B,2.00\n");
    EXPECT_EQ(date.line(), 3);
    EXPECT_EQ(date.text(), QStringLiteral("2024-13-45,B,2.00"));
    EXPECT_TRUE(date.message().contains(QStringLiteral("\"2024-13-45\"")));

    const StatementError amount = errorOf("Date,Payee,Amount\n2024-01-02,A,1.00\n2024-01-03,B,one\n");
    EXPECT_EQ(amount.line(), 3);
    EXPECT_TRUE(amount.reason().contains(QStringLiteral("\"one\"")));

    // -12,345,678.00 is over the 999999.99 limit shown in the amount cases.
    const StatementError large = errorOf("Date;Payee;Amount\n13.01.2024;A;-12.345.678,00\n");
    EXPECT_TRUE(large.reason().contains(QStringLiteral("beyond")));
}

TEST_F(BankReadersTest, ControlCharactersAreRemovedFromTexts)
{
    // Control characters are dropped from the payee, and the remaining space and tab collapse to
    // one space. In the memo the escape and delete characters are dropped and CR LF becomes one
    // line break.
    const ReadResult result = readFile("Date,Payee,Memo,Amount\n"
                                       "2024-01-02,\"Shop\x01\x07 \tName\",\"first\x1b line\r\nsecond\x7f\",-1.00\n");
    ASSERT_EQ(result.statement.lines.size(), 1);
    EXPECT_EQ(result.statement.lines[0].payee, QStringLiteral("Shop Name"));
    EXPECT_EQ(result.statement.lines[0].memo, QStringLiteral("first line\nsecond"));
}

// ---------------------------------------------------------------- OFX

const char* const OfxTransactions =
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105000000[+13:NZDT]<TRNAMT>-12.50<FITID>A1<CARDNUM>4321"
    "<NAME>Café Müller<MCC>5812<MEMO>Breakfast &amp; coffee</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106233000.000[+13:NZDT]<TRNAMT>-40.00<FITID>A1<NAME>Countdown<MCC>5411\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240101<TRNAMT>1500.00<FITID><NAME>Salary\n";

QByteArray ofxSgml()
{
    // SGML form: a plain header and unclosed elements. CHARSET 1252 matches the Windows-1252 bytes
    // of the transactions.
    QByteArray file = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
                      "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                      "<DTSERVER>20240131120000[+13:NZDT]<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
                      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<CCSTMTRS><CURDEF>NZD"
                      "<CCACCTFROM><ACCTID>4321-0001</CCACCTFROM>\n"
                      "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\n";
    // Two transactions share FITID "A1", and the third has an empty FITID.
    file += windows1252(QString::fromUtf8(OfxTransactions));
    file += "</BANKTRANLIST><LEDGERBAL><BALAMT>10.00<DTASOF>20240131</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
            "</CREDITCARDMSGSRSV1></OFX>\n";
    return file;
}

// The same transactions, every element closed, in UTF-8.
QByteArray ofxXml()
{
    // Here the salary's NAME sits inside a PAYEE element instead of directly in the transaction.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
           "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CURDEF>NZD</CURDEF>"
           "<CCACCTFROM><ACCTID>4321-0001</ACCTID></CCACCTFROM><BANKTRANLIST>\n"
           "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240105000000[+13:NZDT]</DTPOSTED><TRNAMT>-12.50</TRNAMT>"
           "<FITID>A1</FITID><CARDNUM>4321</CARDNUM><NAME>Café Müller</NAME><MCC>5812</MCC>"
           "<MEMO>Breakfast &amp; coffee</MEMO></STMTTRN>\n"
           "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240106233000.000[+13:NZDT]</DTPOSTED>"
           "<TRNAMT>-40.00</TRNAMT><FITID>A1</FITID><NAME>Countdown</NAME><MCC>5411</MCC></STMTTRN>\n"
           "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20240101</DTPOSTED><TRNAMT>1500.00</TRNAMT><FITID></FITID>"
           "<PAYEE><NAME>Salary</NAME></PAYEE></STMTTRN>\n"
           "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
}

class TimeZone {
public:
    // Sets TZ and calls tzset so the C library rereads the zone. The destructor puts back the
    // earlier value, or unsets TZ if there was none.
    explicit TimeZone(const char* zone) : before_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Copying is deleted so the zone is restored exactly once.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    ~TimeZone()
    {
        if (had_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray before_;
    // Tells an unset TZ apart from one set to an empty value.
    bool had_;
};

TEST_F(BankReadersTest, OfxLinesKeepTheBankDateInEveryTimeZoneAndEveryPayee)
{
    // The file dates carry a +13 offset, and one is at 23:30. Reading in zones on both sides of
    // UTC shows that the calendar day written by the bank is kept.
    for (const char* zone : {"UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
        const TimeZone inZone(zone);
        for (const QByteArray& file : {ofxSgml(), ofxXml()}) {
            const ReadResult result = readFile(file);
            EXPECT_EQ(result.statement.kind, StatementKind::Ofx);
            const QList<StatementLine>& lines = result.statement.lines;
            ASSERT_EQ(lines.size(), 3) << zone;
            EXPECT_EQ(lines[0].date, QDate(2024, 1, 5)) << zone;
            EXPECT_EQ(lines[1].date, QDate(2024, 1, 6)) << zone;
            EXPECT_EQ(lines[2].date, QDate(2024, 1, 1)) << zone;
            EXPECT_EQ(lines[0].payee, QStringLiteral("Café Müller")) << zone;
            EXPECT_EQ(lines[0].memo, QStringLiteral("Breakfast & coffee"));
            EXPECT_EQ(lines[1].payee, QStringLiteral("Countdown"));
            EXPECT_EQ(lines[2].payee, QStringLiteral("Salary"));
            EXPECT_EQ(lines[0].amount, cents(-1250));
            EXPECT_EQ(lines[2].amount, cents(150000));
            // Both lines keep the FITID they share. Duplicates are not dropped while reading.
            EXPECT_EQ(lines[0].bankId, QStringLiteral("A1"));
            EXPECT_EQ(lines[1].bankId, QStringLiteral("A1"));
            EXPECT_TRUE(lines[2].bankId.isEmpty());
            // The account id comes from ACCTID and is carried even by the last line.
            EXPECT_EQ(lines[2].accountId, QStringLiteral("4321-0001"));
        }
    }
}

TEST_F(BankReadersTest, OfxWithoutDateOrAmountIsRefused)
{
    QByteArray file = ofxSgml();
    // The third transaction's date is cut to "2024", which has no month or day.
    file.replace("<DTPOSTED>20240101", "<DTPOSTED>2024");
    const StatementError error = errorOf(file);
    EXPECT_TRUE(error.reason().contains(QStringLiteral("\"2024\"")));
    EXPECT_GT(error.line(), 10);
}

// ---------------------------------------------------------------- QIF

TEST_F(BankReadersTest, QifDatesInEveryCommonStyle)
{
    struct Case {
        QByteArray file;
        QList<QDate> dates;
    };
    // Styles covered: a space-padded month with an apostrophe before the year; day-first dotted
    // dates with comma decimals; ISO dates; and a file with no !Type line and two-digit years. The
    // U line gives the amount when there is no T line.
    const Case cases[] = {
        {"!Type:Bank\nD6/ 4'18\nT-1,234.56\nPGrocer\nMWeekly\n^\nD12/31'18\nU20.00\nPPay\n^\n",
         {QDate(2018, 6, 4), QDate(2018, 12, 31)}},
        {"!Type:Bank\nD28.02'2009\nT-5,00\nPBäcker\n^\nD01.03'2009\nT7,50\n^\n", {QDate(2009, 2, 28), QDate(2009, 3, 1)}},
        {"!Type:CCard\nD2014-12-31\nT-3.00\n^\nD2015-01-02\nT4.00\n^\n", {QDate(2014, 12, 31), QDate(2015, 1, 2)}},
        {"D12/25/99\nT-1.00\n^\nD1/2/05\nT-2.00\n^\n", {QDate(1999, 12, 25), QDate(2005, 1, 2)}},
    };
    for (const Case& c : cases) {
        // Two-digit years become 1999 and 2005, and 18 becomes 2018.
        const ReadResult result = readFile(c.file);
        EXPECT_EQ(result.statement.kind, StatementKind::Qif) << c.file.toStdString();
        ASSERT_EQ(result.statement.lines.size(), c.dates.size()) << c.file.toStdString();
        for (int i = 0; i < c.dates.size(); ++i)
            EXPECT_EQ(result.statement.lines[i].date, c.dates[i]) << c.file.toStdString();
    }
    const ReadResult first = readFile(cases[0].file);
    EXPECT_EQ(first.statement.lines[0].amount, cents(-123456));
    EXPECT_EQ(first.statement.lines[0].payee, QStringLiteral("Grocer"));
    EXPECT_EQ(first.statement.lines[0].memo, QStringLiteral("Weekly"));
    EXPECT_EQ(first.statement.lines[1].amount, cents(2000));
    // "T-5,00" is read with a comma as decimal separator, which gives -500 cents.
    EXPECT_EQ(readFile(cases[1].file).statement.lines[0].amount, cents(-500));
    // Both dates are ambiguous, so QIF asks for the order just as CSV does.
    EXPECT_TRUE(readFile("!Type:Bank\nD01/02/2024\nT1.00\n^\nD03/04/2024\nT1.00\n^\n").needsDateOrder);
}

// ---------------------------------------------------------------- CAMT.053

QByteArray camt(const QString& version)
{
    // The two-digit version strings compare as text, so "08" and anything later take the later
    // layout.
    const bool late = version >= QLatin1String("08");
    // In the later layout the party name is wrapped in Pty, the status in Cd, and a transaction's
    // amount sits directly in Amt instead of AmtDtls/TxAmt.
    const auto party = [late](const char* role, const char* name) {
        return late ? QStringLiteral("<%1><Pty><Nm>%2</Nm></Pty></%1>").arg(QLatin1String(role), QString::fromUtf8(name))
                    : QStringLiteral("<%1><Nm>%2</Nm></%1>").arg(QLatin1String(role), QString::fromUtf8(name));
    };
    const auto status = [late](const char* code) {
        return late ? QStringLiteral("<Sts><Cd>%1</Cd></Sts>").arg(QLatin1String(code))
                    : QStringLiteral("<Sts>%1</Sts>").arg(QLatin1String(code));
    };
    const auto amount = [late](const char* value) {
        return late ? QStringLiteral("<Amt Ccy=\"EUR\">%1</Amt>").arg(QLatin1String(value))
                    : QStringLiteral("<AmtDtls><TxAmt><Amt Ccy=\"EUR\">%1</Amt></TxAmt></AmtDtls>").arg(QLatin1String(value));
    };
    // The version is written into the namespace, which is where the reader can tell the layouts
    // apart.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.%1\">\n"
                                 "<BkToCstmrStmt><GrpHdr><MsgId>1</MsgId></GrpHdr><Stmt><Id>S1</Id>"
                                 "<Acct><Id><IBAN>DE89370400440532013000</IBAN></Id><Ccy>EUR</Ccy></Acct>\n")
                      .arg(version);
    // A card payment.
    xml += QStringLiteral("<Ntry><Amt Ccy=\"EUR\">12.50</Amt><CdtDbtInd>DBIT</CdtDbtInd>") + status("BOOK") +
        QStringLiteral("<BookgDt><Dt>2024-01-05</Dt></BookgDt><ValDt><Dt>2024-01-06</Dt></ValDt>"
                       "<AcctSvcrRef>E1</AcctSvcrRef><NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>"
                       "<RltdPties>") +
        party("Cdtr", "Café Müller") +
        QStringLiteral("</RltdPties><RmtInf><Ustrd>Breakfast</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n");
    // A batch of three transfers.
    xml += QStringLiteral("<Ntry><Amt Ccy=\"EUR\">60.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>") + status("BOOK") +
        QStringLiteral("<BookgDt><DtTm>2024-01-08T23:30:00+13:00</DtTm></BookgDt><AcctSvcrRef>E2</AcctSvcrRef>"
                       "<NtryDtls><Btch><NbOfTxs>3</NbOfTxs></Btch>");
    // The batch holds three transfers of 10, 20 and 30 euros under one entry of 60. Their
    // end-to-end ids B1 to B3 become the bank ids, and their two Ustrd parts are joined into the
    // memo.
    for (const auto& [value, name, id] : {std::tuple{"10.00", "Gas", "B1"}, std::tuple{"20.00", "Power", "B2"}, std::tuple{"30.00", "Water", "B3"}})
        xml += QStringLiteral("<TxDtls><Refs><EndToEndId>%1</EndToEndId></Refs>").arg(QLatin1String(id)) + amount(value) +
            QStringLiteral("<CdtDbtInd>DBIT</CdtDbtInd><RltdPties>") + party("Cdtr", name) +
            QStringLiteral("</RltdPties><RmtInf><Ustrd>Invoice</Ustrd><Ustrd>%1</Ustrd></RmtInf></TxDtls>").arg(QLatin1String(id));
    xml += QStringLiteral("</NtryDtls></Ntry>\n");
    // The reversal of a direct debit, and an entry still pending.
    xml += QStringLiteral("<Ntry><Amt Ccy=\"EUR\">25.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd>") +
        status("BOOK") +
        QStringLiteral("<BookgDt><Dt>2024-01-10</Dt></BookgDt><AcctSvcrRef>E3</AcctSvcrRef>"
                       "<NtryDtls><TxDtls><RltdPties>") +
        party("Dbtr", "Gym") + QStringLiteral("</RltdPties></TxDtls></NtryDtls></Ntry>\n");
    // A pending entry is not read as a line.
    xml += QStringLiteral("<Ntry><Amt Ccy=\"EUR\">99.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>") + status("PDNG") +
        QStringLiteral("<BookgDt><Dt>2024-01-11</Dt></BookgDt></Ntry>\n</Stmt></BkToCstmrStmt></Document>\n");
    return xml.toUtf8();
}

TEST_F(BankReadersTest, CamtSplitsBatchesAndMarksReversals)
{
    for (const char* version : {"02", "08"}) {
        const ReadResult result = readFile(camt(QLatin1String(version)));
        EXPECT_EQ(result.statement.kind, StatementKind::Camt);
        const QList<StatementLine>& lines = result.statement.lines;
        // Five lines: the card payment, three batch transfers and the reversal. The pending entry
        // is left out.
        ASSERT_EQ(lines.size(), 5) << version;
        EXPECT_EQ(lines[0].payee.toStdString(), "Café Müller") << version;
        EXPECT_EQ(lines[0].memo, QStringLiteral("Breakfast"));
        EXPECT_EQ(lines[0].amount, cents(-1250));
        // The id is the servicer reference "E1", not the end-to-end value "NOTPROVIDED".
        EXPECT_EQ(lines[0].bankId, QStringLiteral("E1"));
        EXPECT_EQ(lines[0].accountId, QStringLiteral("DE89370400440532013000"));
        for (int i = 1; i <= 3; ++i) {
            // The booking time 23:30 at +13:00 stays on the 8th.
            EXPECT_EQ(lines[i].date, QDate(2024, 1, 8)) << version;
            // For i from 1 to 3 this gives -1000, -2000 and -3000 cents, one for each batch
            // transfer in order.
            EXPECT_EQ(lines[i].amount, cents(-1000 * i)) << version;
            EXPECT_EQ(lines[i].bankId, QStringLiteral("B%1").arg(i));
            EXPECT_FALSE(lines[i].reversal);
        }
        EXPECT_EQ(lines[2].payee, QStringLiteral("Power"));
        EXPECT_EQ(lines[2].memo, QStringLiteral("Invoice B2"));
        EXPECT_TRUE(lines[4].reversal);
        EXPECT_EQ(lines[4].amount, cents(2500));
        EXPECT_EQ(lines[4].payee, QStringLiteral("Gym"));
    }
    // XML cut off in the middle of an entry is refused with a message that names XML.
    EXPECT_TRUE(errorOf("<?xml version=\"1.0\"?><Document><BkToCstmrStmt><Stmt><Ntry>").reason().contains(
        QStringLiteral("XML")));
}

} // namespace
