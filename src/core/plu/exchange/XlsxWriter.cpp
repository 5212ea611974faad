// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

// Builds an .xlsx workbook with libxlsxwriter in a temporary file reserved beside the target, then
// renames that file over the target in close(). The constructor reserves the file and starts the
// workbook. addSheet picks the sheet that writeString, writeNumber, setColumnWidth and setRowStyle
// fill; each of these first passes ready(), which refuses work after an error or after close, and
// each turns 1-based positions into libxlsxwriter's 0-based ones. The first error message stays in
// m_error and later writes fail. discard() frees the workbook and deletes the temporary file, both
// on failure and from the destructor when close() never ran.
constexpr qsizetype MaxStringLength = 32767;

// Converts to native separators, then to the locale's file-name encoding, which is the form of
// path libxlsxwriter's C API takes.
QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

} // namespace

XlsxWriter::XlsxWriter(QString path)
    : m_path(std::move(path))
{
    // Reserve a temporary name in the target's folder, so the final rename stays on one
    // file system; libxlsxwriter writes over it.
    const QFileInfo target(m_path);
    // QTemporaryFile replaces XXXXXX with random characters, so a target "plu.xlsx" gets a hidden
    // sibling like ".plu.xlsx.k3Tq9z".
    QTemporaryFile reserve(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    // Auto-removal is off because this object dies at the end of the constructor while the name
    // must outlive it; discard() or the rename in close() takes the file over.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        m_error =
            u"%1: cannot create a file in %2: %3"_s.arg(m_path, target.absolutePath(), reserve.errorString());
        return;
    }
    m_tempPath = reserve.fileName();
    // Closed so that libxlsxwriter can open the same name and overwrite it.
    reserve.close();

    m_workbook = workbook_new(nativeName(m_tempPath).constData());
    if (!m_workbook) {
        m_error = u"%1: cannot start the workbook"_s.arg(m_path);
        // Without a workbook nothing will ever be written, so the reserved file goes now; m_error
        // already makes every later call fail.
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

XlsxWriter::~XlsxWriter()
{
    // After close() the workbook is freed and the temporary file is renamed or removed, so only an
    // unclosed writer needs cleaning.
    if (!m_closed)
        discard();
}

void XlsxWriter::discard()
{
    if (m_workbook) {
        // Frees without writing; the sheet and format pointers belonged to the workbook, hence
        // cleared with it.
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
        m_formats.clear();
    }
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

bool XlsxWriter::check(int status, const QString& what)
{
    if (status == LXW_NO_ERROR)
        return true;
    // Only the first failure is recorded, so a follow-on error cannot hide its cause.
    if (m_error.isEmpty())
        m_error = u"%1: %2: %3"_s.arg(m_path, what, QString::fromUtf8(lxw_strerror(lxw_error(status))));
    return false;
}

bool XlsxWriter::addSheet(const QString& name)
{
    if (hasError() || m_closed)
        return false;
    const QByteArray utf8 = name.toUtf8();
    // An empty name skips validation, because passing nullptr lets libxlsxwriter choose the
    // default name.
    if (!name.isEmpty() && !check(workbook_validate_sheet_name(m_workbook, utf8.constData()),
                                  u"the sheet name \"%1\""_s.arg(name)))
        return false;
    m_sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet) {
        m_error = u"%1: cannot add a sheet"_s.arg(m_path);
        return false;
    }
    return true;
}

int XlsxWriter::addStyle(const CellStyle& style)
{
    if (hasError() || m_closed)
        return NoStyle;
    lxw_format* format = workbook_add_format(m_workbook);
    if (!format) {
        m_error = u"%1: cannot add a cell format"_s.arg(m_path);
        return NoStyle;
    }
    if (!style.fontName.isEmpty())
        format_set_font_name(format, style.fontName.toUtf8().constData());
    if (style.fontColor)
        format_set_font_color(format, lxw_color_t(*style.fontColor));
    if (!style.numberFormat.isEmpty())
        format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.bold)
        format_set_bold(format);
    m_formats.append(format);
    // The id is the index into m_formats: the first style registered is 0, the second 1.
    return int(m_formats.size() - 1);
}

lxw_format* XlsxWriter::format(int style) const
{
    // Ids outside the list, NoStyle (-1) among them, give nullptr, which leaves the cell without a
    // format.
    return style >= 0 && style < m_formats.size() ? m_formats[style] : nullptr;
}

bool XlsxWriter::ready(int row, int column)
{
    if (hasError() || m_closed)
        return false;
    if (!m_sheet) {
        m_error = u"%1: no sheet to write to"_s.arg(m_path);
        return false;
    }
    // Positions are 1-based, so row LXW_ROW_MAX maps to the last 0-based index, LXW_ROW_MAX - 1.
    if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX) {
        m_error =
            u"%1: the cell at row %2, column %3 lies outside a sheet"_s.arg(m_path).arg(row).arg(column);
        return false;
    }
    return true;
}

