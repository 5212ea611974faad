// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliContext.h"

#include "core/lang/Language.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"

#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

CliContext::CliContext()
    : m_out(stdout)
    , m_err(stderr)
{}

app::AppHome CliContext::home() const
{
    // Uses homeOption and executableDir as they stand, so both must be set before the first call.
    return app::AppHome::resolve(homeOption, executableDir);
}

// A missing config file fails before any workspace exists. A failed open resets the pointer, so
// m_workspace is either null or opened. The overrides in link are applied only after a successful
// open, then the language is loaded.
bool CliContext::openHome()
{
    const app::AppHome resolved = home();
    if (!resolved.hasConfigFile()) {
        fail(lang::UiText::text(lang::key::STR_CFGFILE_LOST) + u" ("_s + resolved.iniPath() + u')');
        return false;
    }
    m_workspace = std::make_unique<app::Workspace>(resolved);
    if (!m_workspace->open()) {
        fail(m_workspace->errorString());
        m_workspace.reset();
        return false;
    }
    m_workspace->setOverrides(link);
    return loadLanguage();
}

bool CliContext::useShippedLanguage()
{
    const codec::Result<lang::ShippedLanguages> shipped = lang::ShippedLanguages::load();
    // Empty when loading the shipped languages fails or no --lang was given.
    const auto texts = shipped && langOption ? shipped.value().uiTexts(*langOption) : std::nullopt;
    return texts && lang::UiText::install(*texts);
}

bool CliContext::loadLanguage()
{
    lang::Language& language = m_workspace->databases().language();
    // Like the windows: a default language that cannot be used is reported, "001" serves.
    const codec::Result<void> initialised = language.init();
    // A failed init is reported but does not stop loading.
    if (!initialised)
        fail(initialised.error());
    // --lang takes precedence over the language code stored in the database.
    const QString code = langOption.value_or(language.code());
    if (!language.db().hasLanguage(code)) {
        fail(u"--lang: the language database of this home has no language \"%1\""_s.arg(code));
        return false;
    }
    const codec::Result<void> texts = lang::readConstString(language.db(), code);
    if (!texts) {
        fail(texts.error());
        return false;
    }
    return true;
}

void CliContext::fail(const QString& message)
{
    // Each error line starts with the tool's name.
    m_err << u"scaledesk-cli: "_s << message << Qt::endl;
}

void CliContext::printJson(const QJsonObject& object)
{
    // Compact form prints the whole object on a single line.
    m_out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << Qt::endl;
}
