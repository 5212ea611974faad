// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unzip.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

// A shorthand for a failed Result of type T carrying the given error text.
template <typename T> codec::Result<T> fail(const QString& error)
{
    return codec::Result<T>::failure(error);
}

// ---------------------------------------------------------------------------------------
// The archive, read from memory through minizip's I/O hooks so that files and fuzz input
// take the same road.

struct MemoryStream
{
    // The stream only points into the caller's bytes. Those bytes must stay alive for as long as
    // the archive reads from them.
    const char* data = nullptr;
    quint64 size = 0;
    quint64 position = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode)
{
    // Opening for writing is refused. The handle handed back is the MemoryStream itself, so every
    // later callback sees the same position. The position is reset because minizip reopens through
    // this hook.
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0)
        return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf handle, void* buffer, uLong size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    const quint64 left = stream->size - stream->position;
    // A read never copies past the end. At the end it returns 0, which minizip takes as end of
    // data.
    const quint64 count = std::min<quint64>(size, left);
    if (count > 0)
        std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return uLong(count);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong)
{
    // Every write reports zero bytes written, since the stream is read-only.
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf handle)
{
    return static_cast<MemoryStream*>(handle)->position;
}

// Seeking within or exactly to the end is allowed. With a size of 100, SEEK_CUR from 90 by 10
// reaches 100; by 11 it returns -1.
long ZCALLBACK memorySeek(voidpf, voidpf handle, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    quint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->size;
        break;
    default:
        return -1;
    }
    // Comparing against size - base cannot overflow, unlike base + offset. Base never exceeds
    // size, because reads and seeks keep the position within it.
    if (offset > stream->size - base)
        return -1;
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

struct UnzipCloser
{
    // The deleter lets m_zip call unzClose when the archive is destroyed.
    void operator()(void* handle) const { unzClose(handle); }
};

