// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/edit/PluEditRules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::edit::EditorState;
using plu::edit::EditState;
using plu::edit::KeyVerdict;
using plu::edit::StoreResult;

Q_DECLARE_METATYPE(plu::FieldCode)

namespace {

/// What typing a string into a cell gave.
struct Typed
{
    QString text;      ///< the editor's text at the end
    QString lastLimit; ///< the limit of the last too-large message, empty when none
    int messages = 0;
};

/// Types keys into grid row row the way the grid does: the cell was just selected, the first
/// key arrives with the editor closed, the later ones in the open editor with the caret at
/// the end; each accepted key changes the text and is stored, and the editor closes at the end.
Typed typeKeys(plu::PluTable& table, int row, FieldCode code, QStringView keys, plu::CellFormat format,
               EditState& state)
{
    Typed typed;
    // Selecting the cell clears lastEditText, as refusalOutsideEditorClearsDot checks, so the
    // first key is judged against an empty cell. Column 1 is passed as the column.
    state.selectCell(1, row);
    // The first key arrives with the editor closed. Only after a key is accepted does the loop
    // treat the editor as open.
    bool open = false;
    for (QChar key : keys) {
        // The third value is the selection length. Keeping it at 0 means nothing is selected, so
        // every length and range limit applies in full. selectionLetsKeysThrough covers non-zero
        // selections.
        const EditorState editor{open, typed.text, 0};
        const KeyVerdict verdict = plu::edit::checkKey(code, table[row], key, state, editor);
        // A TooLarge verdict is also not accepted, so the key is dropped below. Only its limit and
        // the message count survive.
        if (verdict.kind == KeyVerdict::TooLarge) {
            typed.lastLimit = verdict.limit;
            ++typed.messages;
        }
        // Refused keys leave the text unchanged and are not stored.
        if (!verdict.accepted())
            continue;
        typed.text += key;
        open = true;
        // Every accepted key is stored with the last argument false, which means the editor is
        // still open, in a grid of 100 rows. nameStoredWhenEditorCloses shows that a name is only
        // written to the row when this flag is true, while lastEditText follows every call.
        plu::edit::storeEditedCell(table, 100, row, code, typed.text, state, format, false);
    }
    // The closing store runs only when at least one key was accepted. If every key is refused, the
    // cell is never written.
    if (open)
        plu::edit::storeEditedCell(table, 100, row, code, typed.text, state, format, true);
    return typed;
}

} // namespace

class TestPluEditRules : public QObject
{
    Q_OBJECT

private slots:
    // Message texts are compared against the default strings. Resetting once before any test keeps
    // those comparisons independent of earlier language state.
    void initTestCase() { lang::UiText::resetToDefaults(); }
    void inputChar_data();
    void inputChar();
    void typing_data();
    void typing();
    void selectionLetsKeysThrough_data();
    void selectionLetsKeysThrough();
    void refusalOutsideEditorClearsDot();
    void tooLargeMessageText();
    void blankRowZeros_data();
    void blankRowZeros();
    void restoringCellsStoresNothing();
    void badFormatKeepsValue();
    void duplicateNames();
    void nameStoredWhenEditorCloses();
    void nameList_data();
    void nameList();
    void enterKey_data();
    void enterKey();
};

