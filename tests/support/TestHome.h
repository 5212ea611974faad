// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

/// A throw-away home folder with the shipped iap.ini (its datafile optionally replaced).
class TestHome
{
public:
    /// datafile empty keeps the shipped scales.db.
    explicit TestHome(const QString& datafile = {});
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    /// The shipped data folder (data/ of the source tree).
    static QString shippedDataDir();

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
