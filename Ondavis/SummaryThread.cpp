/*
 * Reads the stored measurements of one job page by page on a worker thread and feeds them to an
 * accumulator that the caller fetches afterwards. The loop in run fetches a page, decodes each
 * row, adds the measurements and passes the last row's time and counter on as the start of the
 * next page. Cancel flag and progress are atomics shared with other threads; error text and result
 * are plain members, to be read after the thread has finished.
 */
#include "SummaryThread.h"

#include "OndavisPlatform.h"
#include "RecordCodec.h"
#include "SQLdriver_Sqlite.h"
#include "SQLget.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <cstring>
#include <new>

CSummaryThread::CSummaryThread(QObject *pclParent, const QString &clstrDatabase, const StructSummaryRange &stRange)
    : QThread(pclParent), m_clstrDatabase(clstrDatabase), m_stRange(stRange)
{
}

CSummaryThread::~CSummaryThread()
{
  // Without the request, wait would last until the whole range is read; the thread must have ended
  // before the members it uses are destroyed.
  Cancel();
  wait();
}

void CSummaryThread::run()
{
  // Below the GUI and the imports: QThread's priority alone changes nothing on Linux.
  OndavisPlatform::ApplyThreadPriority(priority());
  // The object's address in hex keeps the connection names of threads living at the same time
  // apart.
  const QString clstrConnection = QStringLiteral("summary_%1").arg(quintptr(this), 0, 16);
  {
    // Lives in an inner block so that the driver is gone before the connection name is removed
    // below.
    auto pclDriver = std::make_unique<CSQLdriver_Sqlite>(clstrConnection);
    pclDriver->setDatabaseName(m_clstrDatabase);
    // A reader never changes the file; a write lock of an import only makes it wait.
    pclDriver->setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
    if (!pclDriver->open())
      m_clstrError = tr("Can not read the database: %1").arg(pclDriver->lastError().text());
    else
    {
      auto pclResult = std::make_unique<CSummaryAccumulator>(m_stRange);
      CSQLget clGet(pclDriver.get());
      QList<StructSqlMeasureItem> clRows;
      auto pstRecord = std::make_unique<StructMonitorFileFormat>();
      qint64 tTime = m_stRange.tStart;
      qint64 llCounter = SqlNoBound;
      // At least 1, since start and end may be equal and the span is a divisor.
      const double dSpan = double(qMax<qint64>(1, m_stRange.tEnd - m_stRange.tStart));
      try
      {
        while (!m_bCancel.load())
        {
          if (!clGet.GetList_Measurement_Page(clRows, tTime, llCounter, m_stRange.tEnd, PageRows,
                                              m_stRange.ulLocationNr, m_stRange.ulAssignRecordNr, true))
          {
            m_clstrError = clGet.LastError();
            break;
          }
          for (const StructSqlMeasureItem &stRow : clRows)
          {
            // The decoder fills what a measurement holds; its kind is all that is looked at before.
            pstRecord->eKind = MonitorFileFormat_None;
            const uint32_t ulResult =
                Record_Decode_Frame(*pstRecord, reinterpret_cast<const uint8_t *>(stRow.MeasureData.constData()),
                                    uint32_t(stRow.MeasureData.size()));
            if (Record_Result_IsOk(ulResult) && pstRecord->eKind == MonitorFileFormat_Measurement)
              pclResult->Add(pstRecord->stMeasurement);
          }
          // A short page is the last one: 1200 rows come as 500, 500 and 200, while 1000 rows need
          // a third, empty page. An empty page therefore leaves here, before constLast.
          if (quint32(clRows.size()) < PageRows)
          {
            m_iPermille.store(1000);
            break;
          }
          tTime = clRows.constLast().MeasureTime;
          llCounter = clRows.constLast().MeasureCounter;
          // Stays at 999 until the short page is seen: 2500 ms into a range of 10000 ms gives 250.
          // The exchange keeps equal values from being signalled again.
          const int iPermille = int(qBound(0.0, (double(tTime - m_stRange.tStart) / dSpan) * 1000.0, 999.0));
          if (iPermille != m_iPermille.exchange(iPermille))
            emit Signal_Progress(iPermille);
        }
      }
      catch (const std::bad_alloc &)
      {
        // What was gathered goes; the viewer stays.
        pclResult.reset();
        clRows.clear();
        m_clstrError = tr("Not enough memory for a summary of this range: choose a shorter time or a narrower "
                          "frequency range.");
      }
      // An earlier error keeps its own text. A cancel that arrives after the last page still
      // discards the result.
      if (m_bCancel.load() && m_clstrError.isEmpty())
        m_clstrError = tr("Summary cancelled.");
      else if (m_clstrError.isEmpty())
        m_pclResult = std::move(pclResult);
    }
  }
  QSqlDatabase::removeDatabase(clstrConnection);
}
