#include "SQLsession.h"

#include "SQLadd.h"
#include "SQLcreate.h"
#include "SQLdriver_Sqlite.h"
#include "SQLget.h"
#include "SQLschema.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace
{
QAtomicInteger<quint32> g_ulSessionCounter;
} // namespace

bool SqlError_IsBusy(const QSqlError &clError)
{
  // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
  bool bOk = false;
  const int iCode = clError.nativeErrorCode().toInt(&bOk);
  return bOk && ((iCode & 0xFF) == 5 || (iCode & 0xFF) == 6);
}

CSQLsession::CSQLsession()
    : m_clstrConnection(QStringLiteral("ondavis_sql_%1").arg(g_ulSessionCounter.fetchAndAddRelaxed(1) + 1))
{
}

CSQLsession::~CSQLsession()
{
  Close();
}

QString CSQLsession::Create(const QString &clstrFileName)
{
  return Raw_Open(clstrFileName, true);
}

QString CSQLsession::Open(const QString &clstrFileName)
{
  return Raw_Open(clstrFileName, false);
}

QString CSQLsession::Raw_Open(const QString &clstrFileName, bool bCreate)
{
  Close();

  QMutexLocker clLock(&m_clMutex);
  m_clstrOpenNote.clear();
  m_bOpenBusy = false;
  const QString clstrPrefix = bCreate ? tr("Can not create SQL-DB:") : tr("Can not open SQL-DB:");
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
    return tr("%1 SQLite not supported!").arg(clstrPrefix);

  m_pclDriver = new CSQLdriver_Sqlite(m_clstrConnection);
  QString clstrError;
  if (!m_pclDriver->isValid())
    clstrError = tr("%1 Error while init SQL-Lite driver!").arg(clstrPrefix);
  else if (!m_pclDriver->driver()->hasFeature(QSqlDriver::BLOB))
    clstrError = tr("%1 No support for BLOB datatype!").arg(clstrPrefix);
  else if (!m_pclDriver->driver()->hasFeature(QSqlDriver::Transactions))
    clstrError = tr("%1 No support for transactions!").arg(clstrPrefix);
  // SQLite would make an empty database of a missing file; opening is for
  // files that exist.
  else if (!bCreate && !QFileInfo(clstrFileName).isFile())
    clstrError = tr("%1 Can not open: %2!").arg(clstrPrefix, tr("File not found"));
  else
  {
    m_pclDriver->setDatabaseName(clstrFileName);
    // The open runs on the GUI thread: a lock held by another program fails
    // it at once (the caller waits elsewhere) instead of SQLite's busy wait.
    m_pclDriver->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!m_pclDriver->open())
      clstrError = tr("%1 Can not open: %2!").arg(clstrPrefix, m_pclDriver->lastError().text());
  }

  if (clstrError.isEmpty() && !bCreate)
  {
    // SQLite reads the file only at the first statement; a file that is not
    // a database should fail here, not in the first query of the viewer.
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
    if (!clQuery.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !clQuery.next())
    {
      clstrError = tr("%1 Can not open: %2!").arg(clstrPrefix, clQuery.lastError().text());
      m_bOpenBusy = SqlError_IsBusy(clQuery.lastError());
    }
  }

  if (clstrError.isEmpty() && !bCreate)
  {
    // Any SQLite file opens; only one with the measurement tables is used,
    // and a refused file is left exactly as it was (no index added).
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
    if (!clQuery.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
      clstrError = tr("%1 Can not open: %2!").arg(clstrPrefix, clQuery.lastError().text());
    else
    {
      QSet<QString> clTables;
      while (clQuery.next())
        clTables.insert(clQuery.value(0).toString());
      QStringList clMissing;
      for (const QString &clstrTable : SqlTables_Fixed())
        if (!clTables.contains(clstrTable))
          clMissing.append(clstrTable);
      if (!clMissing.isEmpty())
        clstrError = tr("%1 %2 is not a measurement database (missing: %3)!")
                         .arg(clstrPrefix, clstrFileName, clMissing.join(QStringLiteral(", ")));
    }
  }

  if (clstrError.isEmpty() && bCreate)
  {
    CSQLcreate clCreate(m_pclDriver);
    clstrError = clCreate.CreateTables();
  }

  if (clstrError.isEmpty() && !bCreate)
  {
    Raw_Upgrade_Locked(clstrFileName);
    Raw_Add_Indexes_Locked();
  }

  if (clstrError.isEmpty())
  {
    // Browsing runs on the GUI thread: a lock held by another program
    // fails a read after a moment, and the viewer says so and reads again.
    // Imports and regenerates wait for the lock in their own threads.
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
    if (!clQuery.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(SqlSession_BusyTimeoutMs)))
      qWarning("%s", qUtf8Printable(clQuery.lastError().text()));
  }
  if (clstrError.isEmpty())
  {
    m_pclAdd = new CSQLadd(m_pclDriver);
    m_pclGet = new CSQLget(m_pclDriver);
  }
  else
    Raw_Drop_Locked();
  return clstrError;
}

