// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableIni.h"

#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace tables {

namespace {

QString divisionSection(int record)
{
    // The section number is one above the record number: record 0 is [DeptType1] and record 6 is
    // [DeptType7].
    return u"DeptType%1"_s.arg(record + 1);
}

QString promoterSection(int record)
{
    return u"Busin%1"_s.arg(record + 1);
}

quint8 byteValue(const app::IniFile& ini, QStringView section, QStringView key)
{
    const int value = ini.intValue(section, key, 0);
    // A missing key reads as 0 through the default. A value outside 0 to 255, such as 300 or -1,
    // also becomes 0 rather than being cut to its low byte.
    return value >= 0 && value <= 0xFF ? quint8(value) : quint8(0);
}

/// A text as an ini value that reads back as it is: a line break would end the value (and
/// start a line of its own), so it becomes a blank; blanks at either end, or enclosing
/// quotes, are kept by one pair of enclosing quotes, which reading takes off again.
QString iniText(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    // Counts as quoted only when it has at least two characters and starts and ends with the same
    // quote. For example, 'ab' is wrapped again as "'ab'", so reading strips only the outer pair.
    const bool quoted =
        text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
    // A leading or trailing blank, as in " ab", also forces the quotes, because an unquoted value
    // would lose it on reading.
    if (quoted || text != text.trimmed())
        return u'"' + text + u'"';
    return text;
}

/// Calls visit(section, record) for records FirstRecord to LastRecord of table, each with the
/// name of its ini section.
template <typename Table, typename Visit>
void forEachSection(Table& table, QString (*sectionOf)(int), Visit visit)
{
    // Visits every record from FirstRecord on, including record 0, which the grid does not show,
    // so it survives a read followed by a write.
    for (int record = Table::FirstRecord; record <= Table::LastRecord; ++record)
        visit(sectionOf(record), table[record]);
}

template <typename Write> codec::Result<void> updateIni(const QString& iniPath, Write write)
{
    app::IniFile ini(iniPath);
    // Loading first keeps every section and key that the table writers do not touch.
    if (!ini.load())
        return codec::Result<void>::failure(ini.errorString());
    // write changes only the in-memory copy; the file changes only through save().
    write(ini);
    if (!ini.save())
        return codec::Result<void>::failure(ini.errorString());
    return codec::Result<void>::success();
}

} // namespace

DivisionTable readDivisions(const app::IniFile& ini)
{
    DivisionTable divisions;
    forEachSection(divisions, divisionSection, [&](const QString& section, DivisionRecord& division) {
        division.number = ini.value(section, u"DeptNum");
        division.name = ini.value(section, u"DeptName");
        division.reserve = ini.value(section, u"Reserve");
        division.fiscalItem = byteValue(ini, section, u"FisItem");
        division.flags = byteValue(ini, section, u"Flags");
        division.decimals = byteValue(ini, section, u"Decimal");
        // A price that is not a number, or does not fit, reads as 0 through value_or.
        division.unitPrice = priceFromText(ini.value(section, u"UintPrice")).value_or(0);
    });
    return divisions;
}

void writeDivisions(app::IniFile& ini, const DivisionTable& divisions)
{
    forEachSection(divisions, divisionSection, [&](const QString& section, const DivisionRecord& division) {
        ini.setValue(section, u"DeptNum", iniText(division.number));
        ini.setValue(section, u"DeptName", iniText(division.name));
        ini.setValue(section, u"Reserve", iniText(division.reserve));
        // Byte fields are written as plain decimal numbers, which byteValue reads back.
        ini.setValue(section, u"FisItem", QString::number(division.fiscalItem));
        ini.setValue(section, u"Flags", QString::number(division.flags));
        ini.setValue(section, u"Decimal", QString::number(division.decimals));
        // priceToText writes the shortest exact form, which priceFromText reads back to the same
        // ten-thousandths.
        ini.setValue(section, u"uintPrice", priceToText(division.unitPrice));
    });
}

PromoterTable readPromoters(const app::IniFile& ini)
{
    PromoterTable promoters;
    forEachSection(promoters, promoterSection, [&](const QString& section, PromoterRecord& promoter) {
        promoter.id = ini.value(section, u"BusinID");
        promoter.name = ini.value(section, u"BusinName");
        promoter.reserve = ini.value(section, u"BusinReserve");
    });
    return promoters;
}

void writePromoters(app::IniFile& ini, const PromoterTable& promoters)
{
    forEachSection(promoters, promoterSection, [&](const QString& section, const PromoterRecord& promoter) {
        ini.setValue(section, u"BusinID", iniText(promoter.id));
        ini.setValue(section, u"BusinName", iniText(promoter.name));
        ini.setValue(section, u"BusinReserve", iniText(promoter.reserve));
    });
}

codec::Result<void> saveDivisions(const QString& iniPath, const DivisionTable& divisions)
{
    return updateIni(iniPath, [&](app::IniFile& ini) { writeDivisions(ini, divisions); });
}

codec::Result<void> savePromoters(const QString& iniPath, const PromoterTable& promoters)
{
    return updateIni(iniPath, [&](app::IniFile& ini) { writePromoters(ini, promoters); });
}

} // namespace tables
