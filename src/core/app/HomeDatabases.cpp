// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/HomeDatabases.h"

#include "core/lang/ShippedLanguages.h"
#include "core/storage/IniFile.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace app {

HomeDatabases::HomeDatabases(AppHome home, QString connectionPrefix)
    : m_home(std::move(home))
    , m_prefix(std::move(connectionPrefix))
{}

HomeDatabases::~HomeDatabases()
{
    // The language lookups hold prepared statements on the language connection.
    m_language.reset();
    Database::close(mainConnection());
    Database::close(languageConnection());
}

bool HomeDatabases::open()
{
    // open() may run again. It clears the last error and drops the previous language lookups
    // before reopening.
    m_error.clear();
    m_language.reset();
    DatabaseLocation language;
    language.filePath = m_home.filePath(u"Language.db");
    // The language database is opened and migrated first, and the shipped languages are merged
    // into it. Only then is the Language object built on it.
    if (!openDatabase(languageConnection(), language, Schema::Kind::Language))
        return false;
    const codec::Result<lang::ShippedLanguages> shipped = lang::ShippedLanguages::load();
    if (!shipped) {
        m_error = shipped.error();
        return false;
    }
    const codec::Result<void> applied =
        shipped.value().apply(Database::connection(languageConnection()), QLocale());
    if (!applied) {
        m_error = applied.error();
        return false;
    }
    m_language = std::make_unique<lang::Language>(languageConnection());

    // iap.ini is read only after the language database is ready. A read failure returns with the
    // ini path in front of the reason.
    IniFile ini(m_home.iniPath());
    if (!ini.load()) {
        m_error = m_home.iniPath() + u": "_s + ini.errorString();
        return false;
    }
    m_flags = StartupFlags::read(ini);

    // datafile is resolved against the home folder to find the main database.
    m_mainLocation = DatabaseLocation::fromDatafile(m_flags.datafile, m_home.path());
    return openDatabase(mainConnection(), m_mainLocation, Schema::Kind::Main);
}

bool HomeDatabases::openDatabase(const QString& name, const DatabaseLocation& location, Schema::Kind kind)
{
    const codec::Result<void> opened = Database::open(name, location);
    if (!opened) {
        m_error = opened.error();
        return false;
    }
    const codec::Result<void> migrated = Schema::migrate(Database::connection(name), kind);
    if (!migrated) {
        // A migration error is prefixed with the database's display name. An open error is passed
        // on as Database::open() gave it.
        m_error = location.displayName() + u": "_s + migrated.error();
        return false;
    }
    return true;
}

} // namespace app
