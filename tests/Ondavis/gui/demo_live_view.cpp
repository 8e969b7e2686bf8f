// The README's first road on a virtual display: scripts/run-demo starts the
// receiver simulator, the recorder and the Ondavis program with the demo
// recorder in its device list. The operator picks the job in the device
// panel (keyboard and mouse come through the X test extension) and the
// screen shows the live spectrum with the simulator's tone.
#include "DrawXyTestSupport.h"
#include "ScreenSpectrumSupport.h"
#include "XTestInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace demo_live_view_cpp
{

namespace
{
// Generous: on a busy two-core machine the demo's three programs start slowly.
constexpr int LimitMs = 120000;

constexpr unsigned long KeyEnd = 0xFF57;

// The demo started with the viewer's settings file holding
// clViewerSettings (as the operator's choices would have left them), the
// window at its default size or dragged to fill the screen, and the job picked; the shown spectrum.
struct StructShownTone
{
  bool bShown = false;
  QImage clShot;
  double dPeak = -1.0;
  int iRoomAbove = 0;
  QRect rectPlot;
};

class DemoLiveView : public ::testing::Test
{
protected:
  void TearDown() override { StopDemo(); }
  void StopDemo()
  {
    if (m_clDemo.state() != QProcess::NotRunning)
    {
      // The demo's own stop: viewer, recorder, then the simulator.
      ::kill(pid_t(m_clDemo.processId()), SIGINT);
      if (!m_clDemo.waitForFinished(LimitMs))
      {
        m_clDemo.kill();
        m_clDemo.waitForFinished(LimitMs);
      }
    }
  }
  // scripts/run-demo on clstrFolder, up to the viewer's start.
  void StartDemo(const QString &clstrFolder, const QProcessEnvironment &clEnv)
  {
    m_clDemo.setProcessEnvironment(clEnv);
    m_clDemo.start(QStringLiteral("bash"),
                   {QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/run-demo"), QStringLiteral("--folder"), clstrFolder});
    ASSERT_TRUE(m_clDemo.waitForStarted(LimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Out().contains(QStringLiteral("run-demo: Ondavis started")); }, LimitMs))
        << Out().toStdString();
  }
  QString Out()
  {
    m_clstrOut += QString::fromLocal8Bit(m_clDemo.readAllStandardOutput());
    m_clstrOut += QString::fromLocal8Bit(m_clDemo.readAllStandardError());
    return m_clstrOut;
  }

  // clstrLanguage: the desktop's language ("de"); empty for the machine's.
  void ShowTone(const QByteArray &clViewerSettings, bool bFillScreen, StructShownTone &stOut,
                const QString &clstrLanguage = QString());
  static void Keep(const QImage &clShot, const QString &clstrName);

  QProcess m_clDemo;
  QString m_clstrOut;
};

// Near-white text pixels of a label over the plot around a column (the
// fraction across the plot), left out the column itself where the tone is.
int LabelPixelsAbove(const QImage &clShot, const QRect &rectPlot, double dColumn)
{
  const int iColumn = rectPlot.left() + int(dColumn * rectPlot.width());
  int iCount = 0;
  for (int y = rectPlot.top(); y < rectPlot.top() + rectPlot.height() / 4; ++y)
    for (int x = qMax(rectPlot.left(), iColumn - 100); x <= qMin(rectPlot.right(), iColumn + 100); ++x)
    {
      const QColor clPixel(clShot.pixel(x, y));
      if (qAbs(x - iColumn) > 4 && clPixel.red() > 200 && clPixel.green() > 200 && clPixel.blue() > 200)
        ++iCount;
    }
  return iCount;
}

void DemoLiveView::ShowTone(const QByteArray &clViewerSettings, bool bFillScreen, StructShownTone &stOut,
                            const QString &clstrLanguage)
{
  CXInput clInput;
  if (!clInput.IsValid())
    GTEST_SKIP() << "no X test extension on this display";
  const QString clstrFolder = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/demo");
  // Each case starts from its own settings, whatever an earlier one left.
  ASSERT_TRUE(QDir().mkpath(clstrFolder + QStringLiteral("/config/Lorquist")));
  QFile clConf(clstrFolder + QStringLiteral("/config/Lorquist/Ondavis.conf"));
  ASSERT_TRUE(clConf.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(clConf.write(clViewerSettings), clViewerSettings.size());
  clConf.close();
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_BUILD_DIR"), QStringLiteral(ONDAVIS_BUILD_DIR));
  if (!clstrLanguage.isEmpty())
  {
    const QString clstrLocale =
        clstrLanguage == QLatin1String("de") ? QStringLiteral("de_DE.UTF-8") : QStringLiteral("en_US.UTF-8");
    clEnv.insert(QStringLiteral("LANG"), clstrLocale);
    clEnv.insert(QStringLiteral("LC_ALL"), clstrLocale);
    clEnv.insert(QStringLiteral("LANGUAGE"), clstrLanguage);
  }
  ASSERT_NO_FATAL_FAILURE(StartDemo(clstrFolder, clEnv));

  // The viewer reaches the recorder.
  const QString clstrViewerLog = clstrFolder + QStringLiteral("/viewer.log");
  const auto fnViewerLog = [&]
  {
    QFile clFile(clstrViewerLog);
    return clFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(clFile.readAll()) : QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return fnViewerLog().contains(QStringLiteral("State_connected")); }, LimitMs))
      << fnViewerLog().toStdString() << Out().toStdString();

  // The operator makes the window fill the screen by its size grip, clicks
  // the selected location in the device list and goes to its last row, the
  // job; until the job is listed the plot stays away.
  QScreen *pclScreen = QGuiApplication::primaryScreen();
  ASSERT_NE(pclScreen, nullptr);
  QImage &clShot = stOut.clShot;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        clShot = pclScreen->grabWindow(0).toImage();
        return WindowRect(clShot).width() > 200;
      },
      LimitMs));
  if (bFillScreen)
  {
    const QRect rectWindow = WindowRect(clShot);
    const QPoint clTo(clShot.width() - 10, clShot.height() - 10);
    clInput.Drag(rectWindow.bottomRight() - QPoint(3, 3), clTo);
    // The window manager and the viewer take the new size in their own time.
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
          const QRect rectNow = WindowRect(pclScreen->grabWindow(0).toImage());
          return rectNow.right() >= clTo.x() - 4 && rectNow.bottom() >= clTo.y() - 4;
        },
        LimitMs))
        << qPrintable(QStringLiteral("window at %1,%2 %3x%4")
                          .arg(rectWindow.x())
                          .arg(rectWindow.y())
                          .arg(rectWindow.width())
                          .arg(rectWindow.height()));
  }
  const QRgb ulBackground = 0x202020;
  // A plot counts once it stays: on a busy machine one picture showed a plot
  // just after the connection and none of the next 834 did (the job was never
  // picked, as the plot was taken for there).
  QElapsedTimer clPlotStays;
  const auto fnShown = [&]
  {
    clShot = pclScreen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    stOut.dPeak = HighestColumn(clShot, ulBackground, &stOut.iRoomAbove, &stOut.rectPlot);
    if (stOut.dPeak < 0.0)
    {
      clPlotStays.invalidate();
      return false;
    }
    if (!clPlotStays.isValid())
      clPlotStays.start();
    return clPlotStays.elapsed() >= 1000;
  };
  stOut.bShown = QTest::qWaitFor(
      [&]
      {
        if (fnShown())
          return true;
        const QPoint clRow = SelectedRow(clShot);
        if (stOut.dPeak < 0.0 && clRow.x() >= 0)
        {
          clInput.Click(clRow);
          clInput.Key(KeyEnd);
        }
        // The click and key are asked again only after a while without the
        // plot: a slow viewer may still be on its way to the job.
        return QTest::qWaitFor(fnShown, 2000);
      },
      LimitMs);
  ASSERT_TRUE(stOut.bShown) << fnViewerLog().toStdString();
}

