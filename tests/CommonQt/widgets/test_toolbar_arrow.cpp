// The toolbar overflow button on both palettes: its arrow stands out from the
// button, and follows a palette switched while the window is open.
#include "CColorScheme.h"
#include "CToolBarArrow.h"

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_toolbar_arrow_cpp
{

namespace
{
// Pixels of the button that read against its background.
int StandingOut(const QImage &clImage, const QColor &clBackground)
{
  int iCount = 0;
  for (int y = 0; y < clImage.height(); ++y)
    for (int x = 0; x < clImage.width(); ++x)
      if (CColorScheme::ContrastRatio(clImage.pixelColor(x, y), clBackground) >= 3.0)
        ++iCount;
  return iCount;
}

TEST(ToolBarArrow, OverflowButtonStandsOutInBothSchemes)
{
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  ToolBarArrow::Install();
  QApplication::setPalette(CColorScheme::DarkPalette());
  QMainWindow clWindow;
  QToolBar *pclBar = clWindow.addToolBar(QStringLiteral("Commands"));
  pclBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (int i = 0; i < 12; ++i)
    pclBar->addAction(QStringLiteral("Command %1").arg(i));
  clWindow.resize(240, 120);
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow, 20000));
  auto *pclOverflow = pclBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(pclOverflow, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return pclOverflow->isVisible(); }, 20000));

  const struct
  {
    const char *pszName;
    QPalette clPalette;
  } astCases[] = {{"dark", CColorScheme::DarkPalette()},
                  {"light", CColorScheme::LightPalette()},
                  {"dark again", CColorScheme::DarkPalette()}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QApplication::setPalette(stCase.clPalette);
    QCoreApplication::processEvents();
    const QImage clButton = pclOverflow->grab().toImage();
    ASSERT_FALSE(clButton.isNull());
    const QColor clBackground = stCase.clPalette.color(QPalette::Window);
    // A plain arrow covers a good part of the small button.
    EXPECT_GE(StandingOut(clButton, clBackground), clButton.width() * clButton.height() / 12)
        << clButton.width() << "x" << clButton.height();
  }
}
} // namespace
} // namespace test_toolbar_arrow_cpp
