// The operator's steps before the live view's cost is measured, on the X
// display of bench/viewer_live_cpu.sh: the viewer's window made to fill the
// screen by its size grip, the demo job picked in the device panel (click on
// the selected location, End), the lower view chosen (Ctrl+1 none, Ctrl+2
// the waterfall). Keys and mouse
// come through the X test extension. Ends 0 once the live spectrum is on the
// screen.
//
//   viewer_live_select [--lower-view 1|2] [--shot FILE]   the steps above
//   viewer_live_select --changing                     0 when the screen changes
#include "ScreenSpectrumSupport.h"
#include "XTestInput.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace
{
constexpr int LimitMs = 120000;
constexpr QRgb PlotBackground = 0x202020;

QImage Shot()
{
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ between two pictures of the same size.
qint64 Changed(const QImage &clA, const QImage &clB)
{
  qint64 llCount = 0;
  for (int y = 0; y < clA.height() && y < clB.height(); ++y)
    for (int x = 0; x < clA.width() && x < clB.width(); ++x)
      llCount += clA.pixel(x, y) != clB.pixel(x, y);
  return llCount;
}

int Fail(const char *pszText)
{
  std::fprintf(stderr, "viewer_live_select: %s\n", pszText);
  return 1;
}
} // namespace

int main(int argc, char **argv)
{
  QGuiApplication clApp(argc, argv);
  QCommandLineParser clParser;
  const QCommandLineOption clLower(QStringLiteral("lower-view"),
                                   QStringLiteral("The lower view by its key: 1 none, 2 the waterfall."),
                                   QStringLiteral("digit"));
  const QCommandLineOption clChanging(QStringLiteral("changing"),
                                      QStringLiteral("Only check that the screen changes within 30 s."));
  const QCommandLineOption clShotFile(QStringLiteral("shot"), QStringLiteral("Save the screen."),
                                      QStringLiteral("file"));
  clParser.addOptions({clLower, clChanging, clShotFile});
  clParser.process(clApp);

  if (clParser.isSet(clChanging))
  {
    const QImage clFirst = Shot();
    QElapsedTimer clClock;
    clClock.start();
    // A receiver that loses samples on a busy machine delivers in bursts.
    while (clClock.elapsed() < 30000)
    {
      QTest::qWait(200);
      if (Changed(clFirst, Shot()) > 50)
        return 0;
    }
    return Fail("the screen did not change in 30 s: the view is not live");
  }

  CXInput clInput;
  if (!clInput.IsValid())
    return Fail("no X display with the test extension");
  QImage clShot;
  if (!QTest::qWaitFor(
          [&]
          {
            clShot = Shot();
            return WindowRect(clShot).width() > 200;
          },
          LimitMs))
    return Fail("the viewer's window did not show");
  const QRect rectWindow = WindowRect(clShot);
  clInput.Drag(rectWindow.bottomRight() - QPoint(3, 3), QPoint(clShot.width() - 10, clShot.height() - 10));
  QTest::qWait(1000);

  // Until the job is listed the plot stays away: click and End again.
  const bool bShown = QTest::qWaitFor(
      [&]
      {
        clShot = Shot();
        if (HighestColumn(clShot, PlotBackground) >= 0.0)
          return true;
        const QPoint clRow = SelectedRow(clShot);
        if (clRow.x() >= 0)
        {
          clInput.Click(clRow);
          clInput.Key(0xFF57); // End
        }
        QTest::qWait(2000);
        return false;
      },
      LimitMs);
  if (!bShown)
    return Fail("the live spectrum did not show");
  const QString clstrLower = clParser.value(clLower);
  if (clstrLower == QLatin1String("1") || clstrLower == QLatin1String("2"))
  {
    clInput.Key(clstrLower.at(0).unicode(), true);
    QTest::qWait(3000);
  }
  else if (!clstrLower.isEmpty())
    return Fail("--lower-view takes 1 or 2");
  if (clParser.isSet(clShotFile))
    Shot().save(clParser.value(clShotFile));
  return 0;
}
