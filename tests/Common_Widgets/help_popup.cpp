// Help texts through the dialog seam, offscreen: the popup stays inside the
// panel that asked for it, and goes on Escape, on a click outside it and by
// itself after a while.
#include "CDialogSeam.h"
#include "CHelpPopup.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace help_popup_cpp
{

namespace
{
// The visible help bubble, whatever shows it.
QWidget *VisibleHelp(const QWidget *pclWindow)
{
  for (QWidget *pclWidget : QApplication::topLevelWidgets())
    if (pclWidget != pclWindow && pclWidget->isVisible() && !qobject_cast<QDockWidget *>(pclWidget))
      return pclWidget;
  return nullptr;
}

class HelpPopup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_clWindow.resize(1200, 700);
    m_pToolBox = new QDockWidget(QStringLiteral("Tool Box"), &m_clWindow);
    m_pToolBox->setWidget(new QLabel(QStringLiteral("devices")));
    m_pMeasure = new QDockWidget(QStringLiteral("Measure Information"), &m_clWindow);
    m_pOwner = new QLabel(QStringLiteral("spectrum"));
    m_pMeasure->setWidget(m_pOwner);
    m_clWindow.addDockWidget(Qt::LeftDockWidgetArea, m_pToolBox);
    m_clWindow.addDockWidget(Qt::RightDockWidgetArea, m_pMeasure);
    m_clWindow.resizeDocks({m_pToolBox, m_pMeasure}, {350, 850}, Qt::Horizontal);
    m_clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_clWindow));
  }
  void TearDown() override { CDialogSeam::HideWhatsThis(); }

  // A long help asked for at the left edge of the measurement panel.
  QWidget *ShowAtTheEdge()
  {
    const QString clstrText =
        QStringLiteral("<u>Mouse usage for viewing spectrum:</u><br>") +
        QStringLiteral("Left button drag selects a range of frequencies to look at. ").repeated(6);
    CDialogSeam::ShowWhatsThis(m_pOwner->mapToGlobal(QPoint(5, 40)), clstrText, m_pOwner);
    QWidget *pclHelp = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&]() { return (pclHelp = VisibleHelp(&m_clWindow)) != nullptr; }, 20000));
    return pclHelp;
  }

  QMainWindow m_clWindow;
  QDockWidget *m_pToolBox = nullptr;
  QDockWidget *m_pMeasure = nullptr;
  QLabel *m_pOwner = nullptr;
};

TEST_F(HelpPopup, StaysInsideThePanelThatAskedForIt)
{
  QWidget *pclHelp = ShowAtTheEdge();
  ASSERT_NE(pclHelp, nullptr);
  const QRect clPanel(m_pMeasure->mapToGlobal(QPoint(0, 0)), m_pMeasure->size());
  const QRect clToolBox(m_pToolBox->mapToGlobal(QPoint(0, 0)), m_pToolBox->size());
  EXPECT_TRUE(clPanel.contains(pclHelp->geometry())) << pclHelp->geometry().x() << "," << pclHelp->geometry().y() << " "
                                                     << pclHelp->width() << "x" << pclHelp->height();
  EXPECT_FALSE(clToolBox.intersects(pclHelp->geometry()));
}

// A help with more lines than the panel holds at the usual width (a German
// translation runs longer): every line shows; it stays in the panel while the
// panel's width lets it, and leaves it for the screen only when it must.
TEST_F(HelpPopup, EveryLineShowsWhateverItsLength)
{
  const QRect clPanel(m_pMeasure->mapToGlobal(QPoint(0, 0)), m_pMeasure->size());
  const QRect clScreen = m_clWindow.screen()->availableGeometry().united(clPanel);
  for (const int iItems : {1, 8, 15, 30, 45})
  {
    SCOPED_TRACE(iItems);
    QString clstrText = QStringLiteral("<u>Mausbedienung zum Betrachten des Spektrums:</u><br>");
    for (int i = 1; i <= iItems; ++i)
      clstrText += QStringLiteral("%1) Halten Sie die <b>linke Maustaste</b> gedrückt und <b>bewegen</b> Sie die "
                                  "Maus, um einen Bereich in Richtung der Y-Achse auszuwählen.<br>")
                       .arg(i);
    CDialogSeam::ShowWhatsThis(m_pOwner->mapToGlobal(m_pOwner->rect().center()), clstrText, m_pOwner);
    QWidget *pclHelp = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&]() { return (pclHelp = VisibleHelp(&m_clWindow)) != nullptr; }, 20000));
    auto *pclLabel = qobject_cast<QLabel *>(pclHelp);
    ASSERT_NE(pclLabel, nullptr);
    const QRect clAt = pclHelp->geometry();
    const int iNeeded = pclLabel->heightForWidth(clAt.width());
    EXPECT_GE(clAt.height(), iNeeded) << "the last lines are cut at " << clAt.width() << " px wide";
    if (pclLabel->heightForWidth(clPanel.width()) <= clPanel.height())
    {
      EXPECT_TRUE(clPanel.contains(clAt)) << clAt.x() << "," << clAt.y() << " " << clAt.width() << "x" << clAt.height()
                                          << " panel " << clPanel.width() << "x" << clPanel.height();
    }
    else if (iNeeded <= clScreen.height())
    {
      EXPECT_TRUE(clScreen.contains(clAt))
          << clAt.x() << "," << clAt.y() << " " << clAt.width() << "x" << clAt.height();
    }
    CDialogSeam::HideWhatsThis();
  }
}

TEST_F(HelpPopup, GoesOnEscapeOnAClickOutsideAndAfterAWhile)
{
  // Escape and a click end the help at once; left alone it stays until its
  // time is up. The popup's own time (at least 5 s) is far longer than the
  // handling of one event, so a popup that ignores the key or the click is
  // still on screen when asked.
  const struct
  {
    const char *pszName;
    std::function<void(QWidget *)> fnEnd;
    bool bAtOnce;
  } astCases[] = {
      {"Escape", [](QWidget *pclHelp) { QTest::keyClick(pclHelp->windowHandle(), Qt::Key_Escape); }, true},
      {"click outside",
       [this](QWidget *) { QTest::mouseClick(m_pToolBox->widget(), Qt::LeftButton, {}, QPoint(10, 10)); }, true},
      {"after a while", [](QWidget *) {}, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QWidget *pclHelp = ShowAtTheEdge();
    ASSERT_NE(pclHelp, nullptr);
    stCase.fnEnd(pclHelp);
    QCoreApplication::processEvents();
    if (stCase.bAtOnce)
    {
      EXPECT_EQ(VisibleHelp(&m_clWindow), nullptr);
      CDialogSeam::HideWhatsThis();
      continue;
    }
    EXPECT_NE(VisibleHelp(&m_clWindow), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return VisibleHelp(&m_clWindow) == nullptr; }, 120000));
  }
}

TEST(HelpPopupTime, LongerTextsStayLongerWithinBounds)
{
  const int iShort = CHelpPopup::ShowTimeMs(QStringLiteral("<b>Hi</b>"));
  const int iLong = CHelpPopup::ShowTimeMs(QStringLiteral("word ").repeated(40));
  EXPECT_GT(iLong, iShort);
  EXPECT_GE(iShort, 5000);
  EXPECT_LE(CHelpPopup::ShowTimeMs(QStringLiteral("word ").repeated(10000)), 60000);
}
} // namespace
} // namespace help_popup_cpp
