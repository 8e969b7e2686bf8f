/*
 * Binds libairspy with dlopen and dlsym into one process-wide table, holding either all the listed
 * functions or none. Raw_LoadLibrary must succeed before a pointer is used, and Raw_FreeLibrary
 * must wait until the last call has returned.
 */
#include "AirspyApi.h"

#include <dlfcn.h>

namespace
{
StructAirspyApi g_stApi;
}

StructAirspyApi &AirspyApi()
{
  return g_stApi;
}

QString Raw_LoadLibrary(const char *pszLibrary)
{
  StructAirspyApi &stApi = AirspyApi();
  if (stApi.pModule)
    return QString();
  // By soname, through the loader's search (LD_LIBRARY_PATH, the cache).
  void *pModule = ::dlopen(pszLibrary ? pszLibrary : "libairspy.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!pModule)
    return QStringLiteral("OndavisDriver_AirSpy: Can not load 'airspy.dll/.so'");
  // Symbols land in a local copy first, so a library lacking one never leaves the shared table
  // half filled.
  StructAirspyApi stBound;
  stBound.pModule = pModule;
  bool bAll = true;
#define AIRSPY_API_BIND(name)                                                                                          \
  stBound.name = reinterpret_cast<decltype(stBound.name)>(::dlsym(pModule, #name));                                    \
  bAll = bAll && stBound.name != nullptr;
  AIRSPY_API_FUNCTIONS(AIRSPY_API_BIND)
#undef AIRSPY_API_BIND
  if (!bAll)
  {
    ::dlclose(pModule);
    stApi = StructAirspyApi{};
    return QStringLiteral("OndavisDriver_AirSpy: Error 'airspy.dll/.so' does not contain needed functions.");
  }
  stApi = stBound;
  return QString();
}

void Raw_FreeLibrary()
{
  StructAirspyApi &stApi = AirspyApi();
  if (stApi.pModule)
    ::dlclose(stApi.pModule);
  // The cleared handle turns a second free into a no-op and lets a later load bind again.
  stApi = StructAirspyApi{};
}
