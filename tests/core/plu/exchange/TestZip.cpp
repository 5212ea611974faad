// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace testsupport {

// Builds a ZIP archive on disk in a temporary folder with minizip, then returns its bytes. Any
// failure gives an empty QByteArray. The folder and file are removed when dir goes out of scope,
// after the read.
QByteArray makeZip(const QList<ZipPart>& parts)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    bool ok = true;
    for (const ZipPart& part : parts) {
        // Entries are written with zeroed file info.
        zip_fileinfo info{};
        const QByteArray name = part.name.toUtf8();
        // Method 0 stores an entry uncompressed. Because of the ok && chain, once any step fails
        // the remaining entry calls are skipped.
        ok = ok && zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         part.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, part.bytes.constData(), unsigned(part.bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose sits on the left of && so it always runs, even after a failed entry, and releases
    // the handle before the file is read back.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Edits a part list by name. Non-empty bytes replace the first part with that name or append a new
// deflated part. Empty bytes remove that part, or do nothing if it is absent.
void setPart(QList<ZipPart>& parts, const QString& name, const QByteArray& bytes)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name) {
            if (bytes.isEmpty())
                parts.removeAt(i);
            else
                parts[i].bytes = bytes;
            return;
        }
    }
    if (!bytes.isEmpty())
        parts.append({name, bytes, true});
}

// Wraps ready-made row XML in a worksheet root and sheetData element of the SpreadsheetML main
// namespace.
QByteArray sheetXml(const QByteArray& rowsXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rowsXml + "</sheetData></worksheet>";
}

// Assembles the fewest parts that link a package to one worksheet named S. The root relationships
// point to xl/workbook.xml, and the workbook's rId1 points to worksheets/sheet1.xml.
QList<ZipPart> minimalWorkbook(const QByteArray& sheet, const QByteArray& sharedStrings)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    QList<ZipPart> parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>",
                  true});
    parts.append({QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                      "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
                  true});
    parts.append({QStringLiteral("xl/workbook.xml"),
                  "<?xml version=\"1.0\"?><workbook "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                      rel + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
                  true});
    QByteArray workbookRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                              "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                              "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The shared strings relationship (rId2) and its part below are both added only when
    // sharedStrings is non-empty, so the two never disagree.
    if (!sharedStrings.isEmpty())
        workbookRels +=
            "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels, true});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheet, true});
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings, true});
    return parts;
}

} // namespace testsupport
