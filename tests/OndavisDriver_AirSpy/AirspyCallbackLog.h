// What a driver hands back through the search, result and event callbacks,
// copied inside the callbacks.
#pragma once

#include "ZynDriver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <string>
#include <vector>

// Each static callback gets its log back from pUserData, so a request or job must carry the log's
// address and the log must outlive the last callback. Entries are appended under one mutex in the
// order the callbacks take it. The readers return copies made under the same mutex, so a test can
// poll and iterate while driver threads still append.
class CAirspyCallbackLog
{
public:
  struct StructResult
  {
    quint64 uiJobSeq;
    StructZynRecordResult stResult;
    // Own copies of the block values; the pfValues pointers inside stResult still point at the
    // driver's memory.
    std::vector<float> aclValues[3];
  };
  struct StructEvent
  {
    quint64 uiJobSeq;
    qint32 lHandle;
    qint32 lCode;
    // Tells a null message from an empty one, since both leave clstrMessage empty.
    bool bMessage;
    std::string clstrMessage;
    Qt::HANDLE pThread;
  };

  static void SearchCallback(void *pUserData, const StructZynSdrDevice *pFirst)
  {
    auto *pLog = static_cast<CAirspyCallbackLog *>(pUserData);
    QMutexLocker clLock(&pLog->m_clLock);
    std::vector<StructZynSdrDevice> clList;
    // The limit of 64 ends the walk even if the list loops back on itself.
    for (const StructZynSdrDevice *p = pFirst; p && clList.size() < 64; p = p->pNext)
      clList.push_back(*p);
    // An empty list is stored too, so a search that found nothing still counts as an answer.
    pLog->m_clSearches.push_back(clList);
  }
  static void ResultCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordResult *pResult)
  {
    auto *pLog = static_cast<CAirspyCallbackLog *>(pUserData);
    StructResult stCopy{uiJobSeq, *pResult, {}};
    // aclValues has three places: a block count of 5 copies blocks 0 to 2.
    for (int i = 0; i < pResult->ucBlockCount && i < 3; ++i)
      stCopy.aclValues[i].assign(pResult->aBlock[i].pfValues, pResult->aBlock[i].pfValues + pResult->aBlock[i].uiCount);
    QMutexLocker clLock(&pLog->m_clLock);
    pLog->m_clResults.push_back(std::move(stCopy));
  }
  static void EventCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent)
  {
    auto *pLog = static_cast<CAirspyCallbackLog *>(pUserData);
    QMutexLocker clLock(&pLog->m_clLock);
    pLog->m_clEvents.push_back({uiJobSeq, pEvent->iHandle, pEvent->iCode, pEvent->pszMessage != nullptr,
                                pEvent->pszMessage ? pEvent->pszMessage : "", QThread::currentThreadId()});
  }

  std::vector<std::vector<StructZynSdrDevice>> Searches()
  {
    QMutexLocker clLock(&m_clLock);
    return m_clSearches;
  }
  std::vector<StructResult> Results()
  {
    QMutexLocker clLock(&m_clLock);
    return m_clResults;
  }
  std::vector<StructEvent> Events()
  {
    QMutexLocker clLock(&m_clLock);
    return m_clEvents;
  }
  size_t ResultCount(quint64 uiJobSeq)
  {
    QMutexLocker clLock(&m_clLock);
    size_t uiCount = 0;
    for (const StructResult &stResult : m_clResults)
      uiCount += stResult.uiJobSeq == uiJobSeq ? 1 : 0;
    return uiCount;
  }
  size_t Calls()
  {
    QMutexLocker clLock(&m_clLock);
    // One lock spans all three sizes, so the sum belongs to a single moment.
    return m_clResults.size() + m_clEvents.size() + m_clSearches.size();
  }
  void Clear()
  {
    QMutexLocker clLock(&m_clLock);
    m_clSearches.clear();
    m_clResults.clear();
    m_clEvents.clear();
  }

private:
  QMutex m_clLock;
  std::vector<std::vector<StructZynSdrDevice>> m_clSearches;
  std::vector<StructResult> m_clResults;
  std::vector<StructEvent> m_clEvents;
};
