// The programs' log lines: debug and information messages to standard output
// as they are; warnings and worse to standard error, once per prefix, as
// "<prefix>hh:mm:ss: text". Lines of different threads never mix.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QStringList>
#include <QtGlobal>

namespace ProgramLog
{
// One standard-error line without its line feed: "<prefix>hh:mm:ss: text".
QByteArray Raw_ErrorLine(const QString &clstrPrefix, const QTime &clTime, const QByteArray &clText);
void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes);
} // namespace ProgramLog