// Each row lists the keys offered to checkInputChar and the subsequence it should let through, in
// order.
void TestPluEditRules::inputChar_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("accepted");

    // For the barcode, letters and digits pass, while punctuation, the CJK character and the space
    // are dropped.
    QTest::newRow("barcode") << FieldCode::Barcode << u"aZ09.-'中 "_s << u"aZ09"_s;
    // The name accepts every key offered here, including punctuation, CJK and space.
    QTest::newRow("name") << FieldCode::Name << u"aZ09.-'中 "_s << u"aZ09.-'中 "_s;
    // The batch number keeps only digits.
    QTest::newRow("batch") << FieldCode::BatchNo << u"aZ09.-'"_s << u"09"_s;
    // Price-like columns keep digits and the point. The stock row adds the minus sign.
    QTest::newRow("price") << FieldCode::UnitPrice << u"a09.-'"_s << u"09."_s;
    QTest::newRow("purchase price") << FieldCode::IncomingPrice << u"a09.-'"_s << u"09."_s;
    QTest::newRow("stock") << FieldCode::PStock << u"a09.-'+"_s << u"09.-"_s;
    QTest::newRow("warning stock") << FieldCode::WarnStock << u"a09.-'"_s << u"09."_s;
    // The department accepts "." here, but the typing rows show that checkKey still refuses it for
    // this column.
    QTest::newRow("department") << FieldCode::DeptNo << u"a09.-'"_s << u"09."_s;
    QTest::newRow("tax item") << FieldCode::FisItem << u"a09.-'"_s << u"09."_s;
    QTest::newRow("flags") << FieldCode::Flags << u"a09.-'"_s << u"09."_s;
    QTest::newRow("discount") << FieldCode::Discount << u"a09.-'"_s << u"09."_s;
    QTest::newRow("extra number") << FieldCode::ExtraNumber << u"a09.-'"_s << u"09."_s;
    QTest::newRow("extra code") << FieldCode::ExtraCode << u"aZ9.-'中"_s << u"aZ9.-'中"_s;
    // The picture column and FieldCode::None pass every key offered, including letters and the
    // quote.
    QTest::newRow("picture") << FieldCode::ImagePath << u"a9'"_s << u"a9'"_s;
    QTest::newRow("no column") << FieldCode::None << u"a9'"_s << u"a9'"_s;
    // Only the ASCII digit passes. The fullwidth digit is refused even though it is a digit.
    QTest::newRow("fullwidth digit") << FieldCode::BatchNo << u"１2"_s << u"2"_s;
    // Backspace and carriage return pass even for a digits-only column, so editing and confirming
    // keys are never filtered out.
    QTest::newRow("backspace and enter") << FieldCode::BatchNo << u"\b\r"_s << u"\b\r"_s;
}

void TestPluEditRules::inputChar()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, keys);
    QFETCH(QString, accepted);
    QString got;
    for (QChar key : keys) {
        const QChar result = plu::edit::checkInputChar(code, key);
        // checkInputChar either refuses with a null QChar or returns the key unchanged. It never
        // maps one key to another.
        QVERIFY(result.isNull() || result == key);
        if (!result.isNull())
            got += result;
    }
    QCOMPARE(got, accepted);
}

