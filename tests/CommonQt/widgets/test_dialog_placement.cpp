// Dialogs that build or grow their contents after Qt placed them (in their
// show event, in a longer language) still open centred on their parent and
// wholly on the screen; one the operator moved keeps its place when it
// grows.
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

TEST(DialogPlacement, OpensCentredAndWholeAndStaysWhereTheOperatorPutsIt)
{
  DialogPlacement::Install();
  DialogPlacement::Install(); // a second call adds no second watcher
  QWidget clParent;
  const QRect clDesk = clParent.screen()->availableGeometry();
  ASSERT_EQ(clDesk.size(), QSize(1280, 720));
  const struct
  {
    const char *pszCase;
    QRect clParent;
    int iWidth;
  } astCases[] = {
      {"middle of the screen", QRect(200, 100, 880, 520), 600},
      {"parent at the right edge", QRect(900, 100, 380, 300), 700},
      {"parent at the left edge", QRect(0, 0, 300, 200), 800},
      {"wider than its parent", QRect(300, 200, 200, 100), 1000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    clParent.setGeometry(stCase.clParent);
    clParent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clParent, WaitMs));
    CLateDialog clDialog(&clParent, stCase.iWidth);
    clDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, WaitMs));
    const QRect clFrame = Settled(clDialog);
    EXPECT_GE(clFrame.width(), stCase.iWidth);
    EXPECT_TRUE(clDesk.contains(clFrame))
        << clFrame.x() << "," << clFrame.y() << " " << clFrame.width() << "x" << clFrame.height();
    // Centred on the parent, moved only as far as the screen's edge needs.
    QRect clWanted(QPoint(0, 0), clFrame.size());
    clWanted.moveCenter(clParent.frameGeometry().center());
    clWanted.moveLeft(qBound(0, clWanted.left(), clDesk.width() - clWanted.width()));
    clWanted.moveTop(qBound(0, clWanted.top(), clDesk.height() - clWanted.height()));
    EXPECT_LE((clWanted.topLeft() - clFrame.topLeft()).manhattanLength(), 2)
        << clFrame.x() << "," << clFrame.y() << " wanted " << clWanted.x() << "," << clWanted.y();

    // The operator moves it; then it grows: it stays where it was put.
    const QPoint clPut(10, 20);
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