/// The parts of a zip archive by name (compared without regard to letter case, as
/// package part names are), each read whole and bounded in size.
class ZipArchive
{
public:
    static codec::Result<std::shared_ptr<ZipArchive>> open(QByteArrayView data, const XlsxLimits& limits)
    {
        using R = codec::Result<std::shared_ptr<ZipArchive>>;
        // The shared pointer is built with new because the constructor is private.
        auto archive = std::shared_ptr<ZipArchive>(new ZipArchive(limits));
        // The stream must be filled in before unzOpen2_64, which reads the central directory
        // through the hooks at once.
        archive->m_stream.data = data.data();
        archive->m_stream.size = quint64(data.size());

        zlib_filefunc64_def functions{};
        functions.zopen64_file = memoryOpen;
        functions.zread_file = memoryRead;
        functions.zwrite_file = memoryWrite;
        functions.ztell64_file = memoryTell;
        functions.zseek64_file = memorySeek;
        functions.zclose_file = memoryClose;
        functions.zerror_file = memoryError;
        functions.opaque = &archive->m_stream;
        archive->m_zip.reset(unzOpen2_64("memory", &functions));
        if (!archive->m_zip)
            return R::failure(u"not an .xlsx workbook (not a zip archive, or a damaged one)"_s);

        int entries = 0;
        // The central directory is walked once, storing each entry's position under its
        // case-folded name so read can jump straight back. END_OF_LIST ends the walk; any other
        // status that is not OK means a damaged directory.
        for (int status = unzGoToFirstFile(archive->m_zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
             status = unzGoToNextFile(archive->m_zip.get())) {
            if (status != UNZ_OK)
                return R::failure(u"the zip archive's directory is damaged"_s);
            // The entry count is capped before any work is done on the entry.
            if (++entries > limits.maxEntries)
                return R::failure(u"the zip archive holds more than %1 parts"_s.arg(limits.maxEntries));
            unz_file_info64 info{};
            // The first call only learns the name's length. The second fills a zeroed buffer one
            // byte larger.
            if (unzGetCurrentFileInfo64(archive->m_zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                return R::failure(u"the zip archive's directory is damaged"_s);
            std::vector<char> name(info.size_filename + 1, '\0');
            if (unzGetCurrentFileInfo64(archive->m_zip.get(), &info, name.data(), uLong(name.size()), nullptr,
                                        0, nullptr, 0) != UNZ_OK)
                return R::failure(u"the zip archive's directory is damaged"_s);
            unz64_file_pos position{};
            if (unzGetFilePos64(archive->m_zip.get(), &position) != UNZ_OK)
                return R::failure(u"the zip archive's directory is damaged"_s);
            QString partName = QString::fromUtf8(name.data(), qsizetype(info.size_filename));
            // Leading slashes are stripped, so "/xl/workbook.xml" is stored as "xl/workbook.xml",
            // matching the form resolveTarget produces.
            while (partName.startsWith(u'/'))
                partName.remove(0, 1);
            // The first of two equal names wins, as it would in a directory listing.
            const QString key = partName.toCaseFolded();
            if (!archive->m_parts.contains(key))
                archive->m_parts.insert(key, position);
        }
        return R::success(archive);
    }

    bool contains(const QString& name) const { return m_parts.contains(name.toCaseFolded()); }

    codec::Result<QByteArray> read(const QString& name)
    {
        using R = codec::Result<QByteArray>;
        // The name is case-folded the same way as the keys stored by open.
        const auto it = m_parts.constFind(name.toCaseFolded());
        if (it == m_parts.cend())
            return R::failure(u"the workbook has no part %1"_s.arg(name));
        unzFile zip = m_zip.get();
        unz_file_info64 info{};
        if (unzGoToFilePos64(zip, &it.value()) != UNZ_OK ||
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return R::failure(u"%1: the zip entry is damaged"_s.arg(name));
        // Bit 0 of the zip general-purpose flag marks an encrypted entry. Such a part is refused
        // rather than unpacked.
        if ((info.flag & 1u) != 0)
            return R::failure(u"%1: the part is encrypted"_s.arg(name));
        // The declared size is checked first, but it may be wrong, so the bytes are counted again
        // while unpacking.
        if (info.uncompressed_size > quint64(m_limits.maxEntryBytes))
            return R::failure(tooLarge(name));
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return R::failure(
                u"%1: the part cannot be unpacked (damaged, or an unknown compression)"_s.arg(name));

        QByteArray bytes;
        // The reserve is capped at 16 MiB, so a large declared size does not claim that much
        // memory before any data arrives.
        bytes.reserve(qsizetype(std::min<quint64>(info.uncompressed_size, 16u * 1024 * 1024)));
        std::vector<char> chunk(64 * 1024);
        for (;;) {
            const int count = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()));
            // A negative count is an unpacking error and 0 is the end of the entry. Each failure
            // path closes the current entry before returning.
            if (count < 0) {
                unzCloseCurrentFile(zip);
                return R::failure(u"%1: the part is damaged"_s.arg(name));
            }
            if (count == 0)
                break;
            if (bytes.size() + count > m_limits.maxEntryBytes) {
                unzCloseCurrentFile(zip);
                return R::failure(tooLarge(name));
            }
            bytes.append(chunk.data(), count);
        }
        // Closing the entry after reading all of it is where a checksum mismatch shows up.
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            return R::failure(u"%1: the part is damaged (checksum mismatch)"_s.arg(name));
        return R::success(bytes);
    }

private:
    explicit ZipArchive(const XlsxLimits& limits)
        : m_limits(limits)
    {}

    QString tooLarge(const QString& name) const
    {
        // The limit is shown in whole MiB, rounded down: 52428800 bytes appears as 50.
        return u"%1: the part is larger than %2 MiB unpacked"_s.arg(name).arg(m_limits.maxEntryBytes /
                                                                              (1024 * 1024));
    }

    XlsxLimits m_limits;
    MemoryStream m_stream;
    // Members are destroyed in reverse order, so m_zip's unzClose runs while m_stream, which the
    // close hook receives, still exists.
    std::unique_ptr<void, UnzipCloser> m_zip;
    QHash<QString, unz64_file_pos> m_parts;
};

// ---------------------------------------------------------------------------------------
// XML helpers.

/// A stream reader that refuses document type declarations: package parts never carry
/// one, and refusing them keeps entity tricks out.
class PartReader : public QXmlStreamReader
{
public:
    PartReader(const QString& partName, const QByteArray& bytes)
        : QXmlStreamReader(bytes)
        , m_partName(partName)
    {}

    /// The next token, failing on a DTD.
    TokenType next()
    {
        // Every loop in this file reads through next rather than readNext, so a DTD token raises
        // an error. running() then ends the loop.
        const TokenType token = readNext();
        if (token == DTD)
            raiseError(u"document type declarations are not allowed"_s);
        return token;
    }

    bool running() { return !atEnd() && !hasError(); }

    QString failure() const
    {
        return u"%1: malformed XML at line %2, column %3: %4"_s.arg(m_partName)
            .arg(lineNumber())
            .arg(columnNumber())
            .arg(errorString());
    }

    const QString& partName() const { return m_partName; }

private:
    QString m_partName;
};

bool isElement(const QXmlStreamReader& xml, QStringView localName)
{
    // Only the local name is compared. A prefixed element matches as well as an unprefixed one.
    return xml.name() == localName;
}

/// A relationship attribute such as r:id, found by its local name in any namespace.
QString namespacedAttribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        // An attribute with no namespace is skipped. This keeps an attribute merely named "id"
        // from standing in for the namespaced r:id.
        if (attribute.name() == localName && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return {};
}

/// Decodes the _xHHHH_ escapes with which spreadsheet files store characters that XML
/// cannot hold (control characters, a literal "_x" sequence written as _x005F_).
QString decodeEscapes(const QString& text)
{
    // Text without "_x" is returned as it is, with no copy built.
    if (!text.contains(u"_x"_s))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // "_x000D_" gives a carriage return and skips 7 characters; "_x005F_" gives "_". A
        // candidate whose 4 characters do not read as hex is kept literally, one character at a
        // time.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok && text.mid(i + 2, 4).size() == 4) {
                result.append(QChar(char16_t(code)));
                i += 7;
                continue;
            }
        }
        result.append(text[i]);
        ++i;
    }
    return result;
}

