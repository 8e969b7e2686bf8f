#include "CNamedSemaphore.h"

#include <QSystemSemaphore>

std::unique_ptr<QSystemSemaphore> CNamedSemaphore::Create(const QString &clstrName)
{
  auto pclSemaphore = std::make_unique<QSystemSemaphore>(clstrName, 0, QSystemSemaphore::Create);
  if (pclSemaphore->error() != QSystemSemaphore::NoError)
    return nullptr;
  return pclSemaphore;
}

bool CNamedSemaphore::Release(const QString &clstrName)
{
  QSystemSemaphore clSemaphore(clstrName, 0, QSystemSemaphore::Open);
  if (clSemaphore.error() != QSystemSemaphore::NoError)
    return false;
  return clSemaphore.release(1);
}
