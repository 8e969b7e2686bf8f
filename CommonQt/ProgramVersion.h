// The programs' version: packed as one byte each for (major - 2000), minor,
// build and revision, never below the first released version, and shown as
// "2025.12.1.14".
#pragma once

#include <QString>
#include <QtGlobal>

namespace ProgramVersion
{
// The lowest version a program reports: 25.12.1.14.
constexpr quint32 VersionFloor = 0x190C010Eu;

// Packed version raised to the floor.
quint32 Raw_Program_Version(quint32 ulPacked);
// "2025.12.1.14"; the build and revision are left out while they are 0
// from the right ("2026.1", "2026.1.3").
QString Raw_Version_Text(quint32 ulVersion);
} // namespace ProgramVersion
