// The operator's keyboard and mouse on an X display (the X test extension,
// loaded at run time: nothing links against X11) and where the viewer's
// window and its device list's selected row are on a screen picture. For the
// tests and the bench program that drive the real viewer under Xvfb.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <dlfcn.h>

// The few calls of Xlib and its test extension, loaded at run time.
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
    m_pfnClose = reinterpret_cast<int (*)(void *)>(dlsym(m_pX11, "XCloseDisplay"));
    m_pfnFlush = reinterpret_cast<int (*)(void *)>(dlsym(m_pX11, "XFlush"));
    m_pfnKeycode = reinterpret_cast<unsigned char (*)(void *, unsigned long)>(dlsym(m_pX11, "XKeysymToKeycode"));
    m_pfnMotion =
        reinterpret_cast<int (*)(void *, int, int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeMotionEvent"));
    m_pfnButton =
        reinterpret_cast<int (*)(void *, unsigned int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeButtonEvent"));
    m_pfnKey = reinterpret_cast<int (*)(void *, unsigned int, int, unsigned long)>(dlsym(m_pXtst, "XTestFakeKeyEvent"));
    if (m_pfnOpen && m_pfnClose && m_pfnFlush && m_pfnKeycode && m_pfnMotion && m_pfnButton && m_pfnKey)
      m_pDisplay = m_pfnOpen(nullptr);
  }
  ~CXInput()
  {
    if (m_pDisplay)
      m_pfnClose(m_pDisplay);
    if (m_pXtst)
      dlclose(m_pXtst);
    if (m_pX11)
      dlclose(m_pX11);
  }
  bool IsValid() const { return m_pDisplay != nullptr; }
  // Presses at one point, moves in steps and lets go at the other.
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
  int (*m_pfnClose)(void *) = nullptr;
  int (*m_pfnFlush)(void *) = nullptr;
  unsigned char (*m_pfnKeycode)(void *, unsigned long) = nullptr;
  int (*m_pfnMotion)(void *, int, int, int, unsigned long) = nullptr;
  int (*m_pfnButton)(void *, unsigned int, int, unsigned long) = nullptr;
  int (*m_pfnKey)(void *, unsigned int, int, unsigned long) = nullptr;
};

// The viewer's window: what is not the black root window.
inline QRect WindowRect(const QImage &clShot)
{
  QRect rectWindow;
  for (int y = 0; y < clShot.height(); y += 2)
    for (int x = 0; x < clShot.width(); x += 2)
      if ((clShot.pixel(x, y) & 0xFFFFFF) != 0)
        rectWindow |= QRect(x, y, 1, 1);
  return rectWindow;
}

inline QPoint SelectedRow(const QImage &clShot)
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
