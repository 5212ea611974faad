// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <atomic>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using lang::UiText;

namespace {

// The documented texts (201 single texts, then 19 title groups), followed by the texts
// ScaleDesk added for its own messages.
constexpr qsizetype DocumentedEntries = 333;
// Number of single texts at the front of the load order; the title groups fill the remaining 333 -
// 201 = 132 documented positions, which keysAreCompleteAndUnique checks against the sum of
// LoadOrderGroups.
constexpr qsizetype SingleEntries = 201;
// Added texts come after the documented ones, so the full key list has 333 + 37 = 370 entries.
constexpr qsizetype AddedEntries = 37;
constexpr qsizetype TotalEntries = DocumentedEntries + AddedEntries;

/// Title groups as they stand in load order: prefix and number of entries.
struct Group
{
    // UTF-16 literal that groupRuns_data turns into a QString; member keys are this prefix
    // followed by a decimal index starting at 0.
    const char16_t* prefix;
    // Entries in the group, so valid indexes run from 0 to count - 1, and the key ending in count
    // itself must not exist.
    int count;
};

// Order matters: groupRuns_data derives each group's start position by summing the counts before
// it from position 201. For example, KeyName starts at 201 + 11 = 212, and XZPLUSaleTitle starts
// at 330, matching the loadOrder rows.
constexpr Group LoadOrderGroups[] = {
    {u"PluTitle", 11},      {u"KeyName", 34},        {u"ClkRptTitle", 4},       {u"XZFinanceTitle", 3},
    {u"XZDptTypeTitle", 3}, {u"PluStockTitle", 2},   {u"PluWarnStockTitle", 3}, {u"DisTimeTitle", 3},
    {u"RtnPluTitle", 3},    {u"XZClkDailyTitle", 5}, {u"PSalerTitle", 3},       {u"DeptSaleTitle", 3},
    {u"FisItemTitle", 8},   {u"DailySaleTitle", 9},  {u"DeclareDtTitle", 10},   {u"InvoiceWrapTitle", 10},
    {u"PrintDtTitle", 6},   {u"InvDetailTitle", 9},  {u"XZPLUSaleTitle", 3},
};

/// A complete table whose every text is "<generation>:<key>".
UiText::Table generationTable(int generation)
{
    // Starting from the defaults gives exactly the full key set, which install requires; a table
    // with a missing or extra key is refused, as installRefusesBadTable shows.
    UiText::Table table = UiText::defaults();
    // Each value becomes "<generation>:<key>", e.g. "7:STR_OK" for generation 7, so a reader can
    // tell which table a text came from and for which key.
    for (auto it = table.begin(); it != table.end(); ++it)
        it.value() = QString::number(generation) + u':' + it.key();
    return table;
}

} // namespace

// Qt Test runs each private slot as a test function; a slot with a _data suffix supplies the rows
// for the slot of the same name.
class TestUiText : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a table installed by one test never reaches the next.
    void cleanup();

    void keysAreCompleteAndUnique();
    void loadOrder_data();
    void loadOrder();
    void groupRuns_data();
    void groupRuns();
    void sharedDefaults_data();
    void sharedDefaults();
    void lineBreaks();
    void compiledTextsMatchDataFile();
    void titles_data();
    void titles();
    void unknownKey();
    void installReplacesAll();
    void installRefusesBadTable_data();
    void installRefusesBadTable();
    void resetToDefaults();
    void readerSeesCompleteTables();
    void format_data();
    void format();
    void formatTranslated_data();
    void formatTranslated();
    void formatLocale();
};

// Restores the built-in table after each test function; tests such as sharedDefaults rely on the
// defaults being installed when they start.
void TestUiText::cleanup()
{
    UiText::resetToDefaults();
}

void TestUiText::keysAreCompleteAndUnique()
{
    // keys() gives the keys in load order; the later tests index it by position.
    const QStringList keys = UiText::keys();
    QCOMPARE(keys.size(), TotalEntries);
    // A duplicate key would shrink the set below 370 while the list stays at 370, so this line
    // catches repeats that the size check alone would miss.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), TotalEntries);
    QCOMPARE(UiText::defaults().size(), TotalEntries);

    qsizetype grouped = 0;
    for (const Group& group : LoadOrderGroups)
        grouped += group.count;
    // The table is expected to contain exactly 19 title groups.
    QCOMPARE(qsizetype(std::size(LoadOrderGroups)), qsizetype(19));
    // The group counts must add up to 132, which is 333 - 201.
    QCOMPARE(grouped, DocumentedEntries - SingleEntries);

    // Every listed key must be found by contains and must have a non-empty installed text; cleanup
    // guarantees that text is the default.
    for (const QString& key : keys) {
        QVERIFY2(UiText::contains(key), qPrintable(key));
        QVERIFY2(!UiText::textForKey(key).isEmpty(), qPrintable(key));
    }
}

