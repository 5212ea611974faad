// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "core/comm/ScaleList.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using comm::ScaleInput;
using comm::ScaleList;
using comm::ScaleRow;

// Each test opens a fresh main database in the shared temporary directory under one connection
// name. Most tests run once per engine row that engines() supplies, and cleanup() closes that
// connection and resets the interface texts after every test.
class TestScaleList : public QObject
{
    Q_OBJECT

private slots:
    void addUpdateRemove_data() { engines(); }
    void addUpdateRemove();
    void toggleEnabled_data() { engines(); }
    void toggleEnabled();
    void currentOnAtMostOneRow_data() { engines(); }
    void currentOnAtMostOneRow();
    void deletingCurrentLeavesNone_data() { engines(); }
    void deletingCurrentLeavesNone();
    void checks_data();
    void checks();
    void hostileTextsAreValues_data() { engines(); }
    void hostileTextsAreValues();
    void messagesFollowTheLanguage_data();
    void messagesFollowTheLanguage();
    void addressText_data();
    void addressText();
    void addressFields_data();
    void addressFields();
    void cleanup();

private:
    // Fills the engine column and rows for the _data functions that call it, so each test body
    // runs once per engine and checks that engine with SCALEDESK_REQUIRE_ENGINE before opening it.
    static void engines()
    {
        testsupport::addEngineColumn();
        testsupport::addEngineRows();
    }
    bool openEngine(const QString& engine);
    // Every row gets port 5100 and keeps ScaleRow's default index, so a test that compares a whole
    // row must copy in the index that add() returned.
    static ScaleRow scale(const QString& name, int no, const QString& ip, bool enabled = true)
    {
        ScaleRow row;
        row.connectionName = name;
        row.ipPort = u"5100"_s;
        row.scaleNo = no;
        row.ipAddress = ip;
        row.isEnabled = enabled;
        return row;
    }

    // The directory lives as long as the test object, so every test's fresh database is created
    // under the same path.
    QTemporaryDir m_dir;
    // This name ties together openEngine(), the ScaleList instances, the raw query in
    // currentOnAtMostOneRow and cleanup().
    const QString m_connection = u"test.scalelist"_s;
};

bool TestScaleList::openEngine(const QString& engine)
{
    return testsupport::openFreshMainDatabase(m_connection, engine, m_dir.path());
}

// QtTest calls this after every test function. Closing the connection lets the next test open a
// fresh database under the same name, and resetToDefaults undoes any language that
// messagesFollowTheLanguage installed.
void TestScaleList::cleanup()
{
    app::Database::close(m_connection);
    lang::UiText::resetToDefaults();
}

// Rows come back in the order they were added: the first row is the one with index a. update()
// accepts an emptied port and a changed number, and an index of no row makes update() fail with an
// error text.
void TestScaleList::addUpdateRemove()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    QVERIFY(list.rows().isEmpty());

    const int a = list.add(scale(u"Front"_s, 1, u"192.168.2.100"_s));
    const int b = list.add(scale(u"后台"_s, 2, u"10.0.0.7"_s, false));
    QVERIFY2(a >= 0 && b >= 0, qPrintable(list.errorString()));
    QVERIFY(a != b);

    QList<ScaleRow> rows = list.rows();
    QCOMPARE(rows.size(), 2);
    ScaleRow expected = scale(u"Front"_s, 1, u"192.168.2.100"_s);
    // scale() leaves the index at its default, so it is set from add()'s result before the
    // whole-row comparison.
    expected.index = a;
    QCOMPARE(rows.at(0), expected);
    QCOMPARE(rows.at(1).connectionName, u"后台"_s);
    QCOMPARE(rows.at(1).isEnabled, false);

    ScaleRow changed = rows.at(1);
    changed.connectionName = u"Back"_s;
    changed.scaleNo = 22;
    // Checks that an empty port is stored and read back as empty rather than refused.
    changed.ipPort = QString();
    changed.isEnabled = true;
    QVERIFY(list.update(changed));
    QCOMPARE(list.row(b)->connectionName, u"Back"_s);
    QCOMPARE(list.row(b)->scaleNo, 22);
    QVERIFY(list.row(b)->ipPort.isEmpty());
    QVERIFY(list.row(b)->isEnabled);

    ScaleRow missing = changed;
    // An index above b, taken as one that no stored row has, so update() must return false and
    // leave a message.
    missing.index = b + 100;
    QVERIFY(!list.update(missing));
    QVERIFY(!list.errorString().isEmpty());

    QVERIFY(list.remove(a));
    rows = list.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).index, b);
    QVERIFY(!list.row(a));
}

