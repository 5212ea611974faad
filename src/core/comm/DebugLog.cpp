#include "comm/DebugLog.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace comm {

namespace {
constexpr int BytesPerLine = 16;

QString hexByte(quint8 byte)
{
    return QString::number(byte, 16).rightJustified(2, u'0');
}
} // namespace

DebugLog::DebugLog()
    : m_clock([] { return QDateTime::currentDateTime(); })
{}

QString DebugLog::timeStamp(const QDateTime& time)
{
    return time.toString(u" yy-MM-dd hh:mm:ss zzz "_s);
}

QStringList DebugLog::dumpLines(QByteArrayView bytes, const Mask& mask)
{
    QStringList lines;
    for (qsizetype start = 0; start < bytes.size(); start += BytesPerLine) {
        QString hex = u"    "_s;
        QString text;
        for (int i = 0; i < BytesPerLine; ++i) {
            const qsizetype index = start + i;
            if (index < bytes.size()) {
                const quint8 byte = quint8(bytes[index]);
                const bool hidden = mask && mask(index);
                hex += hidden ? u"** "_s : hexByte(byte) + u' ';
                text += hidden ? QChar(u'*') : byte > 0x20 ? QChar(char16_t(byte)) : QChar(u' ');
            } else {
                // Padding keeps the columns of a short last line under those of full lines.
                hex += u"   "_s;
                text += u' ';
            }
            if (i == 7)
                hex += u"   "_s;
        }
        lines << hex + u"    ;"_s + text;
    }
    return lines;
}

void DebugLog::addString(const QString& text)
{
    m_lines << text;
}

void DebugLog::addBuffer(QByteArrayView bytes, const Mask& mask)
{
    m_lines << dumpLines(bytes, mask);
}

void DebugLog::addSent(QByteArrayView frame, const Mask& mask)
{
    m_lines << u"发送%1字节数据"_s.arg(frame.size()) + now();
    addBuffer(frame, mask);
}

void DebugLog::addReceived(QByteArrayView bytes, const Mask& mask)
{
    m_lines << u"接收到%1字节数据"_s.arg(bytes.size()) + now();
    addBuffer(bytes, mask);
}

void DebugLog::addOpened(const QString& port)
{
    m_lines << u"打开"_s + port + now();
}

void DebugLog::addClosed(const QString& port)
{
    m_lines << u"关闭"_s + port + now();
}

bool DebugLog::save(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (const QString& line : m_lines) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace comm
