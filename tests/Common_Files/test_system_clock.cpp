// The shared clock: a test's wall clock reaches every reader and leaves the
// monotonic clock alone; and the driver plug-ins read time through it only,
// so that stepping it steps every clock they have (a reading of its own
// would escape the clock-step tests).
#include "SystemClock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_system_clock_cpp
{

namespace
{
constexpr qint64 kDayMs = 86400000;

qint64 DayAhead()
{
  return QDateTime::currentMSecsSinceEpoch() + kDayMs;
}
} // namespace

TEST(SystemClock, ATestsWallClockStepsTheWallClockOnly)
{
  const qint64 tSteady = SystemClock::Steady_Ms();
  const qint64 t100ns = SystemClock::Steady_100ns();
  EXPECT_GT(tSteady, 0);
  SystemClock::Set_Wall_Clock(&DayAhead);
  const qint64 llAhead = SystemClock::Wall_Ms() - QDateTime::currentMSecsSinceEpoch();
  const qint64 llSteadyGone = SystemClock::Steady_Ms() - tSteady;
  SystemClock::Set_Wall_Clock(nullptr);
  const qint64 llBack = SystemClock::Wall_Ms() - QDateTime::currentMSecsSinceEpoch();
  EXPECT_GT(llAhead, kDayMs / 2);
  EXPECT_LT(std::abs(llBack), kDayMs / 2);
  EXPECT_GE(llSteadyGone, 0);
  EXPECT_LT(llSteadyGone, kDayMs / 2);
  // Both monotonic readings are the one clock.
  EXPECT_GE(SystemClock::Steady_100ns() / 10000, t100ns / 10000);
  EXPECT_LE(t100ns / 10000, SystemClock::Steady_Ms());
}

// Every source of the driver plug-ins: none reads a clock of its own.
TEST(SystemClock, DriverPlugInsReadNoClockOfTheirOwn)
{
  const QRegularExpression clRead(QStringLiteral(
      R"(QDateTime::current|QElapsedTimer|QDeadlineTimer|steady_clock|system_clock|high_resolution_clock|)"
      R"(clock_gettime|gettimeofday|\btime\s*\(\s*(nullptr|NULL|0)\s*\))"));
  int iFiles = 0;
  for (const char *pszFolder : {"OndavisDriver_thinkRF", "OndavisDriver_AirSpy", "OndavisDriver_RtlSdr"})
  {
    const QString clstrFolder = QDir(QStringLiteral(ONDAVIS_SOURCE_DIR)).filePath(QLatin1String(pszFolder));
    QDirIterator clFiles(clstrFolder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (clFiles.hasNext())
    {
      QFile clFile(clFiles.next());
      ASSERT_TRUE(clFile.open(QIODevice::ReadOnly)) << clFile.fileName().toStdString();
      ++iFiles;
      int iLine = 0;
      while (!clFile.atEnd())
      {
        const QString clstrLine = QString::fromUtf8(clFile.readLine());
        ++iLine;
        const QString clstrCode = clstrLine.left(clstrLine.indexOf(QLatin1String("//")));
        EXPECT_FALSE(clRead.match(clstrCode).hasMatch())
            << clFile.fileName().toStdString() << ":" << iLine << ": " << clstrLine.trimmed().toStdString();
      }
    }
  }
  EXPECT_GT(iFiles, 30) << "the plug-ins' sources were not found";
}

} // namespace test_system_clock_cpp