void CSQLsession::Close()
{
  QMutexLocker clLock(&m_clMutex);
  if (m_pclDriver && m_pclDriver->isOpen() && m_bTransaction)
    Raw_Commit_Locked();
  Raw_Drop_Locked();
}

void CSQLsession::Raw_Drop_Locked()
{
  m_bTransaction = false;
  m_llDataVersion = -1;
  // Their queries must be gone before the connection.
  delete m_pclAdd;
  m_pclAdd = nullptr;
  delete m_pclGet;
  m_pclGet = nullptr;
  if (!m_pclDriver)
    return;
  m_pclDriver->close();
  delete m_pclDriver;
  m_pclDriver = nullptr;
  // Only after the last handle of the connection is gone.
  QSqlDatabase::removeDatabase(m_clstrConnection);
}

void CSQLsession::Raw_Upgrade_Locked(const QString &clstrFileName)
{
  // The upgrade rewrites tables in place: it only runs once a copy of the
  // file as it was is kept. A file that cannot be copied or written stays
  // readable as it is; it only keeps one job and one configuration per
  // number.
  CSQLcreate clCreate(m_pclDriver);
  QString clstrCheck;
  if (!clCreate.Needs_Upgrade_Location_Keys(clstrCheck))
  {
    if (!clstrCheck.isEmpty())
      qWarning("%s", qUtf8Printable(clstrCheck));
    return;
  }
  QString clstrCopy;
  const QString clstrCopyError = Raw_Copy_Locked(clstrFileName, clstrCopy);
  if (!clstrCopyError.isEmpty())
    m_clstrOpenNote =
        tr("Older SQL-DB %1 not upgraded: no copy of it could be kept (%2). It is used as it is.")
            .arg(clstrFileName, clstrCopyError);
  else
  {
    const QString clstrUpgrade = clCreate.Upgrade_Location_Keys();
    m_clstrOpenNote = clstrUpgrade.isEmpty()
                          ? tr("Older SQL-DB %1 upgraded; its former state is kept in %2.").arg(clstrFileName, clstrCopy)
                          : tr("Older SQL-DB %1 not upgraded (%2). It is used as it is; a copy is kept in %3.")
                                .arg(clstrFileName, clstrUpgrade, clstrCopy);
  }
  qWarning("%s", qUtf8Printable(m_clstrOpenNote));
}

