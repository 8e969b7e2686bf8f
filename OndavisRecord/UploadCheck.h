// Checks of the settings files a viewer uploads, made before a file may
// replace the recorder's working one: what the recorder could not run would
// silence the site.
#pragma once

#include <QByteArray>
#include <QString>

namespace UploadCheck
{
// Empty when clData is a device configuration the recorder can load and whose
// jobs hold values a receiver can measure; the reason otherwise.
QString Raw_Check_Device_Config(const QByteArray &clData);
// Empty when clData is a location settings file the recorder can load and
// whose record folder and base name keep its files inside that folder.
QString Raw_Check_Location_Settings(const QByteArray &clData);
} // namespace UploadCheck
