// Dialogs that build or grow their contents after Qt placed them (in their
// show event, in a longer language) still open centred on the window they
// belong to (their parent, or the window they were opened from) and wholly
// on the screen, also once they became the active window; one the operator
// moved keeps its place when it grows.
#include "CDialogPlacement.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// This file's own names: test programs compile several test files as one unit.
namespace test_dialog_placement_cpp
{

namespace
{
constexpr int WaitMs = 20000;

// A dialog that makes its contents in its show event, after Qt centred it
// by its empty size, as several of the viewer's dialogs do.
class CLateDialog : public QDialog
{
public:
  CLateDialog(QWidget *pclParent, int iWidth) : QDialog(pclParent), m_iWidth(iWidth) {}

protected:
  void showEvent(QShowEvent *pclEvent) override
  {
    QDialog::showEvent(pclEvent);
    if (layout() != nullptr)
      return;
    auto *pclLayout = new QVBoxLayout(this);
    auto *pclText = new QLabel(QStringLiteral("Contents"), this);
    pclText->setMinimumSize(m_iWidth, 200);
    pclLayout->addWidget(pclText);
    pclText->show();
    adjustSize();
  }

private:
  int m_iWidth;
};

// The window's frame, once the events queued by showing, moving or resizing
// it are handled and it stands still.
QRect Settled(const QWidget &clWindow)
{
  EXPECT_TRUE(WidgetPaintWait::Settle(&clWindow, WaitMs));
  return clWindow.frameGeometry();
}

QString Text(const QRect &cl)
{
  return QStringLiteral("x %1-%2, y %3-%4").arg(cl.left()).arg(cl.right()).arg(cl.top()).arg(cl.bottom());
}

// How the dialog's frame misses its place: centred on clAround, moved only as
// far as the free area clDesk needs, wholly on it. Empty when it stands there
// (a pixel or two of rounding either way).
QString Misplaced(const QWidget &clDialog, const QRect &clAround, const QRect &clDesk)
{
  const QRect clFrame = clDialog.frameGeometry();
  QRect clWanted(QPoint(0, 0), clFrame.size());
  clWanted.moveCenter(clAround.center());
  clWanted.moveLeft(qBound(clDesk.left(), clWanted.left(), clDesk.right() + 1 - clWanted.width()));
  clWanted.moveTop(qBound(clDesk.top(), clWanted.top(), clDesk.bottom() + 1 - clWanted.height()));
  if (clDesk.contains(clFrame) && (clWanted.topLeft() - clFrame.topLeft()).manhattanLength() <= 2)
    return QString();
  return QStringLiteral("stands at %1, wanted at %2 on the free area %3")
      .arg(Text(clFrame), Text(clWanted), Text(clDesk));
}

// Waits until the dialog stands in its place (Misplaced); what still misses
// after a generous wait.
QString WaitPlaced(const QWidget &clDialog, const QWidget &clAround, const QRect &clDesk)
{
  (void)QTest::qWaitFor([&]() { return Misplaced(clDialog, clAround.frameGeometry(), clDesk).isEmpty(); }, WaitMs);
  (void)Settled(clDialog);
  return Misplaced(clDialog, clAround.frameGeometry(), clDesk);
}

// Each parent window is given by where it stands on the screen's free area:
// a place inside the middle, an edge or a corner of it (the test's own screen
// is larger than most of them, and any other screen does as well).
TEST(DialogPlacement, OpensCentredOnItsWindowAndWholeAndStaysWhereTheOperatorPutsIt)
{
  DialogPlacement::Install();
  DialogPlacement::Install(); // a second call adds no second watcher
  QWidget clParent;
  const QRect clDesk = clParent.screen()->availableGeometry();
  const auto fnAt = [&](double dX, double dY, const QSize &clSize)
  {
    // dX, dY: 0 at the free area's left/top edge, 1 at its right/bottom edge.
    const QSize clSpace = clDesk.size() - clSize;
    return QRect(clDesk.topLeft() + QPoint(int(dX * clSpace.width()), int(dY * clSpace.height())), clSize);
  };
  const struct
  {
    const char *pszCase;
    QRect clParent;
    int iWidth;
  } astCases[] = {
      {"middle of the screen", fnAt(0.5, 0.5, QSize(880, 520)), 600},
      {"parent at the right edge", fnAt(1, 0.15, QSize(380, 300)), 700},
      {"parent at the left edge", fnAt(0, 0, QSize(300, 200)), 800},
      {"wider than its parent", fnAt(0.3, 0.3, QSize(200, 100)), 1000},
      {"parent in the top left corner of a larger screen", fnAt(0, 0, QSize(1280, 720)), 600},
      {"parent off the middle of a larger screen", fnAt(0.8, 0.3, QSize(900, 500)), 500},
      {"parent at the bottom right corner", fnAt(1, 1, QSize(400, 300)), 900},
      {"parent at the bottom edge", fnAt(0.4, 1, QSize(600, 150)), 500},
  };
  // A dialog given its window as parent, and one without a parent opened
  // from the active window (as a menu command opens it).
  for (const bool bParent : {true, false})
    for (const auto &stCase : astCases)
    {
      SCOPED_TRACE(std::string(stCase.pszCase) + (bParent ? ", parent given" : ", opened from the active window"));
      clParent.setGeometry(stCase.clParent);
      clParent.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&clParent, WaitMs));
      ASSERT_TRUE(WidgetPaintWait::Activate(&clParent, WaitMs));
      CLateDialog clDialog(bParent ? &clParent : nullptr, stCase.iWidth);
      clDialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, WaitMs));
      EXPECT_EQ(WaitPlaced(clDialog, clParent, clDesk).toStdString(), "");
      EXPECT_GE(clDialog.frameGeometry().width(), stCase.iWidth);

      // The window manager makes it the active window, then the program
      // grows it: it stays over its window.
      ASSERT_TRUE(WidgetPaintWait::Activate(&clDialog, WaitMs));
      clDialog.resize(clDialog.width() + 60, clDialog.height() + 20);
      EXPECT_EQ(WaitPlaced(clDialog, clParent, clDesk).toStdString(), "");

      // The operator moves it; then it grows: it stays where it was put.
      const QPoint clPut = clDesk.topLeft() + QPoint(10, 20);
      clDialog.move(clPut);
      Settled(clDialog);
      clDialog.resize(clDialog.width() + 40, clDialog.height() + 10);
      EXPECT_EQ(Settled(clDialog).topLeft(), clPut);
      clDialog.hide();
      clParent.hide();
    }
}

// A dialog without a parent opens centred on the screen when no window of
// the program is active.
TEST(DialogPlacement, ParentlessDialogOpensCentredOnTheScreen)
{
  DialogPlacement::Install();
  CLateDialog clDialog(nullptr, 900);
  clDialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, WaitMs));
  const QRect clFrame = Settled(clDialog);
  const QRect clDesk = clDialog.screen()->availableGeometry();
  EXPECT_TRUE(clDesk.contains(clFrame));
  EXPECT_LE((clFrame.center() - clDesk.center()).manhattanLength(), 3)
      << clFrame.center().x() << "," << clFrame.center().y();
}
} // namespace
} // namespace test_dialog_placement_cpp
