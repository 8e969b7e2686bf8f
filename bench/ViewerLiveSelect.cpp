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

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <dlfcn.h>

namespace
{
constexpr int LimitMs = 120000;
constexpr QRgb PlotBackground = 0x202020;

// Xlib and its test extension, loaded at run time (no link-time X11).
class CXInput
{
public:
  CXInput()
  {
    m_pX11 = dlopen("libX11.so.6", RTLD_NOW);
    m_pXtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!m_pX11 || !m_pXtst)
      return;
    m_pfnOpen = reinterpret_cast<void *(*)(const char *)>(dlsym(m_pX11, "XOpenDisplay"));
    m_pfnFlush = reinterpret_cast<int (*)(void *)>(dlsym(m_pX11, "XFlush"));
    m_pfnKeycode = reinterpret_cast<unsigned char (*)(void *, unsigned long)>(dlsym(m_pX11, "XKeysymToKeycode"));
    m_pfnMotion =
        reinterpret_cast<int (*)(void *, int, int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeMotionEvent"));
    m_pfnButton =
        reinterpret_cast<int (*)(void *, unsigned int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeButtonEvent"));
    m_pfnKey = reinterpret_cast<int (*)(void *, unsigned int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeKeyEvent"));
    if (m_pfnOpen && m_pfnFlush && m_pfnKeycode && m_pfnMotion && m_pfnButton && m_pfnKey)
      m_pDisplay = m_pfnOpen(nullptr);
  }
  bool IsValid() const { return m_pDisplay != nullptr; }
  void Drag(QPoint clFrom, QPoint clTo)
  {
    m_pfnMotion(m_pDisplay, -1, clFrom.x(), clFrom.y(), 0);
    m_pfnButton(m_pDisplay, 1, 1, 0);
    m_pfnFlush(m_pDisplay);
    for (int i = 1; i <= 10; ++i)
    {
      const QPoint clAt = clFrom + (clTo - clFrom) * i / 10;
      m_pfnMotion(m_pDisplay, -1, clAt.x(), clAt.y(), 20);
      m_pfnFlush(m_pDisplay);
      QTest::qWait(50);
    }
    m_pfnButton(m_pDisplay, 1, 0, 0);
    m_pfnFlush(m_pDisplay);
  }
  void Click(QPoint clAt)
  {
    m_pfnMotion(m_pDisplay, -1, clAt.x(), clAt.y(), 0);
    m_pfnButton(m_pDisplay, 1, 1, 0);
    m_pfnButton(m_pDisplay, 1, 0, 0);
    m_pfnFlush(m_pDisplay);
  }
  // A key, with Control held when bControl.
  void Key(unsigned long ulKeysym, bool bControl = false)
  {
    const unsigned int uiControl = m_pfnKeycode(m_pDisplay, 0xFFE3);
    const unsigned int uiCode = m_pfnKeycode(m_pDisplay, ulKeysym);
    if (bControl)
      m_pfnKey(m_pDisplay, uiControl, 1, 0);
    m_pfnKey(m_pDisplay, uiCode, 1, 0);
    m_pfnKey(m_pDisplay, uiCode, 0, 0);
    if (bControl)
      m_pfnKey(m_pDisplay, uiControl, 0, 0);
    m_pfnFlush(m_pDisplay);
  }

private:
  void *m_pX11 = nullptr;
  void *m_pXtst = nullptr;
  void *m_pDisplay = nullptr;
  void *(*m_pfnOpen)(const char *) = nullptr;
  int (*m_pfnFlush)(void *) = nullptr;
  unsigned char (*m_pfnKeycode)(void *, unsigned long) = nullptr;
  int (*m_pfnMotion)(void *, int, int, int, unsigned long) = nullptr;
  int (*m_pfnButton)(void *, unsigned int, int, unsigned long) = nullptr;
  int (*m_pfnKey)(void *, unsigned int, int, unsigned long) = nullptr;
};

QImage Shot()
{
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The viewer's window: what is not the black root window.
QRect WindowRect(const QImage &clShot)
{
  QRect rectWindow;
  for (int y = 0; y < clShot.height(); y += 2)
    for (int x = 0; x < clShot.width(); x += 2)
      if ((clShot.pixel(x, y) & 0xFFFFFF) != 0)
        rectWindow |= QRect(x, y, 1, 1);
  return rectWindow;
}

// A point on the device list's selected row (the location is selected at
// start): a run of the selection's blue in the window's left fifth.
QPoint SelectedRow(const QImage &clShot)
{
  const QRect rectWindow = WindowRect(clShot);
  const int iRight = rectWindow.left() + rectWindow.width() / 5;
  for (int y = rectWindow.top(); y <= rectWindow.bottom(); ++y)
  {
    int iRun = 0;
    for (int x = rectWindow.left(); x < iRight; ++x)
    {
      const QColor clPixel(clShot.pixel(x, y));
      iRun = clPixel.blue() > 150 && clPixel.blue() > clPixel.red() + 80 ? iRun + 1 : 0;
      if (iRun >= 40)
        return QPoint(x - 20, y + 4);
    }
  }
  return QPoint(-1, -1);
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
