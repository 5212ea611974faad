// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/ShippedLanguages.h"

#include "core/lang/ItemCode.h"
#include "core/lang/UiText.h"
#include "core/storage/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lang {

namespace {

const QString resourceDir = u":/scaledesk/lang/"_s;

bool unescape(QStringView field, QString* out)
{
    out->clear();
    out->reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\') {
            out->append(c);
            continue;
        }
        if (++i >= field.size())
            return false;
        switch (field[i].unicode()) {
        case u'r':
            out->append(u'\r');
            break;
        case u'n':
            out->append(u'\n');
            break;
        case u't':
            out->append(u'\t');
            break;
        case u'\\':
            out->append(u'\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

using TableResult = codec::Result<TsvTable>;

codec::Result<QByteArray> readResource(const QString& name)
{
    // The shipped files are read from the program's Qt resources under resourceDir, so a file that
    // cannot be opened is reported as missing from the program.
    QFile file(resourceDir + name);
    if (!file.open(QIODevice::ReadOnly))
        return codec::Result<QByteArray>::failure(
            u"The shipped language file %1 is missing from the program."_s.arg(name));
    return codec::Result<QByteArray>::success(file.readAll());
}

TableResult readTable(const QString& name, QCryptographicHash& hash)
{
    const codec::Result<QByteArray> bytes = readResource(name);
    if (!bytes)
        return TableResult::failure(bytes.error());
    // The file name goes into the hash before its bytes. Renaming a file or changing its content
    // therefore changes the checksum, and so does the order in which files are read.
    hash.addData(name.toUtf8());
    hash.addData(bytes.value());
    return TsvTable::parse(QString::fromUtf8(bytes.value()), name);
}

/// readTable(), and its header must be the given one.
TableResult readTable(const QString& name, const QStringList& header, QCryptographicHash& hash)
{
    TableResult table = readTable(name, hash);
    // The header must match exactly, in order and letter case. A failed read is passed on
    // unchanged.
    if (table && table.value().header != header)
        return TableResult::failure(name + u": the header must be "_s + header.join(u' '));
    return table;
}

bool isLanguageCode(const QString& code)
{
    // A code is exactly three ASCII letters or digits. apply() relies on this when it puts a code
    // into ALTER TABLE.
    static const QRegularExpression pattern(u"^[0-9A-Za-z]{3}$"_s);
    return pattern.match(code).hasMatch();
}

bool isYesNo(const QString& text, bool* value)
{
    // Only the exact texts "0" and "1" pass. "yes", " 1" or an empty field fail, and value is then
    // left untouched.
    if (text != u"0"_s && text != u"1"_s)
        return false;
    *value = text == u"1"_s;
    return true;
}

QString at(const TsvTable& table, int record, int column)
{
    return table.records[record].value(column);
}

QString where(const QString& file, const TsvTable& table, int record)
{
    // The line number counts every line of the file, including skipped and comment lines, not the
    // record index.
    return u"%1:%2"_s.arg(file).arg(table.lines[record]);
}

QVariant nullIfEmpty(const QString& text)
{
    // Gives a null string variant, so an empty shipped text is written as NULL rather than ''.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QString quoted(const QString& name)
{
    QString text = name;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

} // namespace

codec::Result<TsvTable> TsvTable::parse(QStringView text, const QString& name)
{
    TsvTable table;
    int lineNo = 0;
    // Splitting on newline and dropping a trailing carriage return reads files with either line
    // ending. lineNo counts every line, so error messages point at the file's real lines.
    for (QStringView line : text.tokenize(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines and lines beginning with # are skipped before any escape is read. The first
        // line left becomes the header.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields;
        for (QStringView raw : line.split(u'\t')) {
            QString field;
            if (!unescape(raw, &field))
                return TableResult::failure(
                    u"%1:%2: unknown escape (only \\r \\n \\t \\\\ are known)"_s.arg(name).arg(lineNo));
            fields.append(field);
        }
        if (table.header.isEmpty()) {
            table.header = fields;
            continue;
        }
        // A long record is an error, and short records are padded with empty fields to the
        // header's width. With a three-column header, the line a<TAB>b becomes a, b and an empty
        // third field.
        if (fields.size() > table.header.size())
            return TableResult::failure(u"%1:%2: %3 fields, but the header names %4 columns"_s.arg(name)
                                            .arg(lineNo)
                                            .arg(fields.size())
                                            .arg(table.header.size()));
        while (fields.size() < table.header.size())
            fields.append(QString());
        table.records.append(fields);
        table.lines.append(lineNo);
    }
    // A file of only comments and blank lines has no header and is refused.
    if (table.header.isEmpty())
        return TableResult::failure(name + u": no header line"_s);
    return TableResult::success(std::move(table));
}

QString ShippedLanguages::defaultCodeFor(const QLocale& locale)
{
    // A Chinese locale gets 001 and every other locale gets 002. apply() uses this only when
    // languageMenu was empty.
    return locale.language() == QLocale::Chinese ? u"001"_s : u"002"_s;
}

codec::Result<ShippedLanguages> ShippedLanguages::load()
{
    using Loaded = codec::Result<ShippedLanguages>;
    ShippedLanguages shipped;
    // One SHA-1 covers every file read and the built-in defaults, in a fixed order. apply()
    // compares its hex form with the one stored in the database.
    QCryptographicHash hash(QCryptographicHash::Sha1);

    // languages.tsv: the languageMenu rows.
    const QString menuFile = u"languages.tsv"_s;
    const QStringList menuHeader{u"Code"_s,      u"Title"_s,       u"IsEnable"_s,
                                 u"IsDotHave"_s, u"RightToLeft"_s, u"HelpFile"_s};
    const TableResult menuRead = readTable(menuFile, menuHeader, hash);
    if (!menuRead)
        return Loaded::failure(menuRead.error());
    const TsvTable& menu = menuRead.value();
    QStringList codes;
    for (int r = 0; r < menu.records.size(); ++r) {
        LanguageEntry entry;
        entry.code = at(menu, r, 0);
        entry.title = at(menu, r, 1);
        entry.helpFile = at(menu, r, 5);
        // Codes must be well formed and unique here, because later steps quote them into SQL and
        // use them as header names in the other files.
        if (!isLanguageCode(entry.code) || codes.contains(entry.code))
            return Loaded::failure(where(menuFile, menu, r) +
                                   u": a language code is three letters or digits, once"_s);
        if (!isYesNo(at(menu, r, 2), &entry.isEnable) || !isYesNo(at(menu, r, 3), &entry.isDotHave) ||
            !isYesNo(at(menu, r, 4), &entry.rightToLeft))
            return Loaded::failure(where(menuFile, menu, r) +
                                   u": IsEnable, IsDotHave and RightToLeft are 0 or 1"_s);
        codes.append(entry.code);
        shipped.m_languages.append(entry);
    }
    // The built-in language must be listed, because its texts start from UiText::defaults() rather
    // than from a complete file.
    if (!codes.contains(builtInCode()))
        return Loaded::failure(menuFile + u": the built-in language "_s + builtInCode() + u" is missing"_s);

    // The interface texts: the built-in defaults, then uitext-<code>.tsv of each other language.
    const QStringList keys = UiText::keys();
    const UiText::Table defaults = UiText::defaults();
    QHash<QString, qsizetype> keyIndex;
    // Each interface text key becomes one Const. item, starting with its default text under the
    // built-in code and five empty values. keyIndex maps the key to that item's position in
    // m_items.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        keyIndex.insert(keys[i], i);
        ShippedItem item;
        item.itemCode = ItemCode::constant(keys[i]);
        item.texts.insert(builtInCode(), defaults.value(keys[i]));
        item.values = QStringList(5);
        shipped.m_items.append(item);
        // Each default goes into the hash as key, tab, text and newline, so changing a built-in
        // default also changes the checksum.
        hash.addData(QStringView(keys[i] + u'\t' + defaults.value(keys[i]) + u'\n').toUtf8());
    }
    // The built-in language's file holds only the texts that differ from the defaults;
    // every other language's file has a text for every key.
    for (const QString& code : std::as_const(codes)) {
        const bool builtIn = code == builtInCode();
        const QString file = u"uitext-%1.tsv"_s.arg(code);
        const TableResult textsRead = readTable(file, hash);
        if (!textsRead)
            return Loaded::failure(textsRead.error());
        const TsvTable& texts = textsRead.value();
        // The header must be key followed by the file's own code, for example key and 002 in
        // uitext-002.tsv.
        if (texts.header != QStringList{u"key"_s, code})
            return Loaded::failure(file + u": the header must be \"key<TAB>"_s + code + u"\""_s);
        QSet<QString> seen;
        for (int r = 0; r < texts.records.size(); ++r) {
            const QString key = at(texts, r, 0);
            const auto found = keyIndex.constFind(key);
            if (found == keyIndex.cend())
                return Loaded::failure(where(file, texts, r) + u": unknown interface text key "_s + key);
            if (seen.contains(key))
                return Loaded::failure(where(file, texts, r) + u": duplicate key "_s + key);
            seen.insert(key);
            ShippedItem& item = shipped.m_items[found.value()];
            if (builtIn) {
                // The default was shipped in this cell before this text replaced it.
                shipped.m_superseded.append(
                    {SupersededText::Table::LanguageItem, item.itemCode, code, defaults.value(key)});
            }
            // For the built-in language this overwrites the default inserted above; for any other
            // language it adds that language's text to the item.
            item.texts.insert(code, at(texts, r, 1));
        }
        if (builtIn)
            continue;
        for (const QString& key : keys) {
            if (!seen.contains(key))
                return Loaded::failure(file + u": no text for the key "_s + key);
        }
    }

    // forms.tsv and forms-*.tsv: windows, controls and grids, one column per language.
    QStringList expected{u"ItemCode"_s};
    // With the codes 001 and 002 the expected header is ItemCode, 001, 002, Value1 to Value5. A
    // language's text is then in column 1 plus its position, and Value n is in column 1 plus the
    // number of codes plus n minus 1.
    expected += codes;
    for (int n = 1; n <= 5; ++n)
        expected.append(u"Value%1"_s.arg(n));
    QSet<QString> seenCodes;
    // Files are read in name order, which keeps the checksum and the order of the items the same
    // from run to run.
    const QStringList formFiles = QDir(resourceDir).entryList({u"forms*.tsv"_s}, QDir::Files, QDir::Name);
    for (const QString& formsFile : formFiles) {
        const TableResult formsRead = readTable(formsFile, expected, hash);
        if (!formsRead)
            return Loaded::failure(formsRead.error());
        const TsvTable& forms = formsRead.value();
        for (int r = 0; r < forms.records.size(); ++r) {
            ShippedItem item;
            item.itemCode = at(forms, r, 0);
            // Const. codes are refused here so that interface texts come only from the uitext
            // files. An item code may appear only once across all forms files.
            if (item.itemCode.isEmpty() || item.itemCode.startsWith(u"Const."_s) ||
                seenCodes.contains(item.itemCode))
                return Loaded::failure(
                    where(formsFile, forms, r) +
                    u": an item code is given once, and Const. codes belong to the uitext files"_s);
            seenCodes.insert(item.itemCode);
            for (qsizetype c = 0; c < codes.size(); ++c)
                item.texts.insert(codes[c], at(forms, r, int(1 + c)));
            for (int n = 0; n < 5; ++n)
                item.values.append(at(forms, r, int(1 + codes.size() + n)));
            shipped.m_items.append(item);
        }
    }

    // This runs last because it checks its keys against every item collected above, Const. and
    // form items alike.
    const codec::Result<void> superseded = shipped.readSuperseded(codes, hash);
    if (!superseded)
        return Loaded::failure(superseded.error());

    // The checksum is stored as lowercase hex; apply() compares it with the database's Checksum as
    // Latin-1 bytes.
    shipped.m_checksum = hash.result().toHex();
    return Loaded::success(std::move(shipped));
}

codec::Result<void> ShippedLanguages::readSuperseded(const QStringList& codes, QCryptographicHash& hash)
{
    QSet<QString> itemCodes;
    for (const ShippedItem& item : std::as_const(m_items))
        itemCodes.insert(item.itemCode);
    const QString file = u"superseded.tsv"_s;
    const TableResult tableRead = readTable(file, {u"Table"_s, u"Key"_s, u"Column"_s, u"Text"_s}, hash);
    if (!tableRead)
        return codec::Result<void>::failure(tableRead.error());
    const TsvTable& table = tableRead.value();
    // Keys and columns name shipped items and languages only, so apply() may quote them.
    for (int r = 0; r < table.records.size(); ++r) {
        SupersededText old;
        old.key = at(table, r, 1);
        old.column = at(table, r, 2);
        old.text = at(table, r, 3);
        const QString tableName = at(table, r, 0);
        bool known = false;
        if (tableName == u"languageItem"_s) {
            known = itemCodes.contains(old.key) && codes.contains(old.column);
        } else if (tableName == u"languageMenu"_s) {
            old.table = SupersededText::Table::LanguageMenu;
            // In languageMenu only the Title and HelpFile of a shipped language can be superseded.
            // A row naming any other table or column fails the whole load.
            known = codes.contains(old.key) && (old.column == u"Title"_s || old.column == u"HelpFile"_s);
        }
        if (!known)
            return codec::Result<void>::failure(
                where(file, table, r) +
                u": names no shipped cell (languageItem ItemCode and language, or languageMenu Code and "
                "Title or HelpFile)"_s);
        m_superseded.append(old);
    }
    return codec::Result<void>::success();
}

std::optional<UiText::Table> ShippedLanguages::uiTexts(QStringView code) const
{
    // Only languages listed in languages.tsv give texts. Any other code gives nothing, even one
    // that has a column in the database.
    const bool shipped = std::any_of(m_languages.cbegin(), m_languages.cend(),
                                     [&](const LanguageEntry& language) { return language.code == code; });
    if (!shipped)
        return std::nullopt;
    const QString language = code.toString();
    UiText::Table table = UiText::defaults();
    // The prefix is the item code of an empty Const. key, so mid() turns a Const. item code back
    // into its interface text key.
    const QString prefix = ItemCode::constant(u"");
    for (const ShippedItem& item : m_items) {
        if (item.itemCode.startsWith(prefix))
            table.insert(item.itemCode.mid(prefix.size()), item.texts.value(language));
    }
    return table;
}

codec::Result<void> ShippedLanguages::apply(const QSqlDatabase& db, const QLocale& locale) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // failed() reports the error of this one query object, so it must be called right after the
    // statement that failed.
    const auto failed = [&](const QString& what) {
        return codec::Result<void>::failure(
            u"Language.db: cannot %1: %2"_s.arg(what, app::Database::errorText(query)));
    };

    // A matching checksum means this exact set of shipped files was already applied, so nothing is
    // written and no transaction is opened. An empty table counts as no match.
    if (!app::Database::exec(query, uR"(SELECT "Checksum" FROM "ScaleDeskLanguageData")"_s))
        return failed(u"read the version of its languages"_s);
    if (query.next() && query.value(0).toString().toLatin1() == m_checksum)
        return codec::Result<void>::success();
    query.finish();

    // The changes below run inside this transaction, and the new checksum is written only at the
    // end, after every step has succeeded.
    app::Transaction transaction(db);
    if (!transaction.isActive())
        return codec::Result<void>::failure(u"Language.db: "_s + transaction.errorString());

    if (!app::Database::exec(query, uR"(SELECT COUNT(*) FROM "languageMenu")"_s) || !query.next())
        return failed(u"count its languages"_s);
    // An empty languageMenu marks a fresh database. Only a fresh database gets a default language
    // chosen below.
    const bool newHome = query.value(0).toInt() == 0;
    query.finish();

    // Language columns and languageMenu rows.
    const QSqlRecord columns = db.record(u"languageItem"_s);
    QSet<QString> menuCodes;
    if (!app::Database::exec(query, uR"(SELECT "Code" FROM "languageMenu")"_s))
        return failed(u"read its languages"_s);
    while (query.next())
        menuCodes.insert(query.value(0).toString());
    query.finish();
    for (const LanguageEntry& language : m_languages) {
        // Codes are three letters or digits (checked by load()), so quoting them is safe.
        if (!columns.contains(language.code) &&
            !query.exec(uR"(ALTER TABLE "languageItem" ADD COLUMN )"_s + quoted(language.code) + u" TEXT"_s))
            return failed(u"add the language column "_s + language.code);
        // An existing menu row is kept as it is, including its title, enable flag and default
        // mark. New rows are inserted with IsDefault 0.
        if (menuCodes.contains(language.code))
            continue;
        if (!app::Database::exec(
                query, uR"(INSERT INTO "languageMenu" ("Code", "Title", "IsEnable", "IsDefault",
                                            "IsDotHave", "RightToLeft", "HelpFile") VALUES (?, ?, ?, ?, ?, ?, ?))"_s,
                {language.code, language.title, int(language.isEnable), 0, int(language.isDotHave),
                 int(language.rightToLeft), nullIfEmpty(language.helpFile)}))
            return failed(u"add the language "_s + language.code);
    }
    if (newHome) {
        QString code = defaultCodeFor(locale);
        const bool shipped = std::any_of(m_languages.cbegin(), m_languages.cend(),
                                         [&](const auto& l) { return l.code == code; });
        // When the locale's choice is not shipped, the first language of languages.tsv becomes the
        // default. The list cannot be empty, because load() requires the built-in language.
        if (!shipped)
            code = m_languages.constFirst().code;
        if (!app::Database::exec(query, uR"(UPDATE "languageMenu" SET "IsDefault" = ? WHERE "Code" = ?)"_s,
                                 {1, code}))
            return failed(u"choose the default language"_s);
    }

    // Rows: only those whose item code is not there yet.
    QSet<QString> present;
    // Rows are matched by item code alone. A row already present is not overwritten here; only the
    // superseded cells handled below can change it.
    if (!app::Database::exec(query, uR"(SELECT DISTINCT "ItemCode" FROM "languageItem")"_s))
        return failed(u"read its item codes"_s);
    while (query.next())
        present.insert(query.value(0).toString());
    query.finish();
    // The insert names the item code, one column per shipped language in menu order, and Value1 to
    // Value5. The bind positions below follow the same order.
    QString insert = uR"(INSERT INTO "languageItem" ("ItemCode")"_s;
    QString marks = u"?"_s;
    for (const LanguageEntry& language : m_languages) {
        insert += u", "_s + quoted(language.code);
        marks += u", ?"_s;
    }
    insert +=
        uR"(, "Value1", "Value2", "Value3", "Value4", "Value5") VALUES ()"_s + marks + u", ?, ?, ?, ?, ?)"_s;
    if (!query.prepare(insert))
        return failed(u"add its rows"_s);
    for (const ShippedItem& item : m_items) {
        if (present.contains(item.itemCode))
            continue;
        int position = 0;
        query.bindValue(position++, item.itemCode);
        for (const LanguageEntry& language : m_languages)
            query.bindValue(position++, nullIfEmpty(item.texts.value(language.code)));
        for (const QString& value : item.values)
            query.bindValue(position++, nullIfEmpty(value));
        if (!query.exec())
            return failed(u"add the row "_s + item.itemCode);
    }

    // Cells that still hold a text shipped before get the text shipped now.
    QHash<QString, const ShippedItem*> itemsByCode;
    for (const ShippedItem& item : m_items)
        itemsByCode.insert(item.itemCode, &item);
    for (const SupersededText& old : m_superseded) {
        const bool menu = old.table == SupersededText::Table::LanguageMenu;
        QString now;
        if (menu) {
            const auto language = std::find_if(m_languages.cbegin(), m_languages.cend(),
                                               [&](const LanguageEntry& l) { return l.code == old.key; });
            // readSuperseded() only accepts a languageMenu key that is a shipped language, with
            // the column Title or HelpFile, so the search finds a language.
            now = old.column == u"Title"_s ? language->title : language->helpFile;
        } else {
            now = itemsByCode.value(old.key)->texts.value(old.column);
        }
        // A text that is the same in the old and the current shipping needs no update.
        if (now == old.text)
            continue;
        // Keys and columns were checked by load() against the shipped items and languages.
        const QString column = quoted(old.column);
        // Only a cell that still holds the old text is replaced. With old text Save and new text
        // Store in column 002, the condition is "002" = ? bound to Save, so a cell the user
        // changed stays. An empty old text matches both NULL and ''.
        const QString sql = u"UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4"_s.arg(
            menu ? uR"("languageMenu")"_s : uR"("languageItem")"_s, column,
            menu ? uR"("Code")"_s : uR"("ItemCode")"_s,
            old.text.isEmpty() ? u"(%1 IS NULL OR %1 = '')"_s.arg(column) : column + u" = ?"_s);
        QVariantList values{nullIfEmpty(now), old.key};
        if (!old.text.isEmpty())
            values.append(old.text);
        if (!app::Database::exec(query, sql, values))
            return failed(u"update the shipped text of "_s + old.key);
    }

    // The checksum table keeps a single row, so it is emptied before the new checksum is inserted.
    if (!app::Database::exec(query, uR"(DELETE FROM "ScaleDeskLanguageData")"_s) ||
        !app::Database::exec(query, uR"(INSERT INTO "ScaleDeskLanguageData" ("Checksum") VALUES (?))"_s,
                             {QString::fromLatin1(m_checksum)}))
        return failed(u"record the version of its languages"_s);
    if (!transaction.commit())
        return codec::Result<void>::failure(u"Language.db: "_s + transaction.errorString());
    return codec::Result<void>::success();
}

} // namespace lang