// Positions follow keys(): 0 to 200 are single texts, 201 to 332 are titles, and 333 onward are
// added texts.
void TestUiText::loadOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");

    QTest::newRow("first") << 0 << u"STR_SYSTEM_TITLE"_s;
    QTest::newRow("second") << 1 << u"STR_RECREATE"_s;
    // The six department keys sit at positions 4 through 9 with no gaps.
    QTest::newRow("department keys start") << 4 << u"STR_KEYDEFINE_DEP1"_s;
    QTest::newRow("department keys end") << 9 << u"STR_KEYDEFINE_DEP6"_s;
    QTest::newRow("after department keys") << 10 << u"STR_DAILY"_s;
    QTest::newRow("sort error 1") << 63 << u"STR_SORT_ERR1"_s;
    QTest::newRow("sort error 2") << 64 << u"STR_SORT_ERR2"_s;
    QTest::newRow("hash size") << 132 << u"STR_GETHASHSIZE"_s;
    QTest::newRow("input error") << 134 << u"InputErrorInfo"_s;
    QTest::newRow("text file headers start") << 136 << u"HBarCode"_s;
    QTest::newRow("text file headers end") << 148 << u"HDiscount"_s;
    QTest::newRow("last single") << 200 << u"STR_HELPFILE_ERR"_s;
    // The first title sits right after the 201 single texts.
    QTest::newRow("first title") << 201 << u"PluTitle0"_s;
    QTest::newRow("last PLU title") << 211 << u"PluTitle10"_s;
    QTest::newRow("first key name") << 212 << u"KeyName0"_s;
    QTest::newRow("last key name") << 245 << u"KeyName33"_s;
    // InvDetailTitle starts at 321 and has 9 entries, so its last entry, index 8, lands at 321 + 8
    // = 329.
    QTest::newRow("last fiscal title") << 329 << u"InvDetailTitle8"_s;
    QTest::newRow("PLU sales titles last in order") << 330 << u"XZPLUSaleTitle0"_s;
    QTest::newRow("last documented") << 332 << u"XZPLUSaleTitle2"_s;
    QTest::newRow("first added") << 333 << u"STR_PLUX_NOT_NUMBER"_s;
    QTest::newRow("last added") << 352 << u"STR_PLUX_MORE_ERRORS"_s;
}

void TestUiText::loadOrder()
{
    QFETCH(int, position);
    QFETCH(QString, key);
    // Compares one key at a fixed position in the load order.
    QCOMPARE(UiText::keys().at(position), key);
}

void TestUiText::groupRuns_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");

    // The running start begins at the first title position, 201, and grows by each group's count.
    int start = int(SingleEntries);
    for (const Group& group : LoadOrderGroups) {
        const QString prefix = QString::fromUtf16(group.prefix);
        // The prefix doubles as the row name.
        QTest::newRow(qPrintable(prefix)) << prefix << start << group.count;
        start += group.count;
    }
}

void TestUiText::groupRuns()
{
    QFETCH(QString, prefix);
    QFETCH(int, start);
    QFETCH(int, count);

    const QStringList keys = UiText::keys();
    // Each member must sit at its exact position: index i of the group at start + i.
    for (int i = 0; i < count; ++i)
        QCOMPARE(keys.at(start + i), prefix + QString::number(i));

    // Nothing else in the table belongs to the group.
    const QRegularExpression member(u"^%1\\d+$"_s.arg(prefix));
    // The anchored pattern counts every key that is exactly the prefix followed by digits. If that
    // count equals the group size, no stray member exists anywhere else in the table. Because a
    // literal part of the key must come right after the anchor, PluTitle does not match
    // PluStockTitle0.
    QCOMPARE(keys.filter(member).size(), qsizetype(count));
    // The index just past the group, e.g. PluTitle11, must be absent.
    QVERIFY(!UiText::contains(prefix + QString::number(count)));
}

