// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/AppHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace app {

AppHome::AppHome(const QString& path, Source source)
    : m_path(QDir::cleanPath(QDir(path).absolutePath()))
    , m_source(source)
{}

AppHome AppHome::resolve(const QString& homeOption, const QString& executableDir)
{
    if (!homeOption.isEmpty())
        return AppHome(homeOption, Source::Option);
    const QString fromEnvironment = qEnvironmentVariable("SCALEDESK_HOME");
    if (!fromEnvironment.isEmpty())
        return AppHome(fromEnvironment, Source::Environment);
    if (!executableDir.isEmpty() && QFileInfo::exists(QDir(executableDir).filePath(u"iap.ini"_s)))
        return AppHome(executableDir, Source::Portable);

    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // First start: give the user a working home made from the installed defaults. A
    // folder that exists already is left alone, so a lost iap.ini is reported, not masked.
    if (!QFileInfo::exists(userData)) {
        const codec::Result<void> seeded = seed(userData, installedDataDir(executableDir));
        if (!seeded)
            qWarning("Cannot prepare the home folder %s: %s", qUtf8Printable(userData),
                     qUtf8Printable(seeded.error()));
    }
    return AppHome(userData, Source::UserData);
}

QString AppHome::installedDataDir(const QString& executableDir)
{
    const QString fromEnvironment = qEnvironmentVariable("SCALEDESK_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (executableDir.isEmpty())
        return QString::fromUtf8(SCALEDESK_DATA_BUILD_DIR);
    // Relative to the program, so that an unpacked or moved installation runs in place.
    const QString installed =
        QDir::cleanPath(QDir(executableDir).absoluteFilePath(QString::fromUtf8(SCALEDESK_DATA_FROM_BIN)));
    if (QFileInfo::exists(QDir(installed).filePath(u"iap.ini"_s)))
        return installed;
    // A program of this build tree reads the source tree's data; an installed one never
    // does, so a file missing from an installation shows at once.
    const QString buildTree = QDir::cleanPath(QString::fromUtf8(SCALEDESK_BUILD_TREE)) + u'/';
    if ((QDir::cleanPath(QDir(executableDir).absolutePath()) + u'/').startsWith(buildTree))
        return QString::fromUtf8(SCALEDESK_DATA_BUILD_DIR);
    return installed;
}

codec::Result<void> AppHome::seed(const QString& folder, const QString& dataDir)
{
    const QDir source(dataDir);
    if (!source.exists(u"iap.ini"_s))
        return codec::Result<void>::failure(u"no installed iap.ini in "_s +
                                            QDir::toNativeSeparators(dataDir));
    if (!QDir().mkpath(folder))
        return codec::Result<void>::failure(u"cannot create "_s + QDir::toNativeSeparators(folder));
    const QStringList files = source.entryList(QDir::Files);
    for (const QString& name : files) {
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(source.filePath(name), target))
            return codec::Result<void>::failure(u"cannot copy "_s + name + u" to "_s +
                                                QDir::toNativeSeparators(folder));
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
    return codec::Result<void>::success();
}

QString AppHome::filePath(QStringView name) const
{
    return QDir(m_path).filePath(name.toString());
}

bool AppHome::hasConfigFile() const
{
    return QFileInfo(iniPath()).isFile();
}

} // namespace app
