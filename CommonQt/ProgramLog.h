// The programs' log lines: debug and information messages to standard output
// as they are; warnings and worse to standard error, once per prefix, as
// "<prefix>hh:mm:ss: text". Lines of different threads never mix.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

namespace ProgramLog
{
// One standard-error line without its line feed: "<prefix>hh:mm:ss: text".
QByteArray Raw_ErrorLine(const QString &clstrPrefix, const QTime &clTime, const QByteArray &clText);
void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes);
// Every line of the message once, as "<prefix>hh:mm:ss: text" (a line that
// begins with its own "hh:mm:ss: " keeps that one): debug and information
// messages to standard output, warnings and worse to standard error.
void WriteStamped(QtMsgType eType, const QString &clstrMessage, const QString &clstrPrefix);
} // namespace ProgramLog