// decimal goes into the row's DECIMAL, dotHave builds the CellFormat, text is the editor text
// after typing, limit is the last too-large limit (empty when none), and cell is the displayed
// value after the closing store.
void TestPluEditRules::typing_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<bool>("dotHave");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("cell");

    const auto B = FieldCode::Barcode;
    const auto N = FieldCode::Name;
    const auto A = FieldCode::BatchNo;
    const auto P = FieldCode::UnitPrice;
    const auto S = FieldCode::PStock;
    // The barcode holds 16 characters. The 17th is refused silently, with no too-large message.
    QTest::newRow("17th barcode character") << B << 0 << true << u"ABCDEFGHIJ1234567"_s
                                            << u"ABCDEFGHIJ123456"_s << QString() << u"ABCDEFGHIJ123456"_s;
    QTest::newRow("barcode filter") << B << 0 << true << u"12-ab'C."_s << u"12abC"_s << QString()
                                    << u"12abC"_s;
    // The name is limited to 20 characters. The Chinese row shows that the count is in characters,
    // not bytes.
    QTest::newRow("21st name character")
        << N << 0 << true << u"abcdefghijklmnopqrstu"_s << u"abcdefghijklmnopqrst"_s << QString()
        << u"abcdefghijklmnopqrst"_s;
    QTest::newRow("21st Chinese name character")
        << N << 0 << true << u"一二三四五六七八九十一二三四五六七八九十多"_s
        << u"一二三四五六七八九十一二三四五六七八九十"_s << QString()
        << u"一二三四五六七八九十一二三四五六七八九十"_s;
    // After "100000", one more zero would make 1000000, which is above 999999. That gives TooLarge
    // with the limit "999999!", and the key is dropped.
    QTest::newRow("article number 1000000")
        << A << 0 << true << u"1000000"_s << u"100000"_s << u"999999!"_s << u"100000"_s;
    QTest::newRow("article number 999999")
        << A << 0 << true << u"999999"_s << u"999999"_s << QString() << u"999999"_s;
    QTest::newRow("article number letters")
        << A << 0 << true << u"12a3"_s << u"123"_s << QString() << u"123"_s;
    // Prices take two decimals. A third decimal digit is refused without a message.
    QTest::newRow("third decimal") << P << 0 << true << u"12.345"_s << u"12.34"_s << QString() << u"12.34"_s;
    // A seventh integer digit is a TooLarge refusal. Because dotHave is true, the stored 123456 is
    // shown as "123456.00".
    QTest::newRow("seventh integer digit")
        << P << 0 << true << u"1234567"_s << u"123456"_s << u"999999!"_s << u"123456.00"_s;
    QTest::newRow("six digits and decimals")
        << P << 0 << true << u"123456.78"_s << u"123456.78"_s << QString() << u"123456.78"_s;
    QTest::newRow("price 12.5") << P << 0 << true << u"12.5"_s << u"12.5"_s << QString() << u"12.50"_s;
    // With dotHave false, prices are shown in whole units. In the next row, 12.6 is stored and
    // shown rounded to 13.
    QTest::newRow("whole-unit price") << P << 0 << false << u"12"_s << u"12"_s << QString() << u"12"_s;
    QTest::newRow("whole-unit price rounds")
        << P << 0 << false << u"12.6"_s << u"12.6"_s << QString() << u"13"_s;
    // DECIMAL 3 lets the editor take three decimals (1.234), but with dotHave the cell is still
    // shown with two: 1.23.
    QTest::newRow("three decimals stored as hundredths")
        << P << 3 << true << u"1.2345"_s << u"1.234"_s << QString() << u"1.23"_s;
    QTest::newRow("second point refused")
        << P << 0 << true << u"1.2.5"_s << u"1.25"_s << QString() << u"1.25"_s;
    QTest::newRow("purchase price") << FieldCode::IncomingPrice << 0 << true << u"0.5"_s << u"0.5"_s
                                    << QString() << u"0.50"_s;
    QTest::newRow("stock") << S << 0 << true << u"12.5"_s << u"12.5"_s << QString() << u"12.5"_s;
    // Stock takes up to three decimals, so the fourth digit of 1.2345 is refused.
    QTest::newRow("stock fourth decimal")
        << S << 0 << true << u"1.2345"_s << u"1.234"_s << QString() << u"1.234"_s;
    // A minus sign is accepted only as the first key. In "3-4" it is dropped, leaving 34.
    QTest::newRow("negative stock") << S << 0 << true << u"-3"_s << u"-3"_s << QString() << u"-3"_s;
    QTest::newRow("minus inside stock") << S << 0 << true << u"3-4"_s << u"34"_s << QString() << u"34"_s;
    // The sixth integer digit of stock is refused with TooLarge, and the message limit is
    // 167772.15.
    QTest::newRow("stock 100000") << S << 0 << true << u"100000"_s << u"10000"_s << u"167772.15!"_s
                                  << u"10000"_s;
    QTest::newRow("warning stock") << FieldCode::WarnStock << 0 << true << u"7"_s << u"7"_s << QString()
                                   << u"7"_s;
    QTest::newRow("department") << FieldCode::DeptNo << 0 << true << u"12"_s << u"12"_s << QString()
                                << u"12"_s;
    // The department holds two digits. A third is refused without a message.
    QTest::newRow("third department digit")
        << FieldCode::DeptNo << 0 << true << u"123"_s << u"12"_s << QString() << u"12"_s;
    QTest::newRow("department point refused")
        << FieldCode::DeptNo << 0 << true << u"1.5"_s << u"15"_s << QString() << u"15"_s;
    // Typing 2 after 1 would make 12, above the tax item limit of 10, so only "1" remains.
    QTest::newRow("tax item one digit")
        << FieldCode::FisItem << 0 << true << u"12"_s << u"1"_s << u"10!"_s << u"1"_s;
    // Discount: 100 exceeds 99.99, so the third key is refused and 10 is shown with two decimals
    // as 10.00.
    QTest::newRow("discount 100") << FieldCode::Discount << 0 << true << u"100"_s << u"10"_s << u"99.99!"_s
                                  << u"10.00"_s;
    QTest::newRow("discount 8") << FieldCode::Discount << 0 << true << u"8"_s << u"8"_s << QString()
                                << u"8.00"_s;
    QTest::newRow("discount 99.99") << FieldCode::Discount << 0 << true << u"99.99"_s << u"99.99"_s
                                    << QString() << u"99.99"_s;
    // 6553 followed by 5 would make 65535, above the limit 65534, so the fifth digit is refused.
    QTest::newRow("extra number 65535")
        << FieldCode::ExtraNumber << 0 << true << u"65535"_s << u"6553"_s << u"65534!"_s << u"6553"_s;
    QTest::newRow("extra code four characters")
        << FieldCode::ExtraCode << 0 << true << u"ABCDE"_s << u"ABCD"_s << QString() << u"ABCD"_s;
}

