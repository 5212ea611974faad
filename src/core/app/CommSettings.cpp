#include "app/CommSettings.h"

#include "app/Config.h"
#include "app/Database.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace app {

namespace {
constexpr auto Communication = u"COMMUNICATION";
constexpr auto PluAttribute = u"PLUATTRIBUTE";
} // namespace

CommSettings CommSettings::load(const Config& config, const QString& homeDir)
{
    CommSettings s;
    s.comm_COM = config.ReadConfigInt(Communication, u"COM", s.comm_COM);
    s.comm_BaudRate = config.ReadConfigInt(Communication, u"BAUDRATE", s.comm_BaudRate);
    s.comm_USEUDP = config.ReadConfigBool(Communication, u"USEUDP", s.comm_USEUDP);
    s.comm_IP = config.ReadConfigString(Communication, u"IP", s.comm_IP);
    s.comm_port = config.ReadConfigString(Communication, u"PORT", s.comm_port);
    s.comm_TimeOut = config.ReadConfigInt(Communication, u"TIMEOUT", s.comm_TimeOut);
    s.scale_NO = config.ReadConfigInt(Communication, u"SCALENO", s.scale_NO);
    s.plu_FileName = QDir(homeDir).filePath(config.ReadConfigString(u"SYSTEM", u"PLUFILE", u"pludata.dat"_s));
    s.PluNum = config.ReadConfigInt(PluAttribute, u"PluNum", s.PluNum);
    return s;
}

bool CommSettings::save(Config& config) const
{
    Transaction transaction(Database::connection(config.connectionName()));
    const bool written = config.WriteConfigInt(Communication, u"COM", comm_COM)
        && config.WriteConfigInt(Communication, u"BAUDRATE", comm_BaudRate)
        && config.WriteConfigBool(Communication, u"USEUDP", comm_USEUDP)
        && config.WriteConfigString(Communication, u"IP", comm_IP)
        && config.WriteConfigString(Communication, u"PORT", comm_port)
        && config.WriteConfigInt(Communication, u"TIMEOUT", comm_TimeOut)
        && config.WriteConfigInt(Communication, u"SCALENO", scale_NO)
        && config.WriteConfigInt(PluAttribute, u"PluNum", PluNum);
    return written && transaction.commit();
}

} // namespace app
