// The ThinkRF driver's log lines about samples lost on the way from the
// receiver, collected while an object of this class lives (a Qt message
// handler; the handler before it still gets every message).
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CLossLines
{
public:
  CLossLines()
  {
    {
      QMutexLocker clLock(&s_clMutex);
      s_clstrlLines.clear();
    }
    s_pfnPrevious = qInstallMessageHandler(&CLossLines::Collect);
  }
  ~CLossLines() { qInstallMessageHandler(s_pfnPrevious); }
  CLossLines(const CLossLines &) = delete;
  CLossLines &operator=(const CLossLines &) = delete;

  QStringList Lines() const
  {
    QMutexLocker clLock(&s_clMutex);
    return s_clstrlLines;
  }

private:
  static void Collect(QtMsgType eType, const QMessageLogContext &clContext, const QString &clstrText)
  {
    if (clstrText.contains(QStringLiteral("samples were lost on the way from the receiver")))
    {
      QMutexLocker clLock(&s_clMutex);
      s_clstrlLines.append(clstrText);
    }
    if (s_pfnPrevious)
      s_pfnPrevious(eType, clContext, clstrText);
  }

  static inline QMutex s_clMutex;
  static inline QStringList s_clstrlLines;
  static inline QtMessageHandler s_pfnPrevious = nullptr;
};