void TestPluEditRules::typing()
{
    QFETCH(FieldCode, code);
    QFETCH(int, decimal);
    QFETCH(bool, dotHave);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, limit);
    QFETCH(QString, cell);

    plu::PluTable table;
    // The row gets a name and, below, the decimal count before typing starts. Row 4 stands for any
    // grid row.
    table[4].setName(u"Apple");
    table[4].DECIMAL = quint8(decimal);
    EditState state;
    const plu::CellFormat format{dotHave};
    const Typed typed = typeKeys(table, 4, code, keys, format, state);
    QCOMPARE(typed.text, text);
    QCOMPARE(typed.lastLimit, limit);
    // The displayed value is compared trimmed, so only its visible characters matter.
    QCOMPARE(plu::getCellValue(table[4], code, format).trimmed(), cell);
    // After the closing store, lastEditText matches the editor text exactly.
    QCOMPARE(state.lastEditText, text);
}

// selection is the number of selected characters in the open editor. verdict is the expected
// KeyVerdict kind as an int.
void TestPluEditRules::selectionLetsKeysThrough_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("verdict");

    const int accept = KeyVerdict::Accept;
    const int refuse = KeyVerdict::Refuse;
    const int large = KeyVerdict::TooLarge;
    // A full barcode with nothing selected refuses the key. Any selection, partial or whole, lets
    // it through in the next rows.
    QTest::newRow("full barcode, nothing selected")
        << FieldCode::Barcode << u"1234567890123456"_s << 0 << u"7"_s << refuse;
    QTest::newRow("full barcode, part selected")
        << FieldCode::Barcode << u"1234567890123456"_s << 3 << u"7"_s << accept;
    QTest::newRow("full barcode, all selected")
        << FieldCode::Barcode << u"1234567890123456"_s << 16 << u"7"_s << accept;
    QTest::newRow("full name, all selected")
        << FieldCode::Name << u"abcdefghijklmnopqrst"_s << 20 << u"x"_s << accept;
    // A selection does not lift the range check unless it covers the whole value: with 2 of 6
    // digits selected, the 9 is still TooLarge.
    QTest::newRow("article too large, part selected")
        << FieldCode::BatchNo << u"999999"_s << 2 << u"9"_s << large;
    QTest::newRow("article too large, all selected")
        << FieldCode::BatchNo << u"999999"_s << 6 << u"9"_s << accept;
    // Two decimals are already typed, yet one selected character lets a fifth digit in.
    QTest::newRow("decimals, part selected") << FieldCode::UnitPrice << u"12.34"_s << 1 << u"5"_s << accept;
    // With 1 of "99" selected, typing 9 is still judged above the discount limit.
    QTest::newRow("discount too large, part selected")
        << FieldCode::Discount << u"99"_s << 1 << u"9"_s << large;
}

void TestPluEditRules::selectionLetsKeysThrough()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, text);
    QFETCH(int, selection);
    QFETCH(QString, key);
    QFETCH(int, verdict);

    plu::PluRecord record;
    EditState state;
    // The state's last text matches the editor text, as it would after the editor's own stores.
    state.lastEditText = text;
    const EditorState editor{true, text, selection};
    QCOMPARE(int(plu::edit::checkKey(code, record, key.front(), state, editor).kind), verdict);
}

