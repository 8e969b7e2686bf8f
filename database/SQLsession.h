// One measurement database as the viewer holds it: the connection (driver
// object), the mutex that serialises every use of it, the transaction of a
// running import and the text of the last failure. No GUI: the viewer's
// document wraps it, and import and search run on it headless.
#pragma once

#include "SQLadd.h"

#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <atomic>
#include <cstdint>

class CSQLadd;
class CSQLget;
class CSQLdriver;
struct StructMonitorFileFormat;
struct StructSqlImportFile;

class QSqlError;

// How long one statement waits for a lock that another connection holds.
constexpr int SqlSession_BusyTimeoutMs = 200;

// True when an SQLite error means another connection holds a lock.
bool SqlError_IsBusy(const QSqlError &clError);

class CSQLsession
{
  Q_DECLARE_TR_FUNCTIONS(CSQLsession)
public:
  // Every session has a connection name of its own, so several databases can
  // be open at once (in tests, or a viewer and a headless import).
  CSQLsession();
  ~CSQLsession();
  CSQLsession(const CSQLsession &) = delete;
  CSQLsession &operator=(const CSQLsession &) = delete;

  // A new database file with the fixed tables. Empty on success, else the
  // error text; after an error no database is open.
  QString Create(const QString &clstrFileName);
  // An existing database file; its schema is not checked. A missing file or
  // one that SQLite cannot read is refused.
  QString Open(const QString &clstrFileName);
  // What the last Open did to the file beside opening it: the upgrade of an
  // older database and where the copy of its former state is kept, or why
  // it was left as it was. Empty when nothing was changed.
  QString OpenNote() const { return m_clstrOpenNote; }
  // The last Open failed because another program holds the file locked;
  // it may succeed once the lock is gone. Open never waits for a lock.
  bool OpenBusy() const { return m_bOpenBusy; }
  // Commits an open import transaction, closes and drops the connection.
  // Everything made on the connection (queries, record stores) must be gone.
  // Always safe to call.
  void Close();

  // Use Driver() only while holding Mutex(); it is null without a database.
  QMutex &Mutex() { return m_clMutex; }
  CSQLdriver *Driver() const { return m_pclDriver; }
  bool IsOpen() const;
  QString ConnectionName() const { return m_clstrConnection; }
  // The record store of the open database, null without one. Use it only
  // while holding Mutex() (maintenance calls); imports go through AddData.
  CSQLadd *RecordStore() const { return m_pclAdd; }
  // The reader of the open database, null without one. It locks itself;
  // a caller that also holds Mutex() takes Mutex() first.
  CSQLget *Reader() const { return m_pclGet; }

  // One record of an import, under Mutex(), with the frame it was read from
  // when there is one (see CSQLadd::AddData). On failure the store's error
  // text moves into LastError().
  bool AddData(const StructMonitorFileFormat &stRecord, StructSqlImportFile &stFile, const uint8_t *pucFrame = nullptr,
               uint32_t ulFrameLength = 0);
  // The end-of-file update of an import, under Mutex(); errors as AddData.
  bool EndOfFile(const StructSqlImportFile &stFile);
  // Before EndOfFile: a file stored beside a damaged or incomplete copy of
  // itself replaces that copy, or is refused (roll it back).
  bool ReplaceStoredCopy(const StructSqlImportFile &stFile);

  // Import transaction. Begin with one already open returns true; Commit
  // without one returns true. Both take Mutex() themselves and set the last
  // error text and LastFailure() on failure. Begin takes the write lock at
  // once, so that a file's reads and writes never meet another writer half
  // way; a lock held elsewhere fails it as SqlFailure_Busy. A commit that
  // finds the database busy stays open when bKeepOnBusy is set (to be
  // committed again later), else it is rolled back.
  // When another connection has written since this one's last transaction,
  // nothing the record store or pstFile (the import's state, when given)
  // learned of the database before is trusted.
  bool BeginTransaction(StructSqlImportFile *pstFile = nullptr);
  bool Commit(bool bKeepOnBusy = false);
  // Ends the import transaction of a file that failed part-way without
  // keeping anything of it, so that the file can be imported again. The
  // import state and the record store forget what they learned of it.
  // Without an open transaction nothing stored can be undone.
  bool Rollback(StructSqlImportFile &stFile);
  bool IsTransactionOpen() const; // needs no lock

  // Guarded by a lock of its own, so it may be read and set with or
  // without Mutex() held.
  QString LastError() const;
  QString TakeLastError();
  void SetLastError(const QString &clstrText, EnumSqlFailure eFailure = SqlFailure_Data);
  EnumSqlFailure LastFailure() const;

private:
  QString Raw_Open(const QString &clstrFileName, bool bCreate);
  bool Raw_Commit_Locked(bool bKeepOnBusy = false);
  // Runs BEGIN IMMEDIATE, COMMIT or ROLLBACK; the error of a failure in clError.
  bool Raw_Exec_Locked(const QString &clstrStatement, class QSqlError &clError);
  void Raw_Drop_Locked();
  void Raw_Add_Indexes_Locked();
  void Raw_Upgrade_Locked(const QString &clstrFileName);
  QString Raw_Copy_Locked(const QString &clstrFileName, QString &clstrCopy);

  QMutex m_clMutex;
  mutable QMutex m_clErrorMutex;
  CSQLdriver *m_pclDriver = nullptr;
  CSQLadd *m_pclAdd = nullptr;
  CSQLget *m_pclGet = nullptr;
  QString m_clstrConnection;
  QString m_clstrLastError;
  QString m_clstrOpenNote;
  bool m_bOpenBusy = false;
  EnumSqlFailure m_eLastFailure = SqlFailure_None;
  std::atomic<bool> m_bTransaction{false};
  // SQLite's count of other connections' commits, as the last transaction
  // began; -1 before the first.
  qint64 m_llDataVersion = -1;
};
