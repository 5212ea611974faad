// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace plu::exchange {

/// How a cell or row looks. Only what the exports need.
struct CellStyle
{
    QString fontName;
    std::optional<quint32> fontColor; ///< 0xRRGGBB
    QString numberFormat;             ///< "@" keeps a cell as text when the user edits it
    bool bold = false;
};

/// Writes an .xlsx workbook with libxlsxwriter. The workbook is built under a temporary
/// name beside the target and renamed over it only when close() succeeds, so a failed
/// write never leaves a half file under the target's name. The first failure is kept:
/// later calls do nothing and close() reports it. Rows and columns count from 1.
class XlsxWriter
{
public:
    /// Starts a workbook to be stored at path.
    explicit XlsxWriter(QString path);
    /// Drops a workbook that was not closed, with its temporary file.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    /// Adds a worksheet and makes it the one the write calls fill. An empty name gives
    /// the usual "Sheet1", "Sheet2", ...
    bool addSheet(const QString& name = {});

    /// Registers a style; the result is the id that the write calls take.
    int addStyle(const CellStyle& style);

    /// Writes a text cell (at most 32767 characters, as spreadsheets allow).
    bool writeString(int row, int column, const QString& text, int style = NoStyle);
    /// Writes a number cell; NaN and infinities are refused.
    bool writeNumber(int row, int column, double value, int style = NoStyle);
    /// Sets the width of a column in characters.
    bool setColumnWidth(int column, double width);
    /// Gives a whole row a style (cells written without a style of their own take it).
    bool setRowStyle(int row, int style);

    /// Writes the workbook and moves it to its place. Returns false with errorString() on
    /// any failure, including one of the calls before.
    bool close();

    QString errorString() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }

    static constexpr int NoStyle = -1;

private:
    bool ready(int row, int column);
    bool check(int status, const QString& what);
    lxw_format* format(int style) const;
    void discard();

    QString m_path;
    QString m_tempPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QList<lxw_format*> m_formats;
    QString m_error;
    bool m_closed = false;
};

} // namespace plu::exchange