void TestUiText::sharedDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Texts shared across the program.
    QTest::newRow("STR_SYSTEM_TITLE") << u"STR_SYSTEM_TITLE"_s << u"Dudov收银秤管理软件"_s;
    // Each row pairs a key with its exact built-in text; punctuation, full-width characters and
    // spacing must match character for character.
    QTest::newRow("STR_SYSTEM_MSG") << u"STR_SYSTEM_MSG"_s << u"系统提示"_s;
    QTest::newRow("STR_SYSTEM_ERR") << u"STR_SYSTEM_ERR"_s << u"系统错误！"_s;
    QTest::newRow("STR_OK") << u"STR_OK"_s << u"通讯成功"_s;
    QTest::newRow("STR_COMMUNICATE_FAIL") << u"STR_COMMUNICATE_FAIL"_s << u"通讯失败，无法接收数据"_s;
    QTest::newRow("STR_DOWNLOAD_FAIL") << u"STR_DOWNLOAD_FAIL"_s << u"无法下载数据"_s;
    // The lines are separated by \r\n; lineBreaks counts four of these pairs.
    QTest::newRow("STR_DEVICE_CONNECT_FAIL")
        << u"STR_DEVICE_CONNECT_FAIL"_s
        << u"无法连接到设备!\r\n请检查：\r\n1.通讯设置是否正确!\r\n2.通讯线连接是否正确!\r\n3.串口是否被其它设备占用!"_s;
    QTest::newRow("STR_USER_CANCEL") << u"STR_USER_CANCEL"_s << u"用户取消了操作"_s;
    QTest::newRow("STR_UPLOADING") << u"STR_UPLOADING"_s << u"正在上传"_s;
    QTest::newRow("STR_DOWNLOADING") << u"STR_DOWNLOADING"_s << u"正在下载"_s;
    QTest::newRow("STR_UP_OK") << u"STR_UP_OK"_s << u"数据成功上传!"_s;
    QTest::newRow("STR_DL_OK") << u"STR_DL_OK"_s << u"数据成功下载!"_s;
    QTest::newRow("STR_ERASE_OK") << u"STR_ERASE_OK"_s << u"Data Erase Success!"_s;
    QTest::newRow("STR_NODATA") << u"STR_NODATA"_s << u"无相关数据！"_s;
    QTest::newRow("STR_CFGFILE_LOST") << u"STR_CFGFILE_LOST"_s << u"配置文件丢失，程序无法正常运行！"_s;
    // printf-style patterns are stored unexpanded; formatLocale expands this one.
    QTest::newRow("STR_CURRENCY") << u"STR_CURRENCY"_s << u"%0.2f"_s;
    QTest::newRow("STR_USED_TIME") << u"STR_USED_TIME"_s << u"Used Time:%d s"_s;
    QTest::newRow("STR_DETECTING") << u"STR_DETECTING"_s << u"正在检测%s:%d"_s;
    QTest::newRow("STR_DETECTING2") << u"STR_DETECTING2"_s << u"正在检测"_s;
    QTest::newRow("STR_DETECT_ERR") << u"STR_DETECT_ERR"_s << u"无法侦测到可通讯的设备"_s;
    QTest::newRow("STR_FINDDEVICE") << u"STR_FINDDEVICE"_s << u"在端口%d上发现设备"_s;
    QTest::newRow("STR_SETBAUDRATE") << u"STR_SETBAUDRATE"_s << u"波特率设置为%d"_s;
    QTest::newRow("STR_COMMU_OK") << u"STR_COMMU_OK"_s << u"%s:%d通讯成功！"_s;
    QTest::newRow("STR_REPORT_NOTCLEAR") << u"STR_REPORT_NOTCLEAR"_s << u"报表未清,不能下载数据!"_s;
    QTest::newRow("STR_CANNOT_PASTE")
        << u"STR_CANNOT_PASTE"_s
        << u"无法粘贴，原因是复制区域与粘贴区域形状不同。要继续粘贴，请尝试：\r\n*"
           u"单击某个单元格，然后重新粘贴。\r\n*"
           u"选定一个矩形区域，使该区域与源区域的大小和形状完成一致，然后重新粘贴。"_s;
    QTest::newRow("STR_SAVE_OK") << u"STR_SAVE_OK"_s << u"保存成功！"_s;
    QTest::newRow("STR_SAVE_FAIL") << u"STR_SAVE_FAIL"_s << u"保存失败，请重新保存！"_s;
    QTest::newRow("STR_SAVE_ERR") << u"STR_SAVE_ERR"_s << u"保存是出现系统错误，请重新保存！"_s;
    QTest::newRow("STR_HELPFILE_ERR") << u"STR_HELPFILE_ERR"_s << u"帮助文件损坏"_s;
    QTest::newRow("STR_VERSION") << u"STR_VERSION"_s << u"v2.0.1.1"_s;
    QTest::newRow("STR_BUILD_DATETIME") << u"STR_BUILD_DATETIME"_s << u"Build 2010/05/10 21:00"_s;
    QTest::newRow("STR_UPLOAD_WASTEINDEX") << u"STR_UPLOAD_WASTEINDEX"_s << u"流水帐索引"_s;
    QTest::newRow("STR_UPLOAD_WASTE") << u"STR_UPLOAD_WASTE"_s << u"流水帐"_s;

    // Texts of single features whose spacing and punctuation are easy to get wrong.
    QTest::newRow("STR_PLUCOUNT_OVERFLOW_2") << u"STR_PLUCOUNT_OVERFLOW_2"_s << u",不能再增加！"_s;
    // The trailing space after the colon is part of the expected text.
    QTest::newRow("STR_SELL_STARTTIME") << u"STR_SELL_STARTTIME"_s << u"销售起始时间: "_s;
    QTest::newRow("STR_STREPORT3_SALETIMES") << u"STR_STREPORT3_SALETIMES"_s << u"Sale's times: "_s;
    QTest::newRow("STR_ISDELETE_COMMSET")
        << u"STR_ISDELETE_COMMSET"_s << u"Are you sure delete the scale set？"_s;
    QTest::newRow("STR_CHECKPLU_PLUNO")
        << u"STR_CHECKPLU_PLUNO"_s << u"条码为%s的货号为0（货号的值要大于0,且只能为整数）"_s;
    QTest::newRow("STR_CHECKPLU_BARCODEERR")
        << u"STR_CHECKPLU_BARCODEERR"_s << u"%d. 单品条码不唯一，单品条码%s重复啦,请重新输入！"_s;
    QTest::newRow("STR_PLU") << u"STR_PLU"_s << u"商品"_s;
    QTest::newRow("InputErrorInfo1") << u"InputErrorInfo1"_s << u"输入的数据不能大于"_s;
}

