// Whether a running job's results come at the pace its driver planned. Each
// result's first-sample time is compared with the previous result's of the
// same job: a result that starts more than 1.5 planned periods after it is
// late, and the periods it skipped are results that were never recorded.
// Fed with numbers only; the scheduler asks it for every result it takes.
#pragma once

#include <QtGlobal>
#include <map>

class CResultPace
{
public:
  struct StructVerdict
  {
    quint32 ulMissed = 0;   // results skipped before this one (0: on time)
    qint64 tGapMs = 0;      // since the previous result's start
    quint32 ulPeriodMs = 0; // the period the gap was judged by
  };

  // ulPlannedMs: the driver's planned time per result; 0 falls back to the
  // measurement time. Without either, or for the job's first result, the
  // verdict is "on time". A start that goes backwards restarts the pace.
  StructVerdict Feed(quint64 uiJobSeq, qint64 tStart, quint32 ulPlannedMs, quint32 ulMeasureMs);
  // The job ended: its next run starts afresh.
  void Forget(quint64 uiJobSeq);
  void Clear();

private:
  std::map<quint64, qint64> m_clLastStart;
};
