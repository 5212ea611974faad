// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/HomeDatabases.h"
#include "core/comm/LinkSettings.h"
#include "core/storage/AppHome.h"

#include <QJsonObject>
#include <QTextStream>

#include <memory>
#include <optional>

/// Link options of the command line; each one given replaces the home's COMMUNICATION row.
struct LinkOptions
{
    std::optional<int> scaleNo;
    std::optional<QString> udpHost;
    std::optional<quint16> udpPort;
    std::optional<QString> serialDevice;
    std::optional<int> baudRate;
    std::optional<int> timeoutMs;
};

/// What every command works with: the global options, the home folder and, for commands
/// that need it, the opened data module; and the output streams.
class CliContext
{
public:
    CliContext();

    QString homeOption;
    QString executableDir;
    LinkOptions link;
    /// --json: the result goes to stdout as one JSON object.
    bool json = false;
    /// --lang: the language of this run's messages, in place of the home's current language.
    std::optional<QString> langOption;

    /// Resolves the home folder (no files are touched).
    app::AppHome home() const;
    /// Puts the shipped interface texts of --lang in place, for the messages printed before
    /// a home is open (or without one); false when --lang names no shipped language.
    bool useShippedLanguage();
    /// Opens the home's databases and loads the interface texts of its current language, as
    /// the windows do, or of --lang; reports STR_CFGFILE_LOST, the database error or a
    /// language the home does not have on stderr and returns false when it cannot.
    bool openHome();
    app::HomeDatabases& dm() { return *m_dm; }

    /// The link settings of a job: the home's COMMUNICATION rows and the pauses of iap.ini,
    /// then the command-line options. Needs an opened home.
    comm::LinkSettings linkSettings();

    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }
    /// Writes "scaledesk-cli: " and the message to stderr.
    void fail(const QString& message);
    /// Prints object as one line of compact JSON on stdout.
    void printJson(const QJsonObject& object);

private:
    bool loadLanguage();

    std::unique_ptr<app::HomeDatabases> m_dm;
    QTextStream m_out;
    QTextStream m_err;
};