/// The text of a string item (<si> or <is>) the reader stands on: every <t> of the item,
/// plain or inside rich-text runs <r>, in order; phonetic runs <rPh> are left out.
QString readStringItem(PartReader& xml)
{
    QString text;
    // depth starts at 1 for the <si> or <is> the reader stands on. Other nested elements such as
    // <r> raise it and their end elements lower it. readElementText consumes the end of <t>
    // itself, so <t> never changes depth; the item's own end element brings it to 0.
    int depth = 1;
    while (depth > 0 && xml.running()) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement:
            if (isElement(xml, u"rPh") || isElement(xml, u"phoneticPr")) {
                xml.skipCurrentElement();
            } else if (isElement(xml, u"t")) {
                text += xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return decodeEscapes(text);
}

struct Relationship
{
    QString id;
    QString type;
    QString target; // resolved part name, without leading "/"
};

/// The folder of a part name with a trailing "/", or empty for a part at the root.
QString folderOf(const QString& partName)
{
    // "xl/worksheets/sheet1.xml" gives "xl/worksheets/".
    const qsizetype slash = partName.lastIndexOf(u'/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

/// Resolves a relationship target against the folder of its source part. Absolute
/// targets start at the package root. Returns empty text for a target outside it.
QString resolveTarget(const QString& sourceFolder, const QString& target)
{
    // Targets are percent-decoded before joining. With source folder "xl/",
    // "../customXml/item1.xml" joins to "xl/../customXml/item1.xml" and reduces to
    // "customXml/item1.xml". "/xl/styles.xml" gives "xl/styles.xml". Empty segments from "//" are
    // dropped.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString joined = decoded.startsWith(u'/') ? decoded : sourceFolder + decoded;
    QStringList segments;
    for (const QString& segment : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"."_s)
            continue;
        if (segment == u".."_s) {
            // A ".." above the package root makes the whole target empty, and the caller discards
            // it.
            if (segments.isEmpty())
                return {};
            segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return segments.join(u'/');
}

/// The relationships part of sourcePart ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels";
/// the package itself, empty text -> "_rels/.rels"). A missing part gives no relationships.
codec::Result<QList<Relationship>> readRelationships(ZipArchive& zip, const QString& sourcePart)
{
    using R = codec::Result<QList<Relationship>>;
    const QString folder = folderOf(sourcePart);
    // "xl/workbook.xml": folder "xl/" plus "_rels/" plus "workbook.xml" plus ".rels". Empty text:
    // "" + "_rels/" + "" + ".rels" gives "_rels/.rels".
    const QString relsName = folder + u"_rels/"_s + sourcePart.mid(folder.size()) + u".rels"_s;
    if (!zip.contains(relsName))
        return R::success({});
    const codec::Result<QByteArray> bytes = zip.read(relsName);
    if (!bytes)
        return R::failure(bytes.error());

    QList<Relationship> relationships;
    PartReader xml(relsName, bytes.value());
    while (xml.running()) {
        if (xml.next() != QXmlStreamReader::StartElement || !isElement(xml, u"Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // External targets point outside the package and can never name a part, so they are left
        // out. The mode is compared without regard to letter case.
        if (attributes.value("TargetMode"_L1).compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        Relationship relationship;
        relationship.id = attributes.value("Id"_L1).toString();
        relationship.type = attributes.value("Type"_L1).toString();
        relationship.target = resolveTarget(folder, attributes.value("Target"_L1).toString());
        if (!relationship.target.isEmpty())
            relationships.append(relationship);
    }
    if (xml.hasError())
        return R::failure(xml.failure());
    return R::success(relationships);
}

const Relationship* findByType(const QList<Relationship>& relationships, QStringView typeSuffix)
{
    for (const Relationship& relationship : relationships) {
        if (relationship.type.endsWith(typeSuffix))
            return &relationship;
    }
    return nullptr;
}

const Relationship* findById(const QList<Relationship>& relationships, const QString& id)
{
    for (const Relationship& relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

/// The relationship ids of the workbook's sheets in tab order.
codec::Result<QStringList> readSheetIds(const QString& partName, const QByteArray& bytes)
{
    // Every <sheet> element is collected in document order, which is the tab order. A sheet
    // without a namespaced id adds empty text.
    QStringList ids;
    PartReader xml(partName, bytes);
    while (xml.running()) {
        if (xml.next() == QXmlStreamReader::StartElement && isElement(xml, u"sheet"))
            ids.append(namespacedAttribute(xml, u"id"));
    }
    if (xml.hasError())
        return codec::Result<QStringList>::failure(xml.failure());
    return codec::Result<QStringList>::success(ids);
}

codec::Result<QStringList> readSharedStrings(const QString& partName, const QByteArray& bytes)
{
    // A cell's shared-string index is a position in this list, so items must be appended in file
    // order with none skipped.
    QStringList strings;
    PartReader xml(partName, bytes);
    while (xml.running()) {
        if (xml.next() == QXmlStreamReader::StartElement && isElement(xml, u"si"))
            strings.append(readStringItem(xml));
    }
    if (xml.hasError())
        return codec::Result<QStringList>::failure(xml.failure());
    return codec::Result<QStringList>::success(strings);
}

/// Reads the worksheet part into cells.
class SheetParser
{
public:
    // The parser keeps references to sharedStrings and limits, so both must outlive it.
    SheetParser(const QString& partName, const QByteArray& bytes, const QStringList& sharedStrings,
                const XlsxLimits& limits)
        : m_xml(partName, bytes)
        , m_sharedStrings(sharedStrings)
        , m_limits(limits)
    {}

    codec::Result<SheetCells> parse()
    {
        // Parsing stops at the first problem in the sheet's content or at an XML error. A content
        // error is reported ahead of an XML one.
        while (m_xml.running() && m_error.isEmpty()) {
            if (m_xml.next() != QXmlStreamReader::StartElement)
                continue;
            if (isElement(m_xml, u"row"))
                startRow();
            else if (isElement(m_xml, u"c"))
                readCell();
        }
        if (!m_error.isEmpty())
            return fail<SheetCells>(m_xml.partName() + u": "_s + m_error);
        if (m_xml.hasError())
            return fail<SheetCells>(m_xml.failure());
        return codec::Result<SheetCells>::success(std::move(m_cells));
    }

private:
    void startRow()
    {
        const QString number = m_xml.attributes().value("r"_L1).toString();
        // A <row> without r follows the previous one: after row 5 it is row 6, and the first such
        // row is row 1.
        qint64 row = m_row + 1;
        if (!number.isEmpty()) {
            bool ok = false;
            row = number.toLongLong(&ok);
            if (!ok || row < 1) {
                m_error = u"the row number \"%1\" is not valid"_s.arg(number);
                return;
            }
        }
        if (row > m_limits.maxRows) {
            m_error = u"the sheet has more than %1 rows"_s.arg(m_limits.maxRows);
            return;
        }
        m_row = int(row);
        // The column resets so that the row's cells without references start at column 1.
        m_column = 0;
    }

    void readCell()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString reference = attributes.value("r"_L1).toString();
        const QString type = attributes.value("t"_L1).toString();
        // A cell outside any <row> lands in row 1, and a cell without r goes one column right of
        // the previous cell. A reference overrides both and also moves the current row for the
        // cells after it.
        int row = m_row == 0 ? 1 : m_row;
        qint64 column = qint64(m_column) + 1;
        if (!reference.isEmpty()) {
            const std::optional<CellReference> parsed = parseCellReference(reference);
            if (!parsed) {
                m_error = u"the cell reference \"%1\" is not valid"_s.arg(reference);
                return;
            }
            row = parsed->row;
            column = parsed->column;
        }
        // parseCellReference already bounds references to a worksheet's size. These checks apply
        // the configured limits, which may be smaller.
        if (row > m_limits.maxRows) {
            m_error = u"the sheet has more than %1 rows"_s.arg(m_limits.maxRows);
            return;
        }
        if (column > m_limits.maxColumns) {
            m_error = u"the sheet has more than %1 columns"_s.arg(m_limits.maxColumns);
            return;
        }
        m_row = row;
        m_column = int(column);
        const QString where = columnLetters(int(column)) + QString::number(row);

        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        // The cached value <v> and inline text <is> are read, and both calls consume their own end
        // element. Any other child, such as a formula <f>, is skipped whole, so only the stored
        // value counts.
        int depth = 1;
        while (depth > 0 && m_xml.running()) {
            switch (m_xml.next()) {
            case QXmlStreamReader::StartElement:
                if (isElement(m_xml, u"v")) {
                    value = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    hasValue = true;
                } else if (isElement(m_xml, u"is")) {
                    inlineText = readStringItem(m_xml);
                    hasInline = true;
                } else {
                    m_xml.skipCurrentElement();
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
        // A position the XML error left behind is not stored. parse reports that error afterwards.
        if (m_xml.hasError())
            return;

        SheetCell cell;
        // An inline string prefers <is>. A bare <v> is taken with its escapes decoded, and a cell
        // with neither is no cell at all.
        if (type == u"inlineStr") {
            if (!hasInline && !hasValue)
                return;
            cell.text = hasInline ? inlineText : decodeEscapes(value);
        } else if (!hasValue) {
            return; // a formatted cell without a value is an empty cell
        } else if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            // The index is trimmed and must fall within the shared strings read. A workbook
            // without a shared-strings part makes every "s" cell an error.
            if (!ok || index < 0 || index >= m_sharedStrings.size()) {
                m_error =
                    u"cell %1 refers to the shared string \"%2\", which does not exist"_s.arg(where, value);
                return;
            }
            cell.text = m_sharedStrings[index];
        } else if (type == u"str" || type == u"d") {
            cell.text = decodeEscapes(value);
        } else if (type == u"b") {
            const QString flag = value.trimmed();
            if (flag != u"0" && flag != u"1") {
                m_error = u"cell %1 holds the boolean \"%2\", which is neither 0 nor 1"_s.arg(where, value);
                return;
            }
            cell.kind = SheetCell::Kind::Boolean;
            cell.text = flag == u"1" ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type.isEmpty() || type == u"n") {
            bool ok = false;
            // The number is read in the C locale. Its text is normalised, so a stored
            // "12.300000000000001" shows as "12.3" while number keeps the full double.
            const double number = QLocale::c().toDouble(value.trimmed(), &ok);
            if (!ok) {
                m_error = u"cell %1 holds \"%2\", which is not a number"_s.arg(where, value);
                return;
            }
            cell.kind = SheetCell::Kind::Number;
            cell.number = number;
            cell.text = spreadsheetNumberText(number);
        } else {
            m_error = u"cell %1 has the unknown type \"%2\""_s.arg(where, type);
            return;
        }
        // The cell limit applies only to new positions. Replacing a cell already stored is still
        // allowed once the limit is reached.
        if (m_cells.cellCount() >= m_limits.maxCells && !m_cells.cell(row, int(column))) {
            m_error = u"the sheet has more than %1 cells"_s.arg(m_limits.maxCells);
            return;
        }
        m_cells.set(row, int(column), std::move(cell));
    }

    PartReader m_xml;
    const QStringList& m_sharedStrings;
    const XlsxLimits& m_limits;
    SheetCells m_cells;
    QString m_error;
    // The last row and column placed. Together they position rows and cells that carry no
    // reference; 0 means none yet.
    int m_row = 0;
    int m_column = 0;
};

codec::Result<SheetCells> readWorkbook(QByteArrayView data, const XlsxLimits& limits)
{
    // The size is checked before the archive is opened.
    if (data.size() > limits.maxFileBytes)
        return fail<SheetCells>(u"the file is larger than %1 MiB"_s.arg(limits.maxFileBytes / (1024 * 1024)));
    const auto opened = ZipArchive::open(data, limits);
    if (!opened)
        return fail<SheetCells>(opened.error());
    ZipArchive& zip = *opened.value();

    // The package relationships name the workbook; files that lack them use the usual name.
    const auto packageRelationships = readRelationships(zip, QString());
    if (!packageRelationships)
        return fail<SheetCells>(packageRelationships.error());
    // The first package relationship whose type ends in "/officeDocument" names the workbook part.
    const Relationship* document = findByType(packageRelationships.value(), u"/officeDocument");
    const QString workbookName = document ? document->target : u"xl/workbook.xml"_s;
    if (!zip.contains(workbookName))
        return fail<SheetCells>(u"not an .xlsx workbook (it has no workbook part %1)"_s.arg(workbookName));
    const auto workbook = zip.read(workbookName);
    if (!workbook)
        return fail<SheetCells>(workbook.error());
    const auto sheetIds = readSheetIds(workbookName, workbook.value());
    if (!sheetIds)
        return fail<SheetCells>(sheetIds.error());
    const auto workbookRelationships = readRelationships(zip, workbookName);
    if (!workbookRelationships)
        return fail<SheetCells>(workbookRelationships.error());

    // The first sheet in tab order that is a worksheet (chart sheets are passed over).
    const Relationship* sheet = nullptr;
    // Sheets are tried in tab order. An id with no matching relationship, or one that is not a
    // worksheet, is passed over.
    for (const QString& id : sheetIds.value()) {
        const Relationship* candidate = findById(workbookRelationships.value(), id);
        if (candidate && candidate->type.endsWith(u"/worksheet")) {
            sheet = candidate;
            break;
        }
    }
    if (!sheet)
        return fail<SheetCells>(u"the workbook has no worksheet"_s);
    if (!zip.contains(sheet->target))
        return fail<SheetCells>(u"the workbook's first worksheet %1 is missing"_s.arg(sheet->target));

    QStringList sharedStrings;
    // Shared strings are optional; a sheet holding only numbers and inline strings needs none. If
    // the relationship exists, though, its part must too.
    if (const Relationship* strings = findByType(workbookRelationships.value(), u"/sharedStrings")) {
        if (!zip.contains(strings->target))
            return fail<SheetCells>(u"the workbook's shared strings %1 are missing"_s.arg(strings->target));
        const auto bytes = zip.read(strings->target);
        if (!bytes)
            return fail<SheetCells>(bytes.error());
        const auto parsed = readSharedStrings(strings->target, bytes.value());
        if (!parsed)
            return fail<SheetCells>(parsed.error());
        sharedStrings = parsed.value();
    }

    // The worksheet is read last, because the parser resolves shared-string indices as it meets
    // each cell.
    const auto sheetBytes = zip.read(sheet->target);
    if (!sheetBytes)
        return fail<SheetCells>(sheetBytes.error());
    return SheetParser(sheet->target, sheetBytes.value(), sharedStrings, limits).parse();
}

} // namespace

codec::Result<SheetCells> XlsxReader::parseFirstSheet(QByteArrayView data, const XlsxLimits& limits)
{
    // The bytes only need to live for this call, since the returned cells hold their own text.
    return readWorkbook(data, limits);
}

codec::Result<SheetCells> XlsxReader::readFirstSheet(const QString& path, const XlsxLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail<SheetCells>(u"%1: %2"_s.arg(path, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > limits.maxFileBytes)
        return fail<SheetCells>(
            u"%1: the file is larger than %2 MiB"_s.arg(path).arg(limits.maxFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail<SheetCells>(u"%1: %2"_s.arg(path, file.errorString()));
    const codec::Result<SheetCells> cells = readWorkbook(bytes, limits);
    // Errors from the workbook are prefixed with the path here.
    if (!cells)
        return fail<SheetCells>(u"%1: %2"_s.arg(path, cells.error()));
    return cells;
}

} // namespace plu::exchange