QString CSQLsession::Raw_Copy_Locked(const QString &clstrFileName, QString &clstrCopy)
{
  const QFileInfo clInfo(clstrFileName);
  const QString clstrSuffix = clInfo.suffix().isEmpty() ? QString() : QLatin1Char('.') + clInfo.suffix();
  const QString clstrStem = clInfo.absolutePath() + QLatin1Char('/') + clInfo.completeBaseName() +
                            QStringLiteral("_before_upgrade");
  for (int n = 1; n <= 999 && clstrCopy.isEmpty(); ++n)
  {
    const QString clstrName =
        n == 1 ? clstrStem + clstrSuffix : QStringLiteral("%1_%2%3").arg(clstrStem).arg(n).arg(clstrSuffix);
    const QFileInfo clCandidate(clstrName);
    if (!clCandidate.exists() && !clCandidate.isSymLink())
      clstrCopy = clstrName;
  }
  if (clstrCopy.isEmpty())
    return tr("no free name beside the file");
  // SQLite's own consistent copy of the database, made under a read lock;
  // the name is bound, never spliced into the statement.
  QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
  if (clQuery.prepare(QStringLiteral("VACUUM INTO ?")))
  {
    clQuery.addBindValue(clstrCopy);
    if (clQuery.exec())
      return QString();
  }
  const QString clstrError = clQuery.lastError().text();
  QFile::remove(clstrCopy); // a part-written copy is no copy
  clstrCopy.clear();
  return clstrError;
}

void CSQLsession::Raw_Add_Indexes_Locked()
{
  // A database whose location tables were made without their indexes gets
  // them now; the queries would scan whole tables otherwise. A file that
  // cannot be written stays as it is and only reads slower.
  QList<quint32> clLocations;
  {
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
    CSqlColumnList clColumns;
    SqlColumns_Location(clColumns);
    if (!clQuery.exec(m_pclDriver->GetList_Limit(SqlTable_Location(), &clColumns, 1u, QString(), false, QString(),
                                                 SqlNoBound, SqlNoBound, 0, 0)))
      return;
    while (clQuery.next())
    {
      bool bOk = false;
      const uint ulLocationNr = clQuery.value(0).toUInt(&bOk);
      if (bOk)
        clLocations.append(ulLocationNr);
    }
  }
  CSQLcreate clCreate(m_pclDriver);
  for (const quint32 ulLocationNr : std::as_const(clLocations))
  {
    clCreate.CreateIndex_Measurement(ulLocationNr);
    clCreate.CreateIndex_MeasureHour(ulLocationNr);
  }
}

bool CSQLsession::IsOpen() const
{
  return m_pclDriver && m_pclDriver->isOpen();
}

bool CSQLsession::BeginTransaction(StructSqlImportFile *pstFile)
{
  QMutexLocker clLock(&m_clMutex);
  if (!IsOpen())
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  if (m_bTransaction)
    return true;
  QSqlError clError;
  if (!Raw_Exec_Locked(QStringLiteral("BEGIN IMMEDIATE"), clError))
  {
    SetLastError(tr("Can not add data to SQL-DB: %1").arg(clError.text()), Sql_FailureOf(clError));
    return false;
  }
  m_bTransaction = true;
  // Another viewer or program may have stored versions, hours and spans
  // since: what was learned of them is read again under the lock.
  QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
  bool bRead = false;
  const qint64 llVersion =
      clQuery.exec(QStringLiteral("PRAGMA data_version")) && clQuery.next() ? clQuery.value(0).toLongLong(&bRead) : -1;
  if (!bRead || llVersion != m_llDataVersion)
  {
    if (m_pclAdd)
      m_pclAdd->ForgetKeys();
    if (pstFile)
    {
      pstFile->clTrackList.clear();
      pstFile->ullMeasureCounter = 0;
    }
  }
  m_llDataVersion = bRead ? llVersion : -1;
  return true;
}

bool CSQLsession::Raw_Exec_Locked(const QString &clstrStatement, QSqlError &clError)
{
  QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_pclDriver));
  if (clQuery.exec(clstrStatement))
    return true;
  clError = clQuery.lastError();
  return false;
}

bool CSQLsession::Commit(bool bKeepOnBusy)
{
  QMutexLocker clLock(&m_clMutex);
  if (!IsOpen())
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  if (!m_bTransaction)
    return true;
  return Raw_Commit_Locked(bKeepOnBusy);
}