void TestPluEditRules::refusalOutsideEditorClearsDot()
{
    plu::PluRecord record;
    EditState state;
    state.lastEditText = u"12.34"_s;
    state.dotTyped = true;
    // A default EditorState is a closed editor. With 12.34 already in lastEditText, the new digit
    // is refused and the recorded point is cleared.
    const KeyVerdict verdict = plu::edit::checkKey(FieldCode::UnitPrice, record, u'5', state, EditorState{});
    QCOMPARE(verdict.kind, KeyVerdict::Refuse);
    QVERIFY(!state.dotTyped);

    // selectCell records the new column and row and empties lastEditText.
    state.selectCell(2, 3);
    QVERIFY(state.lastEditText.isEmpty());
    QCOMPARE(state.col, 2);
    QCOMPARE(state.row, 3);
}

void TestPluEditRules::tooLargeMessageText()
{
    plu::PluRecord record;
    EditState state;
    state.lastEditText = u"100000"_s;
    // Another zero after 100000 would pass 999999, so the verdict is TooLarge.
    const KeyVerdict verdict =
        plu::edit::checkKey(FieldCode::BatchNo, record, u'0', state, EditorState{true, u"100000"_s, 0});
    QCOMPARE(verdict.kind, KeyVerdict::TooLarge);
    // The message embeds the limit text, including its "!", inside the default-language sentence.
    // The caption is the same for every verdict.
    QCOMPARE(verdict.message(), u"输入的数据不能大于999999!"_s);
    QCOMPARE(KeyVerdict::caption(), u"系统错误！"_s);
}

// Each row stores one value into a row that has only DEPTNO, FISITEM and ExtraNumber set. result
// is the StoreResult kind; cell is the shown value when it is stored.
void TestPluEditRules::blankRowZeros_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("cell");

    // A zero department, tax item or extra number is skipped rather than written.
    QTest::newRow("department 0") << FieldCode::DeptNo << u"0"_s << int(StoreResult::Skipped) << QString();
    QTest::newRow("department 3") << FieldCode::DeptNo << u"3"_s << int(StoreResult::Stored) << u"3"_s;
    QTest::newRow("tax item 0") << FieldCode::FisItem << u"0"_s << int(StoreResult::Skipped) << QString();
    QTest::newRow("extra number 0") << FieldCode::ExtraNumber << u"0"_s << int(StoreResult::Skipped)
                                    << QString();
    // A zero price is stored, but the cell then shows nothing. The next row shows that 0.00
    // behaves the same.
    QTest::newRow("price 0") << FieldCode::UnitPrice << u"0"_s << int(StoreResult::Stored) << QString();
    QTest::newRow("price 0.00") << FieldCode::UnitPrice << u"0.00"_s << int(StoreResult::Stored) << QString();
}

void TestPluEditRules::blankRowZeros()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, value);
    QFETCH(int, result);
    QFETCH(QString, cell);

    plu::PluTable table;
    // Setting these fields to 9 makes a skipped store visible: the 9 must survive.
    table[2].DEPTNO = 9;
    table[2].FISITEM = 9;
    table[2].ExtraNumber = 9;
    EditState state;
    // The arguments are a grid of 10 rows, row 2, the default format, and editor closing.
    const StoreResult stored = plu::edit::storeEditedCell(table, 10, 2, code, value, state, {}, true);
    QCOMPARE(int(stored.kind), result);
    if (stored.kind == StoreResult::Skipped) {
        // A zero typed into a blank row is not written: the old value stays.
        QCOMPARE(plu::getCellValue(table[2], code).trimmed(), u"9"_s);
        // A skipped store also leaves lastEditText untouched.
        QVERIFY(state.lastEditText.isEmpty());
    } else {
        QCOMPARE(plu::getCellValue(table[2], code).trimmed(), cell);
    }
}

void TestPluEditRules::restoringCellsStoresNothing()
{
    plu::PluTable table;
    EditState state;
    // restoringCells suppresses exactly one store. The first call below is skipped and clears the
    // flag, so the repeat call writes.
    state.restoringCells = true;
    const StoreResult result =
        plu::edit::storeEditedCell(table, 10, 1, FieldCode::Barcode, u"123"_s, state, {}, false);
    QCOMPARE(result.kind, StoreResult::Skipped);
    QVERIFY(table[1].barcode().isEmpty());
    QVERIFY(!state.restoringCells);
    // The barcode is written with the editor still open, unlike the name in
    // nameStoredWhenEditorCloses.
    plu::edit::storeEditedCell(table, 10, 1, FieldCode::Barcode, u"123"_s, state, {}, false);
    QCOMPARE(table[1].barcode(), u"123"_s);
}

