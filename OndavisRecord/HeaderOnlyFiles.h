// The result saver's look at its record folder when it starts: a run that
// was killed before its writer flushed leaves a file of nothing but its
// header, and such files are removed. Only a file that is certainly this
// recorder's own and abandoned goes:
// - of the saver's own names, a plain file (never a link), of the user the
//   recorder runs as and still writable by it;
// - no writer holds it: every file writer holds the file's lock while the
//   file is open (OndavisPlatform::HoldFileLock), and the look takes that
//   lock first, without waiting;
// - unchanged for a while and while it is looked at: a copy into the folder
//   or a writer that holds no lock is at work on it otherwise;
// - exactly a whole header that reads as one, of this recorder's location.
// A file that may hold a measurement (damaged or cut off after its header),
// one cut off within its header (its location can not be read) and an empty
// one (emptied in place by another program, as log rotation does) are kept
// and named; the import skips them with a word of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace HeaderOnlyFiles
{
// A file changed within this time may still be copied or written.
constexpr qint64 QuietMs = 10 * 60 * 1000;
// Larger files hold more than a header and are not looked into.
constexpr qint64 MaxLookedAtBytes = 16 * 1024;

struct StructFolder
{
  QString clstrFolder;
  QString clstrBaseName;
  QTimeZone clZone = QTimeZone::utc();
  quint32 ulLocationNr = 0; // the location the recorder records as
  qint64 tNow = 0;          // ms since the epoch, UTC
};

struct StructOutcome
{
  QStringList clstrlRemoved;     // names of the files removed
  QStringList clstrlDamaged;     // kept: damaged or cut off after the header
  QStringList clstrlCutInHeader; // kept: shorter than a whole header, not empty
  QStringList clstrlEmpty;       // kept: 0 bytes
  QString clstrFirstFailure;     // the path of the first file that could not be removed
  QString clstrFirstReason;      // and the system's reason
  int iFailures = 0;
};

// Removes the folder's abandoned header-only files and names what it kept.
StructOutcome Raw_Clean(const StructFolder &stFolder);
} // namespace HeaderOnlyFiles
