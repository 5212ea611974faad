// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

/// One part of a hand-made package: its name in the archive and its bytes.
struct ZipPart
{
    QString name;
    QByteArray bytes;
    bool deflate = true;
};

/// The bytes of a zip archive holding parts, written with minizip; empty on failure.
QByteArray makeZip(const QList<ZipPart>& parts);

/// A minimal workbook package: content types, package and workbook relationships, a
/// workbook whose only sheet is sheetXml, and sharedStrings when it is not empty.
QList<ZipPart> minimalWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStringsXml = {});

/// Replaces (or, with empty bytes, removes) the part called name.
void setPart(QList<ZipPart>& parts, const QString& name, const QByteArray& bytes);

/// The XML of a worksheet whose <sheetData> holds rowsXml.
QByteArray sheetXml(const QByteArray& rowsXml);

} // namespace testsupport
