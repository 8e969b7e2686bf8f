// Fixture databases for the stored-location tests: records imported through a
// session as the import thread stores them, frames corrupted in place, and
// a look at the program's threads.
#pragma once

#include "QDeviceInstanceSql.h"
#include "SqlStoreTestSupport.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace SqlInstanceTest
{
using namespace SqlStoreTest;

// Flips one byte inside a stored frame, so that its CRC no longer fits.
inline void CorruptFrame(CSQLsession &clSession, const QString &clstrTable, const QString &clstrColumn,
                         const QString &clstrKey, quint32 ulKey)
{
  QMutexLocker clLock(&clSession.Mutex());
  QSqlDatabase &clDb = *static_cast<QSqlDatabase *>(clSession.Driver());
  QSqlQuery clRead(clDb);
  ASSERT_TRUE(
      clRead.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(clstrColumn, clstrTable, clstrKey).arg(ulKey)));
  ASSERT_TRUE(clRead.next()) << clstrTable.toStdString() << " " << ulKey;
  QByteArray clFrame = clRead.value(0).toByteArray();
  clRead.finish();
  ASSERT_GT(clFrame.size(), 40);
  clFrame[clFrame.size() / 2] = char(clFrame[clFrame.size() / 2] ^ 0x5A);
  QSqlQuery clWrite(clDb);
  ASSERT_TRUE(clWrite.prepare(
      QStringLiteral("UPDATE %1 SET %2 = :frame WHERE %3 = %4").arg(clstrTable, clstrColumn, clstrKey).arg(ulKey)));
  clWrite.bindValue(QStringLiteral(":frame"), clFrame);
  ASSERT_TRUE(clWrite.exec()) << clWrite.lastError().text().toStdString();
}

// Threads of this process, as the kernel lists them.
inline int ThreadCount()
{
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The measurement times of a job data set, from item 4 on.
inline QList<qint64> Times(const QList<StructMonitorFileFormat> &clItems)
{
  QList<qint64> clTimes;
  for (qsizetype i = 4; i < clItems.size(); ++i)
    clTimes.append(clItems[i].stMeasurement.tMeasureTime);
  return clTimes;
}

inline QList<EnumMonitorFileFormat> Kinds(const QList<StructMonitorFileFormat> &clItems)
{
  QList<EnumMonitorFileFormat> clKinds;
  for (const StructMonitorFileFormat &stItem : clItems)
    clKinds.append(stItem.eKind);
  return clKinds;
}
} // namespace SqlInstanceTest
