// Whole-file replacement of the recorder's own files (status file, settings
// a viewer uploads): a reader sees the old or the new content, never a part.
#pragma once

#include <QByteArray>
#include <QString>

namespace RecordFileReplace
{
// Writes clData as the new file at clstrPath, readable and writable by the
// owner only whatever umask the recorder inherited, and commits it by
// rename. A symbolic link at the path is replaced, never followed. false
// when it could not be written; the previous file then stays as it was.
bool Raw_Replace_Private(const QString &clstrPath, const QByteArray &clData);
// Keeps a copy of the present file as "<path>.bak", then replaces the file
// as above. false when the new file could not be written.
bool Raw_Replace_With_Backup(const QString &clstrPath, const QByteArray &clData);
} // namespace RecordFileReplace