void TestPluEditRules::badFormatKeepsValue()
{
    plu::PluTable table;
    // A prior value of 5 shows that a bad-format store leaves the field as it was.
    table[1].BATCHNO = 5;
    EditState state;
    // Pasted past the editor's limits: refused, not cut.
    StoreResult result =
        plu::edit::storeEditedCell(table, 10, 1, FieldCode::BatchNo, u"1000000"_s, state, {}, true);
    QCOMPARE(result.kind, StoreResult::BadFormat);
    QCOMPARE(table[1].BATCHNO, 5u);
    QCOMPARE(StoreResult::badFormatMessage(), u"您输入的数据格式不对，请输入正确的数据！"_s);
    // 70000 is outside the extra number's range, so it is refused as a bad format and the field
    // keeps its default 0.
    result = plu::edit::storeEditedCell(table, 10, 1, FieldCode::ExtraNumber, u"70000"_s, state, {}, true);
    QCOMPARE(result.kind, StoreResult::BadFormat);
    QCOMPARE(table[1].ExtraNumber, 0);
    // Not a number at all: 0, as the grid has always stored it.
    result = plu::edit::storeEditedCell(table, 10, 1, FieldCode::BatchNo, u"x"_s, state, {}, true);
    QCOMPARE(result.kind, StoreResult::Stored);
    QCOMPARE(table[1].BATCHNO, 0u);
}

void TestPluEditRules::duplicateNames()
{
    plu::PluTable table;
    table[3].setName(u"Apple");
    table[3].BATCHNO = 33;
    table[5].setName(u"apple");
    table[5].BATCHNO = 55;
    table[7].setName(u"Apple");
    table[7].BATCHNO = 77;

    // checkPluName returns the BATCHNO of another row with exactly this name, or -1. Rows 3 and 7
    // both match, and from row 9 the answer is row 7's 77.
    QCOMPARE(plu::edit::checkPluName(table, 100, 9, u"Apple"), 77);
    // The row being edited is never its own duplicate, so from row 7 the match is row 3.
    QCOMPARE(plu::edit::checkPluName(table, 100, 7, u"Apple"), 33);
    // Matching is case-sensitive: "apple" finds only row 5, and "APPLE" finds nothing.
    QCOMPARE(plu::edit::checkPluName(table, 100, 9, u"apple"), 55);
    QCOMPARE(plu::edit::checkPluName(table, 100, 9, u"APPLE"), -1);
    // An empty name never counts as a duplicate.
    QCOMPARE(plu::edit::checkPluName(table, 100, 9, u""), -1);
    // Rows past the grid are not looked at.
    QCOMPARE(plu::edit::checkPluName(table, 6, 9, u"Apple"), 33);

    // The store step refuses the duplicate and keeps the old name; another letter case is fine.
    table[9].setName(u"Pear");
    EditState state;
    StoreResult result =
        plu::edit::storeEditedCell(table, 100, 9, FieldCode::Name, u"Apple"_s, state, {}, true);
    // The duplicate's BATCHNO is carried in the result and written into the message.
    QCOMPARE(result.kind, StoreResult::DuplicateName);
    QCOMPARE(result.otherBatchNo, 77);
    QCOMPARE(result.duplicateMessage(), u"The plu name is repeat in No. 77!"_s);
    QCOMPARE(table[9].name(), u"Pear"_s);
    result = plu::edit::storeEditedCell(table, 100, 9, FieldCode::Name, u"APPLE"_s, state, {}, true);
    QCOMPARE(result.kind, StoreResult::Stored);
    QCOMPARE(table[9].name(), u"APPLE"_s);
}

void TestPluEditRules::nameStoredWhenEditorCloses()
{
    plu::PluTable table;
    table[1].setName(u"Old");
    EditState state;
    // With the editor open, the name is only remembered in lastEditText. The row keeps "Old" until
    // the closing call.
    plu::edit::storeEditedCell(table, 10, 1, FieldCode::Name, u"Ne"_s, state, {}, false);
    QCOMPARE(table[1].name(), u"Old"_s);
    QCOMPARE(state.lastEditText, u"Ne"_s);
    plu::edit::storeEditedCell(table, 10, 1, FieldCode::Name, u"New"_s, state, {}, true);
    QCOMPARE(table[1].name(), u"New"_s);
}