bool XlsxWriter::writeString(int row, int column, const QString& text, int style)
{
    if (!ready(row, column))
        return false;
    // size() counts UTF-16 code units, so 32767 units pass and 32768 are refused.
    if (text.size() > MaxStringLength) {
        m_error = u"%1: the text for row %2, column %3 is longer than %4 characters"_s.arg(m_path)
                      .arg(row)
                      .arg(column)
                      .arg(MaxStringLength);
        return false;
    }
    return check(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                        text.toUtf8().constData(), format(style)),
                 u"row %1, column %2"_s.arg(row).arg(column));
}

bool XlsxWriter::writeNumber(int row, int column, double value, int style)
{
    if (!ready(row, column))
        return false;
    if (!std::isfinite(value)) {
        m_error = u"%1: the number for row %2, column %3 is not finite"_s.arg(m_path).arg(row).arg(column);
        return false;
    }
    return check(
        worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, format(style)),
        u"row %1, column %2"_s.arg(row).arg(column));
}

bool XlsxWriter::setColumnWidth(int column, double width)
{
    if (!ready(1, column))
        return false;
    // A one-column range, first and last both column - 1; nullptr leaves the column's format
    // alone.
    return check(worksheet_set_column(m_sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr),
                 u"the width of column %1"_s.arg(column));
}

bool XlsxWriter::setRowStyle(int row, int style)
{
    if (!ready(row, 1))
        return false;
    // LXW_DEF_ROW_HEIGHT keeps the default height, so only the format changes.
    return check(worksheet_set_row(m_sheet, lxw_row_t(row - 1), LXW_DEF_ROW_HEIGHT, format(style)),
                 u"the format of row %1"_s.arg(row));
}

bool XlsxWriter::close()
{
    // A second close() just repeats the outcome of the first.
    if (m_closed)
        return !hasError();
    // Set before any step, so later calls are refused and the destructor does not discard again;
    // each failure path below calls discard() itself.
    m_closed = true;
    if (hasError()) {
        discard();
        return false;
    }
    if (!m_sheet && !addSheet()) { // a workbook needs at least one sheet to open anywhere
        discard();
        return false;
    }
    // workbook_close writes the file and frees the workbook whatever its outcome.
    const lxw_error status = workbook_close(m_workbook);
    // workbook_close has freed these, so the discard() below only removes the temporary file.
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (!check(status, u"writing the workbook"_s)) {
        discard();
        return false;
    }
    // The temporary file was created private to the user; give the workbook the
    // permissions of the file it replaces, or the usual ones of a new document.
    const QFileInfo existing(m_path);
    // The permissions are set before the rename: a replaced file keeping rw-rw-r-- gives the new
    // workbook rw-rw-r--, and a new file gets rw-r--r--.
    QFile::setPermissions(m_tempPath, existing.exists() ? existing.permissions()
                                                        : QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ReadGroup | QFile::ReadOther);
    std::error_code error;
    // UTF-16 paths avoid a round trip through the local 8-bit encoding; std::filesystem::rename
    // replaces an existing target.
    std::filesystem::rename(std::filesystem::path(m_tempPath.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error) {
        m_error = u"%1: cannot move the written workbook into place: %2"_s.arg(
            m_path, QString::fromLocal8Bit(error.message()));
        discard();
        return false;
    }
    // The temporary name is now the target, so it is forgotten.
    m_tempPath.clear();
    return true;
}

} // namespace plu::exchange