void TestUiText::sharedDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Because cleanup reset the table, the installed text and the built-in text must be the same
    // string.
    QCOMPARE(UiText::textForKey(key), expected);
    QCOMPARE(UiText::defaultText(key), expected);
}

void TestUiText::lineBreaks()
{
    // The two sort errors are shown joined round an error text with bare carriage returns.
    const QString before = UiText::text(lang::key::STR_SORT_ERR1);
    const QString after = UiText::text(lang::key::STR_SORT_ERR2);
    // The first part ends in a bare carriage return with no newline anywhere, and the second part
    // starts with one.
    QVERIFY(before.endsWith(u'\r'));
    QVERIFY(!before.contains(u'\n'));
    QVERIFY(after.startsWith(u'\r'));
    QVERIFY(!after.contains(u'\n'));
    // Exactly four CRLF pairs, matching the four line breaks in the sharedDefaults row.
    QCOMPARE(UiText::text(lang::key::STR_DEVICE_CONNECT_FAIL).count(u"\r\n"_s), qsizetype(4));
}

void TestUiText::compiledTextsMatchDataFile()
{
    // The built-in texts are compiled from the data file: every line must come through
    // unchanged, escapes included.
    const QString dataDir = qEnvironmentVariable("SCALEDESK_DATA_DIR");
    // QSKIP ends the function and marks it skipped rather than failed when the data directory is
    // unknown.
    if (dataDir.isEmpty())
        QSKIP("SCALEDESK_DATA_DIR is not set");
    QFile file(dataDir + u"/lang/uitext-defaults.tsv"_s);
    // Text mode turns CRLF line endings in the file into '\n', so the only carriage returns in a
    // text are the ones written as escapes.
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));

    QStringList keys;
    QStringList texts;
    // The first line that is neither blank nor a '#' comment must be the header.
    bool header = true;
    // A trailing newline yields an empty last piece, which the blank-line check then skips.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            QCOMPARE(line, u"key\tdefault"_s);
            header = false;
            continue;
        }
        const QStringList columns = line.split(u'\t');
        // Exactly two columns per line: a raw tab inside a text would give three, so tabs must be
        // written as \t.
        QCOMPARE(columns.size(), qsizetype(2));
        QString text;
        // Unescapes the text column. For example, a\r\nb becomes 'a', CR, LF, 'b', and a doubled
        // backslash becomes one backslash.
        for (qsizetype i = 0; i < columns[1].size(); ++i) {
            const QChar c = columns[1][i];
            if (c != u'\\') {
                text += c;
                continue;
            }
            // A backslash at the very end of a line has nothing to escape and fails the test.
            QVERIFY(++i < columns[1].size());
            const QChar escaped = columns[1][i];
            // Only r, n, t and a backslash may follow a backslash; anything else fails, with the
            // offending line shown.
            QVERIFY2(QStringView(u"rnt\\").contains(escaped), qPrintable(line));
            text += escaped == u'r' ? u'\r' : escaped == u'n' ? u'\n' : escaped == u't' ? u'\t' : u'\\';
        }
        keys.append(columns[0]);
        texts.append(text);
    }

    // The data file's key order must equal the load order, so the file decides every position
    // checked in loadOrder.
    QCOMPARE(keys, UiText::keys());
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(UiText::defaultText(keys[i]), texts[i]);
}

