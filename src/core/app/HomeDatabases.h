// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/StartupFlags.h"
#include "core/lang/Language.h"
#include "core/storage/AppHome.h"
#include "core/storage/Config.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <memory>

namespace app {

/// The data module: opens the language database and the main database of a home folder
/// (creating or migrating their tables, and bringing the shipped languages into the
/// language database), and reads the start-up flags of iap.ini.
/// Lives as long as the program; its connections belong to the thread that opened them.
class HomeDatabases
{
public:
    /// connectionPrefix names this module's connections ("<prefix>.main", "<prefix>.lang").
    explicit HomeDatabases(AppHome home, QString connectionPrefix = QStringLiteral("scaledesk"));
    ~HomeDatabases();
    HomeDatabases(const HomeDatabases&) = delete;
    HomeDatabases& operator=(const HomeDatabases&) = delete;

    /// Opens Language.db and brings the shipped languages into it (a new home starts in
    /// the language of the default QLocale), reads SYSTEM of iap.ini, then opens the main
    /// database named by datafile. Returns false with errorString() when a database cannot
    /// be opened.
    bool open();
    QString errorString() const { return m_error; }

    const AppHome& home() const { return m_home; }
    const StartupFlags& flags() const { return m_flags; }
    /// Where the main database lives; other threads open their own connection to it.
    const DatabaseLocation& mainLocation() const { return m_mainLocation; }
    /// The main database as named in messages (a URL never shows its password).
    QString curDbFile() const { return m_mainLocation.displayName(); }

    QString mainConnection() const { return m_prefix + QStringLiteral(".main"); }
    QString languageConnection() const { return m_prefix + QStringLiteral(".lang"); }
    /// The Config accessors on this module's main connection.
    Config config() const { return Config(mainConnection()); }
    /// The language of the running program, on this module's language connection; valid
    /// after a successful open().
    lang::Language& language() { return *m_language; }

private:
    bool openDatabase(const QString& name, const DatabaseLocation& location, Schema::Kind kind);

    AppHome m_home;
    QString m_prefix;
    StartupFlags m_flags;
    DatabaseLocation m_mainLocation;
    QString m_error;
    std::unique_ptr<lang::Language> m_language;
};

} // namespace app
