// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lang/UiKey.h"
#include "core/lang/UiTextKeys.h"
#include "core/tables/TableRecords.h"

#include <QStringView>
#include <QtGlobal>

#include <span>

namespace tables {

/// The fixed facts of one settings table: its names, its wire commands, its texts and its
/// size. Whatever differs between the six tables only as data is read from here.
struct TableDescription
{
    TableKind kind;
    /// The name the command line gives the table ("clerk", "dept", ...).
    QStringView cliName;
    /// The image's file name under Data/ of the home ("Clerk.hex", ...).
    QStringView imageFileName;
    /// What a download sends, and P1 of its first block.
    quint8 downloadCommand;
    quint32 downloadFirstAddress;
    /// What an upload asks for; the scale's reply blocks carry the same byte.
    quint8 uploadCommand;
    quint32 uploadFirstAddress;
    /// The table's label in a download job (the progress window shows it as the table passes).
    lang::UiKey downloadLabel;
    /// The progress window's label when a download starts.
    lang::UiKey downloadProgressLabel;
    /// The table's label in an upload job and in the progress window of an upload.
    lang::UiKey uploadLabel;
    /// The number a save of the table gives LastSavedTable.
    int lastSavedTable;
    /// The grid rows (1 to shownRows) the table shows.
    int shownRows;
    /// The default-value list (1 or 2) the table is; 0 for the other tables.
    int defaultList;
};

/// The description of kind.
const TableDescription& describe(TableKind kind);

/// The six descriptions, in the order of TableKind.
std::span<const TableDescription> tableDescriptions();

} // namespace tables
