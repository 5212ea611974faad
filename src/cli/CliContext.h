#pragma once

#include "app/AppHome.h"
#include "app/DmMain.h"

#include <QTextStream>

#include <memory>

/// What every command works with: the global options, the home folder and, for commands
/// that need it, the opened data module; and the output streams.
class CliContext
{
public:
    CliContext();

    QString homeOption;
    QString executableDir;

    /// Resolves the home folder (no files are touched).
    app::AppHome home() const;
    /// Opens the home's databases; reports STR_CFGFILE_LOST or the database error on
    /// stderr and returns false when it cannot.
    bool openHome();
    app::DmMain& dm() { return *m_dm; }

    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }
    /// Writes "scaledesk-cli: " and the message to stderr.
    void fail(const QString& message);

private:
    std::unique_ptr<app::DmMain> m_dm;
    QTextStream m_out;
    QTextStream m_err;
};