void DemoLiveView::Keep(const QImage &clShot, const QString &clstrName)
{
  DrawXyTest_Keep(clShot, clstrName);
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clShot.save(clstrShot + QLatin1Char('/') + clstrName + QStringLiteral(".png"));
}

TEST_F(DemoLiveView, TheViewerShowsTheSimulatedToneLive)
{
  // An operator who turned the peak finder off keeps it off in the demo.
  StructShownTone stTone;
  ShowTone(QByteArrayLiteral("[RealTimeView]\nPeakFinder=0\n"), true, stTone);
  if (IsSkipped() || HasFatalFailure())
  {
    Keep(stTone.clShot, QStringLiteral("demo_live_view"));
    return;
  }
  // The first spectra of the averaging show the tone low: wait for it.
  QScreen *pclScreen = QGuiApplication::primaryScreen();
  // Judged by the checks below, which say what the last picture showed.
  (void)QTest::qWaitFor(
      [&]
      {
        stTone.clShot = pclScreen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        stTone.dPeak = HighestColumn(stTone.clShot, 0x202020, &stTone.iRoomAbove, &stTone.rectPlot);
        return std::abs(stTone.dPeak - 0.5) <= 0.03 && stTone.iRoomAbove > 0;
      },
      LimitMs);
  Keep(stTone.clShot, QStringLiteral("demo_live_view"));
  // The demo's job spans 95 to 105 MHz; the simulator's tone is at 100 MHz.
  EXPECT_NEAR(stTone.dPeak, 0.5, 0.03);
  // The tone stays below the top of the default level range, not cut off.
  EXPECT_GT(stTone.iRoomAbove, 0);
  // The peak finder stays off: no label over the tone.
  EXPECT_LT(LabelPixelsAbove(stTone.clShot, stTone.rectPlot, stTone.dPeak), 10);
}

