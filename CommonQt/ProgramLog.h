// The programs' log lines: debug and information messages to standard output
// as they are; warnings and worse to standard error, once per prefix, as
// "<prefix>hh:mm:ss: text". Lines of different threads never mix.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ProgramLog
{
void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes);
} // namespace ProgramLog