// toggleEnabled flips only the row it is given, and it returns false for an index that no row has.
void TestScaleList::toggleEnabled()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    const int a = list.add(scale(u"A"_s, 1, u"1.2.3.4"_s, true));
    const int b = list.add(scale(u"B"_s, 2, u"1.2.3.5"_s, true));

    QVERIFY(list.toggleEnabled(a));
    QCOMPARE(list.row(a)->isEnabled, false);
    QCOMPARE(list.row(b)->isEnabled, true); // only the chosen row
    QVERIFY(list.toggleEnabled(a));
    QCOMPARE(list.row(a)->isEnabled, true);
    QVERIFY(!list.toggleEnabled(b + a + 50));
}

void TestScaleList::currentOnAtMostOneRow()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    QVERIFY(!list.current());
    const int a = list.add(scale(u"A"_s, 1, u"1.2.3.4"_s));
    const int b = list.add(scale(u"B"_s, 2, u"1.2.3.5"_s));
    const int c = list.add(scale(u"C"_s, 3, u"1.2.3.6"_s));
    // Rows written by older versions may carry several marks; picking leaves one.
    QSqlQuery query(app::Database::connection(m_connection));
    // The bound parameter marks every row except b as current, so the list starts with two marks
    // (a and c). setCurrent(b) must then clear both of them.
    QVERIFY(app::Database::exec(query, uR"(UPDATE "CommuParaSet" SET "IsCurrent" = 1 WHERE "Index" <> ?)"_s,
                                {b}));

    QVERIFY2(list.setCurrent(b), qPrintable(list.errorString()));
    QCOMPARE(list.current()->index, b);
    QCOMPARE(list.row(a)->isCurrent, false);
    QCOMPARE(list.row(c)->isCurrent, false);

    QVERIFY(list.setCurrent(c));
    QCOMPARE(list.current()->index, c);
    QCOMPARE(list.row(b)->isCurrent, false);

    // A row that does not exist changes nothing: the old current scale stays.
    QVERIFY(!list.setCurrent(a + b + c + 10));
    // The failed setCurrent above left the earlier mark on c in place.
    QCOMPARE(list.current()->index, c);

    // Editing a row does not touch its mark.
    ScaleRow edited = *list.row(c);
    // Only the name changes, yet the mark on c must survive update().
    edited.connectionName = u"C2"_s;
    QVERIFY(list.update(edited));
    QVERIFY(list.row(c)->isCurrent);
}

// After the current row is removed, no other row takes the mark, so current() returns nothing.
void TestScaleList::deletingCurrentLeavesNone()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    const int a = list.add(scale(u"A"_s, 1, u"1.2.3.4"_s));
    list.add(scale(u"B"_s, 2, u"1.2.3.5"_s));
    QVERIFY(list.setCurrent(a));
    QVERIFY(list.remove(a));
    QVERIFY(!list.current());
    for (const ScaleRow& row : list.rows())
        QVERIFY(!row.isCurrent);
}