// The operator starts the demo and touches nothing: the viewer opens on the
// demo job's live spectrum with the tone labelled by the peak finder (as the
// guide's first picture shows it), and its waterfall shows the noise
// floor in the lower colours with the tone's column in the upper ones, at
// the window's default size (where the waterfall has far fewer pixel columns
// than the job has bins).
TEST_F(DemoLiveView, TheDemoOpensOnItsJobsSpectrumAndWaterfall)
{
  const QString clstrFolder = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/demo_first");
  // A first start: no viewer settings yet.
  QDir(clstrFolder).removeRecursively();
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_BUILD_DIR"), QStringLiteral(ONDAVIS_BUILD_DIR));
  ASSERT_NO_FATAL_FAILURE(StartDemo(clstrFolder, clEnv));

  QScreen *pclScreen = QGuiApplication::primaryScreen();
  ASSERT_NE(pclScreen, nullptr);
  const QRgb ulBackground = 0x202020;
  // The waterfall lies below the spectrum plot, over the same columns: rows
  // of it in the colours of the lowest levels (blue), the tone's column in
  // those of high levels (red above blue).
  const auto fnBluish = [](QRgb ulPixel) { return qBlue(ulPixel) > qRed(ulPixel) + 20; };
  QImage clShot;
  QRect rectPlot;
  double dPeak = -1.0;
  int iRoomAbove = 0;
  int iFloorRows = 0;
  int iToneRows = 0;
  const bool bShown = QTest::qWaitFor(
      [&]
      {
        clShot = pclScreen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        // The tone carries the peak finder's label and bar, which reach up
        // to the plot's top: its column is found, its room above is not.
        dPeak = HighestColumn(clShot, ulBackground, &iRoomAbove, &rectPlot);
        if (dPeak < 0.0 || std::abs(dPeak - 0.5) > 0.03 || LabelPixelsAbove(clShot, rectPlot, dPeak) < 40)
          return false;
        const QRect rectWindow = WindowRect(clShot);
        iFloorRows = 0;
        iToneRows = 0;
        const int iTone = rectPlot.left() + int(dPeak * rectPlot.width());
        for (int y = rectPlot.bottom() + 1; y <= rectWindow.bottom(); ++y)
        {
          int iBlue = 0;
          int iColumns = 0;
          for (int x = rectPlot.left() + 20; x <= rectPlot.right() - 20; x += 2)
          {
            if (std::abs(x - iTone) <= 4)
              continue;
            ++iColumns;
            iBlue += fnBluish(clShot.pixel(x, y)) ? 1 : 0;
          }
          if (iColumns == 0 || iBlue * 10 < iColumns * 9)
            continue;
          ++iFloorRows;
          // The tone within a pixel or two of where the spectrum has it.
          for (int x = iTone - 3; x <= iTone + 3; ++x)
            if (!fnBluish(clShot.pixel(x, y)) && qRed(clShot.pixel(x, y)) > 150)
            {
              ++iToneRows;
              break;
            }
        }
        return iFloorRows >= 30;
      },
      2 * LimitMs); // start, connection and the job's first spectra all without help
  const QRect rectWindow = WindowRect(clShot);
  Keep(rectWindow.width() > 200 ? clShot.copy(rectWindow) : clShot, QStringLiteral("demo_first_screen"));
  ASSERT_TRUE(bShown) << "peak at " << dPeak << ", " << iFloorRows << " waterfall rows with the floor";
  // Every waterfall row that shows the floor shows the tone too.
  EXPECT_EQ(iToneRows, iFloorRows);
  Keep(clShot.copy(QRect(rectPlot.left() - 60, rectPlot.bottom() + 1, rectPlot.width() + 80,
                         qMin(rectWindow.bottom() - rectPlot.bottom(), 400))),
       QStringLiteral("demo_waterfall_tone"));
}

