/*
 * Holds this process's share of a named mutex in one global pointer; other processes find it by
 * name.
 */
#include "ViewerRunningMarker.h"

#include "OndavisPlatform.h"

#include <cstdlib>
#include <memory>

namespace
{
std::unique_ptr<CSharedNamedMutex> g_pclMarker;
bool g_bExitHandlerSet = false;
} // namespace

namespace ViewerRunningMarker
{
QString Name()
{
  return QStringLiteral("{834D82E1-826A-A37F-90D7-9274DEA93715}");
}

void Create()
{
  if (g_pclMarker)
    return;
  // Opened before it is stored, so a failed Open() leaves IsHeld() false.
  auto pclMarker = std::make_unique<CSharedNamedMutex>(Name());
  if (!pclMarker->Open())
    return;
  g_pclMarker = std::move(pclMarker);
  // Registered once, even when Create() follows a Release().
  if (!g_bExitHandlerSet)
    g_bExitHandlerSet = std::atexit(&ViewerRunningMarker::Release) == 0;
}

void Release()
{
  g_pclMarker.reset();
}

bool IsHeld()
{
  return g_pclMarker != nullptr;
}

bool IsRunning()
{
  return CSharedNamedMutex::Exists(Name());
}
} // namespace ViewerRunningMarker