bool CSQLsession::Raw_Commit_Locked(bool bKeepOnBusy)
{
  QSqlError clError;
  if (Raw_Exec_Locked(QStringLiteral("COMMIT"), clError))
  {
    m_bTransaction = false;
    return true;
  }
  const EnumSqlFailure eFailure = Sql_FailureOf(clError);
  SetLastError(tr("Can not add data to SQL-DB: %1").arg(clError.text()), eFailure);
  // A busy COMMIT leaves the transaction whole: the caller may try again.
  if (bKeepOnBusy && eFailure == SqlFailure_Busy)
    return false;
  // A failed COMMIT (a busy or full disk) can leave SQLite inside the
  // transaction while the flag says there is none; everything stored later
  // would then vanish when the connection closes. End it here, so the
  // failure stays with the data that was reported as failed.
  m_bTransaction = false;
  Raw_Exec_Locked(QStringLiteral("ROLLBACK"), clError);
  return false;
}

bool CSQLsession::Rollback(StructSqlImportFile &stFile)
{
  QMutexLocker clLock(&m_clMutex);
  if (!IsOpen())
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  // Hours, spans and counters of the file are gone with it; the next file
  // reads them from the database again.
  stFile.ulFileNr = 0;
  stFile.clTrackList.clear();
  stFile.ullMeasureCounter = 0;
  stFile.tFileStart = SqlTime_Max;
  if (m_pclAdd)
    m_pclAdd->ForgetKeys();
  if (!m_bTransaction)
    return true;
  m_bTransaction = false;
  QSqlError clError;
  if (Raw_Exec_Locked(QStringLiteral("ROLLBACK"), clError))
    return true;
  SetLastError(tr("Can not add data to SQL-DB: %1").arg(clError.text()), Sql_FailureOf(clError));
  return false;
}

bool CSQLsession::AddData(const StructMonitorFileFormat &stRecord, StructSqlImportFile &stFile, const uint8_t *pucFrame,
                          uint32_t ulFrameLength)
{
  QMutexLocker clLock(&m_clMutex);
  if (!m_pclAdd)
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  if (m_pclAdd->AddData(stRecord, stFile, pucFrame, ulFrameLength))
    return true;
  SetLastError(m_pclAdd->LastError(), m_pclAdd->LastFailure());
  m_pclAdd->ClearLastError();
  return false;
}

bool CSQLsession::EndOfFile(const StructSqlImportFile &stFile)
{
  QMutexLocker clLock(&m_clMutex);
  if (!m_pclAdd)
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  if (m_pclAdd->ChangeValue_EndOfFile(stFile))
    return true;
  SetLastError(m_pclAdd->LastError(), m_pclAdd->LastFailure());
  m_pclAdd->ClearLastError();
  return false;
}

bool CSQLsession::ReplaceStoredCopy(const StructSqlImportFile &stFile)
{
  QMutexLocker clLock(&m_clMutex);
  if (!m_pclAdd)
  {
    SetLastError(tr("Can not add data to SQL-DB: No SQL-DB open!"));
    return false;
  }
  if (m_pclAdd->Replace_StoredCopy(stFile))
    return true;
  SetLastError(m_pclAdd->LastError(),
               m_pclAdd->LastFailure() == SqlFailure_None ? SqlFailure_Data : m_pclAdd->LastFailure());
  m_pclAdd->ClearLastError();
  return false;
}

bool CSQLsession::IsTransactionOpen() const
{
  return m_bTransaction;
}

QString CSQLsession::LastError() const
{
  QMutexLocker clLock(&m_clErrorMutex);
  return m_clstrLastError;
}

QString CSQLsession::TakeLastError()
{
  QMutexLocker clLock(&m_clErrorMutex);
  QString clstrText;
  clstrText.swap(m_clstrLastError);
  m_eLastFailure = SqlFailure_None;
  return clstrText;
}

void CSQLsession::SetLastError(const QString &clstrText, EnumSqlFailure eFailure)
{
  QMutexLocker clLock(&m_clErrorMutex);
  m_clstrLastError = clstrText;
  m_eLastFailure = eFailure;
}

EnumSqlFailure CSQLsession::LastFailure() const
{
  QMutexLocker clLock(&m_clErrorMutex);
  return m_eLastFailure;
}
