// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

namespace lang::detail {

/// One built-in interface text: its key and its default text.
struct UiTextDefault
{
    std::u16string_view key;
    std::u16string_view text;
};

/// The built-in texts in load order; generated from data/lang/uitext-defaults.tsv.
std::span<const UiTextDefault> uiTextDefaults();

} // namespace lang::detail