void TestUiText::titles_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // null: a text of our own, only checked to exist

    QTest::newRow("PluTitle first") << u"PluTitle"_s << 0 << u"商品条码"_s;
    QTest::newRow("PluTitle last") << u"PluTitle"_s << 10 << u"库存量"_s;
    QTest::newRow("KeyName first") << u"KeyName"_s << 0 << QString();
    QTest::newRow("KeyName last") << u"KeyName"_s << 33 << QString();
    QTest::newRow("ClkRptTitle first") << u"ClkRptTitle"_s << 0 << u"收银员号"_s;
    QTest::newRow("ClkRptTitle last") << u"ClkRptTitle"_s << 3 << u"收银员操作的金额"_s;
    QTest::newRow("XZFinanceTitle first") << u"XZFinanceTitle"_s << 0 << u"        名称        "_s;
    QTest::newRow("XZFinanceTitle middle") << u"XZFinanceTitle"_s << 1 << u"         次数          "_s;
    QTest::newRow("XZFinanceTitle last") << u"XZFinanceTitle"_s << 2 << u"        金额        "_s;
    QTest::newRow("XZPLUSaleTitle first") << u"XZPLUSaleTitle"_s << 0 << u"单品名称"_s;
    QTest::newRow("XZPLUSaleTitle last") << u"XZPLUSaleTitle"_s << 2 << u"销售金额"_s;
    QTest::newRow("XZDptTypeTitle first") << u"XZDptTypeTitle"_s << 0 << u"单品名称"_s;
    QTest::newRow("XZDptTypeTitle last") << u"XZDptTypeTitle"_s << 2 << u"销售金额"_s;
    QTest::newRow("DeptSaleTitle first") << u"DeptSaleTitle"_s << 0 << u"部门名称"_s;
    QTest::newRow("DeptSaleTitle last") << u"DeptSaleTitle"_s << 2 << u"部门销售金额"_s;
    QTest::newRow("XZClkDailyTitle first") << u"XZClkDailyTitle"_s << 0 << u"收银员名称"_s;
    QTest::newRow("XZClkDailyTitle name") << u"XZClkDailyTitle"_s << 2 << u"         名称        "_s;
    QTest::newRow("XZClkDailyTitle last") << u"XZClkDailyTitle"_s << 4 << u"        金额       "_s;
    QTest::newRow("PluStockTitle first") << u"PluStockTitle"_s << 0 << u"单品名称"_s;
    QTest::newRow("PluStockTitle last") << u"PluStockTitle"_s << 1 << u"库存量"_s;
    QTest::newRow("PluWarnStockTitle first") << u"PluWarnStockTitle"_s << 0 << u"单品名称"_s;
    QTest::newRow("PluWarnStockTitle last") << u"PluWarnStockTitle"_s << 2 << u"警告库存量"_s;
    QTest::newRow("DisTimeTitle first") << u"DisTimeTitle"_s << 0 << u"时间段           "_s;
    QTest::newRow("DisTimeTitle last") << u"DisTimeTitle"_s << 2 << u"销售金额"_s;
    QTest::newRow("RtnPluTitle first") << u"RtnPluTitle"_s << 0 << u"单品名称"_s;
    QTest::newRow("RtnPluTitle last") << u"RtnPluTitle"_s << 2 << u"退货金额"_s;
    QTest::newRow("PSalerTitle first") << u"PSalerTitle"_s << 0 << u"促销员名称"_s;
    QTest::newRow("PSalerTitle last") << u"PSalerTitle"_s << 2 << u"促销金额"_s;
    QTest::newRow("FisItemTitle first") << u"FisItemTitle"_s << 0 << QString();
    QTest::newRow("FisItemTitle last") << u"FisItemTitle"_s << 7 << QString();
    QTest::newRow("DailySaleTitle first") << u"DailySaleTitle"_s << 0 << QString();
    QTest::newRow("DailySaleTitle last") << u"DailySaleTitle"_s << 8 << QString();
    QTest::newRow("DeclareDtTitle first") << u"DeclareDtTitle"_s << 0 << QString();
    QTest::newRow("DeclareDtTitle last") << u"DeclareDtTitle"_s << 9 << QString();
    QTest::newRow("InvoiceWrapTitle first") << u"InvoiceWrapTitle"_s << 0 << QString();
    QTest::newRow("InvoiceWrapTitle last") << u"InvoiceWrapTitle"_s << 9 << QString();
    QTest::newRow("PrintDtTitle first") << u"PrintDtTitle"_s << 0 << QString();
    QTest::newRow("PrintDtTitle last") << u"PrintDtTitle"_s << 5 << QString();
    QTest::newRow("InvDetailTitle first") << u"InvDetailTitle"_s << 0 << QString();
    QTest::newRow("InvDetailTitle last") << u"InvDetailTitle"_s << 8 << QString();
}

void TestUiText::titles()
{
    QFETCH(QString, prefix);
    QFETCH(int, index);
    QFETCH(QString, expected);

    // title combines the prefix and index into a key and looks it up in the installed table.
    const QString title = UiText::title(prefix, index);
    // Null and empty are different here: a null expected value means only existence and non-blank
    // content are checked.
    if (expected.isNull()) {
        QVERIFY(UiText::contains(prefix + QString::number(index)));
        QVERIFY(!title.trimmed().isEmpty());
    } else {
        QCOMPARE(title, expected);
    }

    // A title follows an installed table like any other entry.
    UiText::Table table = UiText::defaults();
    table[prefix + QString::number(index)] = u"translated"_s;
    QVERIFY(UiText::install(table));
    QCOMPARE(UiText::title(prefix, index), u"translated"_s);
}

