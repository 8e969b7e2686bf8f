// The viewer settings dialog's side of the settings record: its factory
// defaults, which the document also uses before every load.
#pragma once

#include "SettingsData.h"

class QDlgSettings
{
public:
  // Every field of the record to its default; needs no dialog object.
  static void Raw_InitSettingsData(StructSettingsData *pstSettings);
};
