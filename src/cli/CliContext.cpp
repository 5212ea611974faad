#include "CliContext.h"

#include "lang/UiText.h"

#include <cstdio>

using namespace Qt::StringLiterals;

CliContext::CliContext()
    : m_out(stdout)
    , m_err(stderr)
{
}

app::AppHome CliContext::home() const
{
    return app::AppHome::resolve(homeOption, executableDir);
}

bool CliContext::openHome()
{
    const app::AppHome resolved = home();
    if (!resolved.hasConfigFile()) {
        fail(lang::UiText::text(u"STR_CFGFILE_LOST") + u" ("_s + resolved.iniPath() + u')');
        return false;
    }
    m_dm = std::make_unique<app::DmMain>(resolved);
    if (!m_dm->open()) {
        fail(m_dm->errorString());
        m_dm.reset();
        return false;
    }
    return true;
}

void CliContext::fail(const QString& message)
{
    m_err << u"scaledesk-cli: "_s << message << Qt::endl;
}