void TestUiText::unknownKey()
{
    const QRegularExpression warning(u"Unknown interface text key"_s);

    // ignoreMessage expects one matching warning, and Qt Test fails if it never arrives. Each
    // unknown lookup below must therefore warn exactly once.
    QTest::ignoreMessage(QtWarningMsg, warning);
    // An unknown key comes back as the key itself.
    QCOMPARE(UiText::textForKey(u"STR_NO_SUCH_TEXT"), u"STR_NO_SUCH_TEXT"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    // ClkRptTitle has indexes 0 to 3, so index 4 builds the unknown key "ClkRptTitle4", and index
    // -1 builds "ClkRptTitle-1" with the sign kept.
    QCOMPARE(UiText::title(u"ClkRptTitle", 4), u"ClkRptTitle4"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    QCOMPARE(UiText::title(u"ClkRptTitle", -1), u"ClkRptTitle-1"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    // Keys are case-sensitive: the lower-case spelling of a real key is unknown.
    QCOMPARE(UiText::defaultText(u"str_system_msg"), u"str_system_msg"_s);
    QVERIFY(!UiText::contains(u"str_system_msg"));
    // contains is expected to answer false without a warning, since no message is ignored here.
    QVERIFY(!UiText::contains(u""));
}

void TestUiText::installReplacesAll()
{
    // Every key must read back as "7:<key>", so install replaces all texts at once.
    QVERIFY(UiText::install(generationTable(7)));
    for (const QString& key : UiText::keys())
        QCOMPARE(UiText::textForKey(key), u"7:"_s + key);
    // The built-in texts stay available while a translation is installed.
    QCOMPARE(UiText::defaultText(u"STR_SYSTEM_MSG"), u"系统提示"_s);
    QCOMPARE(UiText::defaults().value(u"STR_SYSTEM_MSG"_s), u"系统提示"_s);

    // An empty translation is a text like any other.
    UiText::Table table = UiText::defaults();
    // Stores a null text for one key; install accepts it, and text returns an empty string while
    // the other keys keep their defaults.
    table[u"STR_SYSTEM_MSG"_s] = QString();
    QVERIFY(UiText::install(table));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_MSG), QString());
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_ERR), u"系统错误！"_s);
}

void TestUiText::installRefusesBadTable_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");

    // A null value in either column means that column is not used in the row.
    QTest::newRow("missing single") << u"STR_SYSTEM_MSG"_s << QString();
    QTest::newRow("missing title") << u"XZPLUSaleTitle2"_s << QString();
    QTest::newRow("unknown key") << QString() << u"STR_NO_SUCH_TEXT"_s;
    // One past the last PluTitle index, which is 10.
    QTest::newRow("title past its group") << QString() << u"PluTitle11"_s;
    QTest::newRow("key in other case") << QString() << u"str_system_msg"_s;
    // Removing one key and adding another keeps the size at 370, so install must compare key
    // names, not only count them.
    QTest::newRow("renamed key") << u"STR_OK"_s << u"STR_0K"_s;
}

void TestUiText::installRefusesBadTable()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);

    // Installs generation 1 first, so the test can show that a refused table leaves that table in
    // place rather than the defaults.
    QVERIFY(UiText::install(generationTable(1)));

    UiText::Table table = generationTable(2);
    if (!removed.isNull())
        table.remove(removed);
    if (!added.isNull())
        table.insert(added, u"extra"_s);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Interface text table refused"_s));
    QVERIFY(!UiText::install(table));
    // Every key still reads "1:<key>": a refused table changes nothing.
    for (const QString& key : UiText::keys())
        QCOMPARE(UiText::textForKey(key), u"1:"_s + key);
}

void TestUiText::resetToDefaults()
{
    QVERIFY(UiText::install(generationTable(3)));
    UiText::resetToDefaults();
    const UiText::Table defaults = UiText::defaults();
    // After a reset every key reads its default again, including keys that generation 3 had
    // changed.
    for (const QString& key : UiText::keys())
        QCOMPARE(UiText::textForKey(key), defaults.value(key));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Dudov收银秤管理软件"_s);
}