// The demo's tone is an unmodulated carrier two bins wide: the demo turns the
// peak finder on with its minimum bandwidth below that width, so the tone
// gets its label (frequency, bandwidth, power, peak). Its power is checked in
// numbers through the plug-in and simulator (ThinkRfPluginCarrierPower); these
// are the pictures the guide shows, the demo as it opens at the window's
// default size, on an English and on a German desktop.
TEST_F(DemoLiveView, ThePeakFinderLabelsTheTone)
{
  const struct
  {
    const char *pszLanguage;
    const char *pszPlot; // null: the window only
    const char *pszWindow;
    bool bLevelOverTime; // else the waterfall below the spectrum
  } astCases[] = {{"en", "demo_peak_label_screen", "demo_window_en_screen", false},
                  {"de", "demo_peak_label_de_screen", "demo_window_de_screen", false},
                  {"en", nullptr, "demo_level_time_en_screen", true},
                  {"de", nullptr, "demo_level_time_de_screen", true}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWindow);
    StopDemo();
    m_clstrOut.clear();
    StructShownTone stTone;
    const QByteArray clSettings =
        stCase.bLevelOverTime ? QByteArrayLiteral("[RealTimeView]\nActiveTool=2\n") : QByteArray();
    ShowTone(clSettings, false, stTone, QString::fromLatin1(stCase.pszLanguage));
    if (IsSkipped() || HasFatalFailure())
    {
      Keep(stTone.clShot, QString::fromLatin1(stCase.pszWindow));
      return;
    }
    // The label follows a spectrum or two later than the plot, and the tone
    // is looked for in every picture: the first spectra of the averaging may
    // show it low, under a higher column of noise.
    QScreen *pclScreen = QGuiApplication::primaryScreen();
    QElapsedTimer clWaited;
    clWaited.start();
    int iPictures = 0, iWithoutPlot = 0;
    qint64 llPlotLastMs = -1;
    const bool bLabelled = QTest::qWaitFor(
        [&]
        {
          stTone.clShot = pclScreen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
          stTone.dPeak = HighestColumn(stTone.clShot, 0x202020, &stTone.iRoomAbove, &stTone.rectPlot);
          ++iPictures;
          if (stTone.dPeak < 0.0)
            ++iWithoutPlot;
          else
            llPlotLastMs = clWaited.elapsed();
          return stTone.dPeak >= 0.0 && std::abs(stTone.dPeak - 0.5) <= 0.03 &&
                 LabelPixelsAbove(stTone.clShot, stTone.rectPlot, stTone.dPeak) >= 40;
        },
        LimitMs);
    // The guide's pictures: the spectrum plot (above the waterfall, which
    // shares its background) with its axes, and the whole window.
    const QRect &rectPlot = stTone.rectPlot;
    if (stCase.pszPlot)
      Keep(stTone.clShot.copy(
               QRect(rectPlot.left() - 60, rectPlot.top() - 10, rectPlot.width() + 80, rectPlot.height() * 62 / 100)),
           QString::fromLatin1(stCase.pszPlot));
    Keep(stTone.clShot.copy(WindowRect(stTone.clShot)), QString::fromLatin1(stCase.pszWindow));
    if (!bLabelled)
    {
      // What the viewer and the demo said, for a window that lost its plot.
      QFile clLog(QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/demo/viewer.log"));
      const QString clstrLog = clLog.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(clLog.readAll()) : QString();
      const QRect rectWindow = WindowRect(stTone.clShot);
      ADD_FAILURE() << "no label over the tone; the highest column at " << stTone.dPeak << " of the plot; "
                    << iWithoutPlot << " of " << iPictures << " pictures without a plot, the last plot seen at "
                    << llPlotLastMs << " ms of the wait; window " << rectWindow.width() << "x" << rectWindow.height()
                    << "; demo running " << (m_clDemo.state() == QProcess::Running) << "\nviewer log (end):\n"
                    << clstrLog.right(4000).toStdString() << "\ndemo output (end):\n"
                    << Out().right(4000).toStdString();
    }
  }
}
} // namespace
} // namespace demo_live_view_cpp
