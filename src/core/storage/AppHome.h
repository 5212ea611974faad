// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QString>

namespace app {

/// The program's home folder: it holds iap.ini, the databases, Data/, ErrMsg.ini,
/// debug.log and every other file the program reads or writes.
class AppHome
{
public:
    /// Where the home folder came from.
    enum class Source
    {
        Option,
        Environment,
        Portable,
        UserData
    };

    AppHome() = default;
    AppHome(const QString& path, Source source);

    /// Picks the home folder: the --home option, else SCALEDESK_HOME, else the
    /// executable's folder when it holds iap.ini (a portable install), else the user's
    /// data folder, which is seeded from the installed defaults the first time it is used.
    static AppHome resolve(const QString& homeOption, const QString& executableDir);

    /// The folder of installed defaults (iap.ini, ErrMsg.ini, the user guides):
    /// SCALEDESK_DATA_DIR when set, else ../share/scaledesk from the executable's folder
    /// when it holds iap.ini, else the source tree's data folder for a program of this
    /// build tree (or no executable folder), else that ../share/scaledesk all the same.
    static QString installedDataDir(const QString& executableDir);

    /// Copies the installed top-level data files into folder, creating it; files already
    /// there are kept. Fails when a copy fails.
    static codec::Result<void> seed(const QString& folder, const QString& dataDir);

    QString path() const { return m_path; }
    Source source() const { return m_source; }
    /// A file or folder of the home, name relative to it ("/" separated).
    QString filePath(QStringView name) const;
    /// iap.ini of this home.
    QString iniPath() const { return filePath(u"iap.ini"); }
    /// Whether iap.ini is there; without it the program does not start.
    bool hasConfigFile() const;

private:
    QString m_path;
    Source m_source = Source::Option;
};

} // namespace app