// The engine column is built here rather than through engines(), so each case below is crossed
// with both sqlite and postgresql. The message column holds a key that the test translates, and an
// empty key means no message is expected.
void TestScaleList::checks_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("edited"); // 0 new row, 1 the first stored row, 2 the second
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scaleNo");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");

    // An empty message means that check() accepts the input.
    const QString ok;
    struct Case
    {
        const char* tag;
        int edited;
        QString name, no, ip, message;
    };
    // The cases fix the order of the checks. The name comes first, so all-empty input asks for a
    // name. The number's form is checked before the address, the address in use before the number
    // in use. " " counts as a name, " 7 " is a valid number, while "1.5" and "99999999999" are
    // not. When a stored row is edited, its own address and number are not counted as in use.
    const QList<Case> cases = {
        {"new scale", 0, u"C"_s, u"3"_s, u"10.0.0.3"_s, ok},
        {"name first", 0, QString(), QString(), QString(), ScaleList::MsgNoName.toString()},
        {"blank name is a name", 0, u" "_s, u"3"_s, u"10.0.0.3"_s, ok},
        {"no number", 0, u"C"_s, QString(), u"10.0.0.3"_s, ScaleList::MsgNoScaleNo.toString()},
        {"number before address", 0, u"C"_s, u"x1"_s, QString(), ScaleList::MsgScaleNoNotNumber.toString()},
        {"decimal number", 0, u"C"_s, u"1.5"_s, u"10.0.0.3"_s, ScaleList::MsgScaleNoNotNumber.toString()},
        {"number too large", 0, u"C"_s, u"99999999999"_s, u"10.0.0.3"_s,
         ScaleList::MsgScaleNoNotNumber.toString()},
        {"number with blanks", 0, u"C"_s, u" 7 "_s, u"10.0.0.3"_s, ok},
        {"no address", 0, u"C"_s, u"3"_s, QString(), ScaleList::MsgNoAddress.toString()},
        {"address used, number new", 0, u"C"_s, u"3"_s, u"10.0.0.1"_s, ScaleList::MsgAddressUsed.toString()},
        {"address before number", 0, u"C"_s, u"2"_s, u"10.0.0.1"_s, ScaleList::MsgAddressUsed.toString()},
        {"number used", 0, u"C"_s, u"2"_s, u"10.0.0.3"_s, ScaleList::MsgScaleNoUsed.toString()},
        {"edit keeps own address and number", 1, u"A"_s, u"1"_s, u"10.0.0.1"_s, ok},
        {"edit takes other address", 1, u"A"_s, u"1"_s, u"10.0.0.2"_s, ScaleList::MsgAddressUsed.toString()},
        {"edit takes other number", 1, u"A"_s, u"2"_s, u"10.0.0.1"_s, ScaleList::MsgScaleNoUsed.toString()},
        {"edit to new values", 2, u"B"_s, u"9"_s, u"10.0.0.9"_s, ok},
    };
    for (const char* engine : {"sqlite", "postgresql"}) {
        for (const Case& c : cases)
            QTest::addRow("%s: %s", engine, c.tag)
                << QString::fromLatin1(engine) << c.edited << c.name << c.no << c.ip << c.message;
    }
}

void TestScaleList::checks()
{
    QFETCH(QString, engine);
    QFETCH(int, edited);
    QFETCH(QString, name);
    QFETCH(QString, scaleNo);
    QFETCH(QString, address);
    QFETCH(QString, message);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    const int first = list.add(scale(u"A"_s, 1, u"10.0.0.1"_s));
    const int second = list.add(scale(u"B"_s, 2, u"10.0.0.2"_s));

    ScaleInput input;
    // Index -1 checks the input as a new row. Otherwise it takes the index of the stored row that
    // the case edits.
    input.index = edited == 0 ? -1 : edited == 1 ? first : second;
    input.connectionName = name;
    input.scaleNo = scaleNo;
    input.ipAddress = address;
    // check() returns a null QString on success, so an empty key compares against QString() and
    // not against a translated text.
    QCOMPARE(list.check(input), message.isEmpty() ? QString() : lang::UiText::textForKey(message));
}

// Quotes and SQL keywords in a name or address are stored and read back unchanged, and an address
// counts as in use only when it matches a stored one exactly.
void TestScaleList::hostileTextsAreValues()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    ScaleList list(m_connection);
    const QString hostile = u"1.2.3.4' OR '1'='1"_s;
    const int a = list.add(scale(u"x'); DROP TABLE \"CommuParaSet\"; --"_s, 1, hostile));
    QVERIFY(a >= 0);
    QCOMPARE(list.row(a)->connectionName, u"x'); DROP TABLE \"CommuParaSet\"; --"_s);

    ScaleInput input;
    input.connectionName = u"y"_s;
    input.scaleNo = u"2"_s;
    input.ipAddress = u"9.9.9.9' OR '1'='1"_s; // spliced, this would match every row
    QCOMPARE(list.check(input), QString());
    // The exact stored text, quotes included, does match row a, so the address is reported as in
    // use.
    input.ipAddress = hostile;
    QCOMPARE(list.check(input), lang::UiText::text(ScaleList::MsgAddressUsed));
}

