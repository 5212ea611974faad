// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"

#include "core/storage/AppHome.h"
#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace testsupport {

TestHome::TestHome(const QString& datafile)
{
    // Any failure here or in saving ends the whole test program through qFatal instead of
    // returning an invalid home.
    const codec::Result<void> seeded = app::AppHome::seed(m_dir.path(), shippedDataDir());
    if (!seeded)
        qFatal("cannot seed a test home: %s", qUtf8Printable(seeded.error()));
    if (!datafile.isEmpty()) {
        app::IniFile ini(m_dir.filePath(u"iap.ini"_s));
        // Loading first lets the save keep the seeded settings and change only SYSTEM/datafile.
        ini.load();
        ini.setValue(u"SYSTEM", u"datafile", datafile);
        if (!ini.save())
            qFatal("cannot write the test iap.ini");
    }
}

QString TestHome::shippedDataDir()
{
    return app::AppHome::installedDataDir({});
}

} // namespace testsupport
