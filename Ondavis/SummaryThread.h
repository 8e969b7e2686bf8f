// Builds a summary of one stored job (SummaryData.h) on a worker thread with
// its own read-only connection to the measurement database, so that neither
// the GUI nor a running import waits for it. Progress and the end are
// signalled; Cancel stops it between two pages of rows.
#pragma once

#include "SummaryData.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class CSummaryThread : public QThread
{
  Q_OBJECT
public:
  CSummaryThread(QObject *pclParent, const QString &clstrDatabase, const StructSummaryRange &stRange);
  ~CSummaryThread() override;

  void Cancel() { m_bCancel.store(true); }
  bool Cancelled() const { return m_bCancel.load(); }
  // Read once the thread has finished: empty on success, else why not.
  QString Error() const { return m_clstrError; }
  // The summary; null until the thread has finished without an error.
  std::unique_ptr<CSummaryAccumulator> Take() { return std::move(m_pclResult); }
  int Permille() const { return m_iPermille.load(); }

  // Rows read per statement.
  static constexpr quint32 PageRows = 500;

signals:
  // 0 to 1000 of the time range read.
  void Signal_Progress(int iPermille);

protected:
  void run() override;

private:
  QString m_clstrDatabase;
  StructSummaryRange m_stRange;
  std::atomic<bool> m_bCancel{false};
  std::atomic<int> m_iPermille{0};
  QString m_clstrError;
  std::unique_ptr<CSummaryAccumulator> m_pclResult;
};