void TestUiText::readerSeesCompleteTables()
{
    // While the main thread installs numbered tables and resets many times, a reader must
    // see, for every key, either its default or that key's text of some installed table,
    // and never an older table after a newer one.
    const QStringList keys = UiText::keys();
    const UiText::Table defaults = UiText::defaults();

    // Counts lookups only as a progress signal for the main thread; relaxed order is enough for
    // that.
    std::atomic<long> reads{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    QString failure;
    // Records only the first failure: exchange returns true for every later caller, so their
    // messages are dropped.
    const auto fail = [&](const QString& what) {
        const std::lock_guard lock(failureMutex);
        if (!failed.exchange(true))
            failure = what;
    };

    // A jthread stops and joins on every way out of this function, failed checks included.
    std::jthread reader([&](const std::stop_token& stop) {
        // Highest generation seen so far across all keys; seeing a lower one later means an older
        // table showed up after a newer one.
        int newest = 0;
        while (!stop.stop_requested()) {
            for (const QString& key : keys) {
                const QString text = UiText::textForKey(key);
                reads.fetch_add(1, std::memory_order_relaxed);
                // Defaults are accepted at any moment, because the main thread resets to them
                // every seventh generation.
                if (text == defaults.value(key))
                    continue;
                // For "12:STR_OK" the colon is at 2, the generation is 12 and the rest is
                // "STR_OK". A text without a colon, or one starting with a colon, leaves ok false
                // and fails.
                const qsizetype colon = text.indexOf(u':');
                bool ok = false;
                const int generation = colon > 0 ? text.left(colon).toInt(&ok) : 0;
                if (!ok || text.sliced(colon + 1) != key || generation < newest) {
                    fail(key + u" read as "_s + text);
                    return;
                }
                // Raised per key, so even within one pass a later key read from an older table
                // than an earlier key counts as a failure.
                newest = generation;
            }
            // The title lookup must never come back empty at any point during the swaps.
            const QString title = UiText::title(u"ClkRptTitle", 3);
            if (title.isEmpty()) {
                fail(u"empty title"_s);
                return;
            }
        }
    });

    constexpr int Generations = 1000;
    for (int generation = 1; generation <= Generations; ++generation) {
        QVERIFY(UiText::install(generationTable(generation)));
        // Every seventh generation, e.g. 7 and 14, is replaced by the defaults right after being
        // installed.
        if (generation % 7 == 0)
            UiText::resetToDefaults();
        // At generations 250, 500, 750 and 1000, an incomplete table numbered 1001 is refused. If
        // any of its texts leaked out, the reader would see 1001 and then fail on the next, lower
        // generation.
        if (generation % 250 == 0) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Interface text table refused"_s));
            UiText::Table incomplete = generationTable(Generations + 1);
            incomplete.remove(u"STR_SYSTEM_MSG"_s);
            QVERIFY(!UiText::install(incomplete));
        }
    }
    // Let the reader go through the final table at least twice before it stops.
    const long before = reads.load();
    while (reads.load() < before + 2 * keys.size() && !failed.load())
        std::this_thread::yield();
    reader.request_stop();
    reader.join();

    // failure is read only after join, so the reader's write to it is visible here.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Proves the reader ran at all; otherwise the checks above would pass trivially.
    QVERIFY(reads.load() > 0);
}

void TestUiText::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no placeholder") << u"数据成功下载!"_s << QVariantList{} << u"数据成功下载!"_s;
    // Each row gives a printf-style pattern, its arguments, and the exact expected output of
    // formatPattern.
    QTest::newRow("%d") << u"波特率设置为%d"_s << QVariantList{115200} << u"波特率设置为115200"_s;
    QTest::newRow("negative %d") << u"%d"_s << QVariantList{-42} << u"-42"_s;
    QTest::newRow("%s and %d") << u"%s:%d通讯成功！"_s << QVariantList{u"192.168.1.20"_s, 6000}
                               << u"192.168.1.20:6000通讯成功！"_s;
    QTest::newRow("%0.2f") << u"%0.2f"_s << QVariantList{12.5} << u"12.50"_s;
    // 2.675 is stored as a double slightly below 2.675, so two decimals give 2.67.
    QTest::newRow("%0.2f rounds") << u"%0.2f"_s << QVariantList{2.675} << u"2.67"_s;
    QTest::newRow("%0.2f of an integer") << u"%0.2f"_s << QVariantList{3} << u"3.00"_s;
    QTest::newRow("%f default precision") << u"%f"_s << QVariantList{1.5} << u"1.500000"_s;
    // "-3.14" is five characters, so a width of 8 right-aligns it with three leading spaces.
    QTest::newRow("%8.2f") << u"[%8.2f]"_s << QVariantList{-3.14159} << u"[   -3.14]"_s;
    QTest::newRow("%5d") << u"[%5d]"_s << QVariantList{42} << u"[   42]"_s;
    QTest::newRow("%-5d") << u"[%-5d]"_s << QVariantList{42} << u"[42   ]"_s;
    // Zero padding goes after the sign, filling the width of 5.
    QTest::newRow("%05d negative") << u"[%05d]"_s << QVariantList{-42} << u"[-0042]"_s;
    QTest::newRow("%.3s") << u"%.3s"_s << QVariantList{u"abcdef"_s} << u"abc"_s;
    QTest::newRow("%ld") << u"%ld"_s << QVariantList{7} << u"7"_s;
    QTest::newRow("%%") << u"100%%"_s << QVariantList{} << u"100%"_s;
    QTest::newRow("%% before placeholder") << u"%%%d"_s << QVariantList{5} << u"%5"_s;
    // A lone percent sign at the end stays literal, and the argument goes unused.
    QTest::newRow("trailing percent") << u"100%"_s << QVariantList{1} << u"100%"_s;
    // An unknown conversion stays as written without using an argument, so the following %d still
    // takes the 1.
    QTest::newRow("unknown placeholder") << u"%y%d"_s << QVariantList{1} << u"%y1"_s;
    QTest::newRow("unfinished placeholder") << u"%0."_s << QVariantList{1} << u"%0."_s;
    QTest::newRow("missing argument")
        << u"%s:%d通讯成功！"_s << QVariantList{u"COM1"_s} << u"COM1:通讯成功！"_s;
    // A placeholder with no argument left renders as nothing.
    QTest::newRow("no arguments") << u"在端口%d上发现设备"_s << QVariantList{} << u"在端口上发现设备"_s;
    QTest::newRow("surplus arguments") << u"%d"_s << QVariantList{1, 2, u"x"_s} << u"1"_s;
    QTest::newRow("%s of a number") << u"%s"_s << QVariantList{42} << u"42"_s;
    QTest::newRow("%s of a fraction") << u"%s"_s << QVariantList{0.1} << u"0.1"_s;
    QTest::newRow("%d of a text") << u"%d:%s"_s << QVariantList{u"COM2"_s, 9600} << u"COM2:9600"_s;
    // A fraction given to %d is rounded, so 2.6 becomes 3.
    QTest::newRow("%d of a fraction") << u"%d"_s << QVariantList{2.6} << u"3"_s;
    QTest::newRow("%f of a text") << u"%0.2f"_s << QVariantList{u"n/a"_s} << u"n/a"_s;
    // The width is capped: the result is 1023 spaces followed by "1", 1024 characters in all.
    QTest::newRow("huge width") << u"%999999999d"_s << QVariantList{1} << QString(1023, u' ') + u'1';
    // The precision is capped at 99 digits after the point.
    QTest::newRow("huge precision") << u"%.999999f"_s << QVariantList{1} << u"1."_s + QString(99, u'0');
    // A non-ASCII digit is not read as a width, so the whole pattern is kept literally.
    QTest::newRow("non-ASCII digits") << u"%٣d"_s << QVariantList{1} << u"%٣d"_s;
}

