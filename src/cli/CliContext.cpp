// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliContext.h"

#include "core/app/CommSettings.h"
#include "core/comm/SerialPorts.h"
#include "core/lang/Language.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"

#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

CliContext::CliContext()
    : m_out(stdout)
    , m_err(stderr)
{}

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
    m_dm = std::make_unique<app::HomeDatabases>(resolved);
    if (!m_dm->open()) {
        fail(m_dm->errorString());
        m_dm.reset();
        return false;
    }
    return loadLanguage();
}

bool CliContext::useShippedLanguage()
{
    QString error;
    const std::optional<lang::ShippedLanguages> shipped = lang::ShippedLanguages::load(&error);
    const auto texts = shipped && langOption ? shipped->uiTexts(*langOption) : std::nullopt;
    return texts && lang::UiText::install(*texts);
}

bool CliContext::loadLanguage()
{
    lang::Language& language = m_dm->language();
    QString error;
    // Like the windows: a default language that cannot be used is reported, "001" serves.
    if (!language.init(&error))
        fail(error);
    const QString code = langOption.value_or(language.code());
    if (!language.db().hasLanguage(code)) {
        fail(u"--lang: the language database of this home has no language \"%1\""_s.arg(code));
        return false;
    }
    if (!lang::ReadConstString(language.db(), code, &error)) {
        fail(error);
        return false;
    }
    return true;
}

comm::LinkSettings CliContext::linkSettings()
{
    const app::CommSettings stored = app::CommSettings::load(m_dm->config(), m_dm->home().path());
    QStringList ports;
    // Only a home with the old index alone needs the port list (it counts in list order).
    if (stored.comm_COM > 0 && stored.serialPort.isEmpty() && !link.udpHost && !link.serialDevice)
        ports = comm::serialPortPaths(comm::listSerialPorts());
    comm::LinkSettings settings = comm::LinkSettings::fromConfig(stored, ports);
    app::IniFile ini(m_dm->home().iniPath());
    ini.load();
    settings.readTiming(ini);

    if (link.udpHost) {
        settings.useUdp = true;
        settings.udpHost = *link.udpHost;
        settings.udpPort = link.udpPort.value_or(comm::LinkSettings::DefaultUdpPort);
    }
    if (link.serialDevice) {
        settings.useUdp = false;
        settings.serialPort = *link.serialDevice;
    }
    if (link.baudRate)
        settings.maxBaudRate = *link.baudRate;
    if (link.timeoutMs)
        settings.timeoutMs = *link.timeoutMs;
    if (link.scaleNo)
        settings.scaleNo = *link.scaleNo;
    return settings;
}

void CliContext::fail(const QString& message)
{
    m_err << u"scaledesk-cli: "_s << message << Qt::endl;
}

void CliContext::printJson(const QJsonObject& object)
{
    m_out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << Qt::endl;
}
