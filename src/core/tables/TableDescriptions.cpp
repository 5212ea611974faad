// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableDescriptions.h"

#include "core/tables/TableDecoders.h"

#include <array>

namespace tables {

namespace {

/// P1 of the first block of every table download and upload.
constexpr quint32 DownloadFirstAddress = 0xFF000001;
constexpr quint32 UploadFirstAddress = 0x1000001;

namespace key = lang::key;

// Rows are in TableKind order because describe() indexes by the enum's value. A new kind needs its
// row at the matching position, or the static_assert below stops the build. The last three numbers
// of a row are lastSavedTable, shownRows and defaultList.
constexpr std::array<TableDescription, 6> descriptions = {{
    {TableKind::Clerk, u"clerk", u"Clerk.hex", 0x0E, DownloadFirstAddress, ClerkReply, UploadFirstAddress,
     key::STR_DL_CLERK, key::STR_DL_CLERK, key::STR_UP_CLERK, 1, ClerkTable::ShownRows, 0},
    {TableKind::Dept, u"dept", u"Dept.hex", 0x0F, DownloadFirstAddress, DeptReply, UploadFirstAddress,
     key::STR_DL_DEPT, key::STR_DL_DEPT, key::STR_UP_DEPT, 4, DeptTable::ShownRows, 0},
    {TableKind::Division, u"division", u"DeptType.hex", 0x0D, DownloadFirstAddress, DivisionReply,
     UploadFirstAddress, key::STR_DL_DIVISION1, key::STR_DL_DIVISION, key::STR_UP_DPTTYPE, 3,
     DivisionTable::ShownRows, 0},
    {TableKind::Promoter, u"promoter", u"Busin.hex", 0x10, DownloadFirstAddress, PromoterReply,
     UploadFirstAddress, key::STR_DL_PROMOTOR1, key::STR_DL_PROMOTOR, key::STR_UP_PROMOTOR, 2,
     PromoterTable::ShownRows, 0},
    // Each default list under its own name, not as "department data".
    {TableKind::Default1, u"default1", u"Default1.hex", 0x40, DownloadFirstAddress, Default1Reply,
     UploadFirstAddress, key::STR_DL_DEFAULT1, key::STR_DL_DEFAULT1, key::STR_UP_DEFAULT1, 4,
     DefaultTable::ShownRows, 1},
    {TableKind::Default2, u"default2", u"Default2.hex", 0x41, DownloadFirstAddress, Default2Reply,
     UploadFirstAddress, key::STR_DL_DEFAULT2, key::STR_DL_DEFAULT2, key::STR_UP_DEFAULT2, 4,
     DefaultTable::ShownRows, 2},
}};

// Runs at compile time. Row i must describe the kind whose value is i; for example, Division (2)
// must be at index 2.
constexpr bool inKindOrder()
{
    for (size_t i = 0; i < descriptions.size(); ++i)
        if (int(descriptions[i].kind) != int(i))
            return false;
    return true;
}
static_assert(inKindOrder(), "describe() indexes the table by TableKind");

} // namespace

const TableDescription& describe(TableKind kind)
{
    // at() throws std::out_of_range for a value outside the six kinds instead of reading past the
    // array.
    return descriptions.at(size_t(kind));
}

std::span<const TableDescription> tableDescriptions()
{
    // The span views the static array, so it stays valid for the whole run.
    return descriptions;
}

} // namespace tables