void TestUiText::format()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);

    std::vector<lang::FormatArg> formatArgs;
    for (const QVariant& arg : args) {
        // Int and Double values become numeric FormatArgs; every other variant, strings included,
        // is passed as text.
        switch (arg.typeId()) {
        case QMetaType::Int:
            formatArgs.emplace_back(arg.toInt());
            break;
        case QMetaType::Double:
            formatArgs.emplace_back(arg.toDouble());
            break;
        default:
            formatArgs.emplace_back(arg.toString());
            break;
        }
    }
    QCOMPARE(UiText::formatPattern(pattern, formatArgs), expected);
}

void TestUiText::formatTranslated_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default") << QString() << u"在端口3上发现设备"_s;
    QTest::newRow("keeps the number") << u"Device found on port %d"_s << u"Device found on port 3"_s;
    QTest::newRow("drops the number") << u"Device found"_s << u"Device found"_s;
    // The translation decides the placeholders. %s has no argument, so it renders empty and leaves
    // two spaces after the colon.
    QTest::newRow("adds a placeholder") << u"Port %d: %s found"_s << u"Port 3:  found"_s;
}

void TestUiText::formatTranslated()
{
    QFETCH(QString, translation);
    QFETCH(QString, expected);

    // A null translation leaves the defaults installed, so the first row checks the built-in
    // pattern.
    if (!translation.isNull()) {
        UiText::Table table = UiText::defaults();
        table[u"STR_FINDDEVICE"_s] = translation;
        QVERIFY(UiText::install(table));
    }
    QCOMPARE(UiText::format(lang::key::STR_FINDDEVICE, 3), expected);
}

void TestUiText::formatLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // With a German locale the currency pattern uses a decimal comma and, in this result, no group
    // separator.
    QCOMPARE(UiText::formatPattern(UiText::text(lang::key::STR_CURRENCY), {1234.5}, german), u"1234,50"_s);
    QCOMPARE(UiText::formatPattern(UiText::text(lang::key::STR_CURRENCY), {1234.5}), u"1234.50"_s);
    QCOMPARE(UiText::format(lang::key::STR_CURRENCY, 1234.5), u"1234.50"_s);
    // format also accepts a UTF-16 literal and an unsigned number, and fills %s and %d in order.
    QCOMPARE(UiText::format(lang::key::STR_COMMU_OK, u"10.0.0.7", 5000u), u"10.0.0.7:5000通讯成功！"_s);
    // A qint64 argument fills %d.
    QCOMPARE(UiText::format(lang::key::STR_USED_TIME, qint64(12)), u"Used Time:12 s"_s);
}

QTEST_GUILESS_MAIN(TestUiText)
#include "tst_uitext.moc"