void TestPluEditRules::nameList_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QStringList>("names");

    // Six names start with "ap" in any case. The first five in row order are Apple, apple pie,
    // APRICOT, apricot jam and Ape. Sorted by character code, uppercase first, they come out as
    // listed, and Apex is left out.
    QTest::newRow("at most five, sorted")
        << u"ap"_s << 20 << QStringList{u"APRICOT"_s, u"Ape"_s, u"Apple"_s, u"apple pie"_s, u"apricot jam"_s};
    // From row 1, "Apple" itself is excluded, leaving only "apple pie".
    QTest::newRow("own row left out") << u"apple"_s << 1 << QStringList{u"apple pie"_s};
    QTest::newRow("any case") << u"APPLE"_s << 20 << QStringList{u"Apple"_s, u"apple pie"_s};
    QTest::newRow("no match") << u"x"_s << 20 << QStringList{};
    // An empty prefix matches every non-empty name. The blank row 3 is skipped, and the first five
    // in row order are sorted as shown.
    QTest::newRow("empty prefix") << QString() << 20
                                  << QStringList{u"APRICOT"_s, u"Apple"_s, u"Banana"_s, u"apple pie"_s,
                                                 u"apricot jam"_s};
}

void TestPluEditRules::nameList()
{
    QFETCH(QString, prefix);
    QFETCH(int, currentRow);
    QFETCH(QStringList, names);

    plu::PluTable table;
    const QStringList rows{u"Apple"_s,   u"Banana"_s,      QString(), u"apple pie"_s,
                           u"APRICOT"_s, u"apricot jam"_s, u"Ape"_s,  u"Apex"_s};
    // The names fill rows 1 to 8, with row 3 given an empty name.
    for (int i = 0; i < rows.size(); ++i)
        table[i + 1].setName(rows[i]);
    QCOMPARE(plu::edit::setPluNameList(table, 100, currentRow, prefix), names);
}

// moveTo 0 means the caret does not move to another row. grow asks the grid to add a row, and
// overflow asks for the count message.
void TestPluEditRules::enterKey_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("pluNum");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<int>("moveTo");
    QTest::addColumn<bool>("grow");
    QTest::addColumn<bool>("overflow");

    // Column 4 is the last column (the fifth argument below), so Enter moves to the next row, 3.
    QTest::newRow("last column moves down") << 5 << 10 << 2 << 4 << FieldCode::Name << 3 << false << false;
    // On the last of 5 rows, Enter moves to row 5 and asks the grid to grow.
    QTest::newRow("last row grows") << 5 << 10 << 4 << 4 << FieldCode::Name << 5 << true << false;
    QTest::newRow("not the last column") << 5 << 10 << 2 << 3 << FieldCode::Name << 0 << false << false;
    // With 11 rows and a limit of 10 products, Enter in the last row's flags column asks for the
    // overflow message instead of growing. Any other column in the next row does nothing.
    QTest::newRow("full grid, flags of last row")
        << 11 << 10 << 10 << 3 << FieldCode::Flags << 0 << false << true;
    QTest::newRow("full grid, other column") << 11 << 10 << 10 << 3 << FieldCode::Name << 0 << false << false;
}

void TestPluEditRules::enterKey()
{
    QFETCH(int, rowCount);
    QFETCH(int, pluNum);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(FieldCode, code);
    QFETCH(int, moveTo);
    QFETCH(bool, grow);
    QFETCH(bool, overflow);
    const plu::edit::EnterAction action = plu::edit::enterKey(rowCount, pluNum, row, col, 4, code);
    QCOMPARE(action.moveToRow, moveTo);
    QCOMPARE(action.growRows, grow);
    QCOMPARE(action.overflowMessage, overflow);
    // The overflow message embeds the product limit it is given.
    QCOMPARE(plu::edit::pluCountOverflowMessage(10), u"单品数量已到10,不能再增加！"_s);
}

// The tests drive only logic and message texts, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPluEditRules)
#include "tst_plueditrules.moc"