// The built-in texts and language 001 give the same Chinese messages, and 002 gives English ones.
// The missing-scale message includes the index that was asked for.
void TestScaleList::messagesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("noName");
    QTest::addColumn<QString>("numberUsed");
    QTest::addColumn<QString>("noSuchScale");
    QTest::newRow("built-in") << QString() << u"请输入秤的名称。"_s << u"该秤号已被其他秤使用，请更改。"_s
                              << u"列表中没有序号为 99 的秤。"_s;
    QTest::newRow("001") << u"001"_s << u"请输入秤的名称。"_s << u"该秤号已被其他秤使用，请更改。"_s
                         << u"列表中没有序号为 99 的秤。"_s;
    QTest::newRow("002") << u"002"_s << u"Please enter a name for the scale."_s
                         << u"This scale number is used by another scale; please change it."_s
                         << u"The list has no scale with Index 99."_s;
}

// The shipped texts for the row's language are installed before the list is built, and cleanup()
// resets them afterwards. The name is checked before the number, so the first check() asks for a
// name even though number 1 is already taken.
void TestScaleList::messagesFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, noName);
    QFETCH(QString, numberUsed);
    QFETCH(QString, noSuchScale);
    if (!language.isEmpty()) {
        const auto shipped = lang::ShippedLanguages::load();
        QVERIFY2(shipped.ok(), qPrintable(shipped.error()));
        QVERIFY(lang::UiText::install(*shipped.value().uiTexts(language)));
    }
    QVERIFY(openEngine(u"sqlite"_s));
    ScaleList list(m_connection);
    QVERIFY(list.add(scale(u"A"_s, 1, u"10.0.0.1"_s)) >= 0);

    ScaleInput input;
    input.scaleNo = u"1"_s;
    input.ipAddress = u"10.0.0.5"_s;
    QCOMPARE(list.check(input), noName);
    input.connectionName = u"B"_s;
    QCOMPARE(list.check(input), numberUsed);
    QVERIFY(!list.toggleEnabled(99));
    QCOMPARE(list.errorString(), noSuchScale);
}

void TestScaleList::addressText_data()
{
    QTest::addColumn<int>("f1");
    QTest::addColumn<int>("f2");
    QTest::addColumn<int>("f3");
    QTest::addColumn<int>("f4");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 192 << 168 << 2 << 100 << u"192.168.2.100"_s;
    QTest::newRow("zeros") << 0 << 0 << 0 << 0 << u"0.0.0.0"_s;
    QTest::newRow("blank") << -1 << -1 << -1 << -1 << QString();
    QTest::newRow("partly blank") << 10 << -1 << 0 << 5 << u"10.0.0.5"_s;
    QTest::newRow("upper bound") << 255 << 255 << 255 << 255 << u"255.255.255.255"_s;
}

void TestScaleList::addressText()
{
    QFETCH(int, f1);
    QFETCH(int, f2);
    QFETCH(int, f3);
    QFETCH(int, f4);
    QFETCH(QString, text);
    QCOMPARE(ScaleList::addressText({f1, f2, f3, f4}), text);
}

// The reverse of addressText. Leading zeros are dropped. Each field that is missing, out of range
// (300) or not a number ("x") becomes -1, while the other fields still parse.
void TestScaleList::addressFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("fields");
    QTest::newRow("plain") << u"192.168.2.100"_s << QList<int>{192, 168, 2, 100};
    QTest::newRow("leading zeros") << u"010.001.000.007"_s << QList<int>{10, 1, 0, 7};
    QTest::newRow("empty") << QString() << QList<int>{-1, -1, -1, -1};
    QTest::newRow("short") << u"10.1"_s << QList<int>{10, 1, -1, -1};
    QTest::newRow("out of range") << u"300.1.2.x"_s << QList<int>{-1, 1, 2, -1};
}

void TestScaleList::addressFields()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, fields);
    // The std::array is copied into a QList so that QCOMPARE can compare it with the row's list.
    const std::array<int, 4> got = ScaleList::addressFields(text);
    QCOMPARE(QList<int>(got.begin(), got.end()), fields);
}

QTEST_GUILESS_MAIN(TestScaleList)
#include "tst_scalelist.moc"
