// The level-over-time view on a screen (Xvfb) under QTest events: clicks and
// keys ask for stored measurements, the level axis by buttons and wheel, the
// marker by mouse and by the document's signal, selections by drag and Shift.
#include "../XyViewTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_xy_input_cpp
{

using namespace XyTest;

namespace
{
class WidgetXyInput : public ::testing::Test
{
protected:
  std::unique_ptr<COndavisDoc> pDoc = SpectrumTest::Doc();
  CXyProbe *pView = nullptr;
  QWidget clParent;

  void SetUp() override
  {
    pView = new CXyProbe(pDoc.get());
    pView->setParent(&clParent);
    pView->setGeometry(0, 0, 900, 450);
    clParent.resize(900, 450);
    clParent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clParent, 20000));
    SetRange(-130, -50);
    pView->Raw_Set_Data(StoredResult().get());
    Paint();
    ASSERT_TRUE(pView->pstLayout->rectPlot.isValid());
    ASSERT_GT(pView->ulPoints[0], 0u);
  }
  void Paint()
  {
    pView->repaint();
    QCoreApplication::processEvents();
  }
  StructLevelRange Range() const
  {
    for (const StructPowerJobCfg &st : pDoc->Settings().stPowerJob)
      if (st.ulJob == JOB)
        return {st.lLevelMin, st.lLevelMax};
    return {0, 0};
  }
  void SetRange(qint32 lMin, qint32 lMax)
  {
    StructPowerJobCfg *pst = pDoc->Raw_Get_PowerJobCfg(JOB);
    pst->lLevelMin = lMin;
    pst->lLevelMax = lMax;
  }
  QPoint PlotPoint(qint32 iX, qint32 iY) const
  {
    return {CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapX, iX),
            CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapY, iY)};
  }
  QPoint ColumnCentre() const
  {
    const QRect &rectTitle = pView->pstLayout->rectTitleY;
    return {rectTitle.center().x(), pView->pstLayout->rectPlot.center().y()};
  }
  // Hover over the level column so that the buttons show and get their squares.
  void ShowButtons()
  {
    Move(ColumnCentre());
    ASSERT_TRUE(pView->pclDraw->stButton[0].bVisible);
    // The squares are written by the next paint.
    ASSERT_TRUE(QTest::qWaitFor(
        [this]()
        {
          Paint();
          return !pView->pclDraw->stButton[0].rect.isEmpty();
        },
        20000));
  }
  // A pointer move as it is: QTest drops a move to where its last one went.
  void Move(const QPoint &clPos, Qt::MouseButtons eButtons = Qt::NoButton,
            Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
  {
    QMouseEvent clEvent(QEvent::MouseMove, clPos, pView->mapToGlobal(clPos), Qt::NoButton, eButtons, eModifiers);
    QCoreApplication::sendEvent(pView, &clEvent);
  }
  // A key event as it is, without QTest's presses of the modifier keys.
  void Key(QEvent::Type eType, int iKey, Qt::KeyboardModifiers eModifiers)
  {
    QKeyEvent clEvent(eType, iKey, eModifiers);
    QCoreApplication::sendEvent(pView, &clEvent);
  }
  void Wheel(const QPoint &clPos, int iDelta)
  {
    QWheelEvent clEvent(clPos, pView->mapToGlobal(clPos), QPoint(), QPoint(0, iDelta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pView, &clEvent);
  }
};
} // namespace

TEST_F(WidgetXyInput, ClickAsksForTheNearestStoredMeasurement)
{
  const qint64 tOrigin = T_END - 3600000;
  const QPoint clPos = PlotPoint(1000000, -8000);
  qint32 aiValue[2];
  ASSERT_TRUE(pView->pclDraw->PointToValue(clPos, pView->pstLayout, aiValue));
  QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, clPos);
  ASSERT_EQ(pView->clCalls.size(), 1u);
  const StructStepCall &st = pView->clCalls[0];
  EXPECT_EQ(st.tKey, tOrigin + aiValue[0]);
  EXPECT_EQ(st.llStep, 0);
  EXPECT_EQ(st.ucDirection, 2);
  EXPECT_EQ(st.ucMode, 1);
  // The answer moves the copy's cursor to a sample time near the click.
  EXPECT_LE(std::llabs(pView->pstResult->tCursor - (tOrigin + aiValue[0])), 1000);
  EXPECT_EQ(pView->iAnchorTime, aiValue[0]);
  // Outside the plot nothing is asked.
  QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(pView->clCalls.size(), 1u);
}

TEST_F(WidgetXyInput, KeysStepThroughStoredMeasurements)
{
  const struct
  {
    Qt::Key eKey;
    Qt::KeyboardModifiers eModifiers;
    qint64 llStep;
    quint8 ucDirection;
    qint64 llAtLeast; // how far the cursor time moves at least
  } astCase[] = {
      {Qt::Key_Right, Qt::NoModifier, 0, 1, 1},
      {Qt::Key_Right, Qt::ControlModifier, 990, 1, 990},
      {Qt::Key_Right, Qt::AltModifier, 4990, 1, 4990},
      {Qt::Key_Right, Qt::AltModifier | Qt::ControlModifier, 4990, 1, 4990},
      {Qt::Key_6, Qt::ControlModifier, 990, 1, 990},
      {Qt::Key_Left, Qt::NoModifier, 0, 0, -1},
      {Qt::Key_Left, Qt::ControlModifier, -990, 0, -990},
      {Qt::Key_4, Qt::AltModifier, -4990, 0, -4990},
  };
  pView->pstResult->tCursor = T_END - 1800000; // a sample time in the middle
  for (const auto &stCase : astCase)
  {
    const qint64 tBefore = pView->pstResult->tCursor;
    pView->clCalls.clear();
    QTest::keyClick(pView, stCase.eKey, stCase.eModifiers);
    ASSERT_EQ(pView->clCalls.size(), 1u) << stCase.eKey;
    EXPECT_EQ(pView->clCalls[0].tKey, tBefore);
    EXPECT_EQ(pView->clCalls[0].llStep, stCase.llStep);
    EXPECT_EQ(pView->clCalls[0].ucDirection, stCase.ucDirection);
    EXPECT_EQ(pView->clCalls[0].ucMode, 1);
    const qint64 llMoved = pView->pstResult->tCursor - tBefore;
    if (stCase.llAtLeast > 0)
      EXPECT_GE(llMoved, stCase.llAtLeast) << stCase.eKey << " " << int(stCase.eModifiers);
    else
      EXPECT_LE(llMoved, stCase.llAtLeast) << stCase.eKey << " " << int(stCase.eModifiers);
    // The marker follows the cursor.
    EXPECT_EQ(pView->pclDraw->iMarker, qint32(pView->pstResult->tCursor - (T_END - 3600000)));
    EXPECT_EQ(pView->iCursor, pView->pclDraw->iMarker);
  }
  // Escape removes the marker.
  QTest::keyClick(pView, Qt::Key_Escape);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
  EXPECT_EQ(pView->iCursor, DRAWXY_NONE);
}

TEST_F(WidgetXyInput, ShiftArrowsSelectATimeRangeFromTheStart)
{
  // Shift without a cursor anchors at the X minimum.
  pView->pstResult->tCursor = T_END - 3600000 + 10000;
  Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(pView->bSelecting);
  EXPECT_EQ(pView->iAnchorTime, 0);
  Key(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  Key(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(pView->pclDraw->iSelTimeStart, 0);
  EXPECT_GE(pView->pclDraw->iSelTimeEnd, 14990);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
  pView->clCalls.clear();
  Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_FALSE(pView->bSelecting);
  // The release asks once for the selection's moving end.
  ASSERT_EQ(pView->clCalls.size(), 1u);
  EXPECT_EQ(pView->clCalls[0].tKey, T_END - 3600000 + pView->pclDraw->iSelTimeEnd);
  EXPECT_EQ(pView->clCalls[0].ucDirection, 2);
}

TEST_F(WidgetXyInput, DragSelectsTimeOrWithShiftLevel)
{
  const QPoint clFrom = PlotPoint(600000, -9000);
  const QPoint clTo = PlotPoint(1200000, -7000);
  QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, clFrom);
  Move(clTo, Qt::LeftButton);
  EXPECT_TRUE(pView->bSelecting);
  EXPECT_NEAR(pView->pclDraw->iSelTimeStart, 600000, 10000);
  EXPECT_NEAR(pView->pclDraw->iSelTimeEnd, 1200000, 10000);
  pView->clCalls.clear();
  QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, clTo);
  EXPECT_FALSE(pView->bSelecting);
  ASSERT_EQ(pView->clCalls.size(), 1u);
  EXPECT_EQ(pView->clCalls[0].tKey, T_END - 3600000 + pView->pclDraw->iSelTimeEnd);
  Paint();
  EXPECT_EQ(pView->pstSettings->ulBarCount, 1u);

  // With Shift: a level range, and the time selection goes.
  QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, clFrom);
  Move(clTo, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(pView->pclDraw->iSelTimeStart, DRAWXY_NONE);
  EXPECT_NEAR(pView->pclDraw->iSelLevelLow, -9000, 200);
  EXPECT_NEAR(pView->pclDraw->iSelLevelHigh, -7000, 200);
  QTest::mouseRelease(pView, Qt::LeftButton, Qt::ShiftModifier, clTo);
}

TEST_F(WidgetXyInput, ButtonsAndWheelChangeTheJobsRangeWithinLimits)
{
  struct StructCase
  {
    const char *pszName;
    int iButton; // -1: wheel over the column, -2: wheel over the plot
    int iDelta;
    StructLevelRange stBefore;
    StructLevelRange stAfter;
  };
  const StructCase astCase[] = {
      {"button 0 at 85", 0, 0, {-100, 85}, {-100, 87}},
      {"button 0 at 80", 0, 0, {-100, 80}, {-100, 87}},
      {"button 1 keeps 20 dB", 1, 0, {-70, -50}, {-70, -50}},
      {"button 1", 1, 0, {-130, -50}, {-130, -60}},
      {"button 2", 2, 0, {-130, -50}, {-140, -50}},
      {"button 2 at the floor", 2, 0, {-165, -50}, {-167, -50}},
      {"button 3", 3, 0, {-130, -50}, {-120, -50}},
      {"button 3", 3, 0, {-85, -60}, {-80, -60}},
      {"button 3 keeps 20 dB", 3, 0, {-82, -62}, {-82, -62}},
      {"button 4", 4, 0, {-130, -50}, {-120, -40}},
      {"button 5", 5, 0, {-130, -50}, {-140, -60}},
      {"wheel up over the column", -1, 120, {-130, -50}, {-125, -45}},
      {"wheel down over the column", -1, -120, {-130, -50}, {-135, -55}},
      {"wheel up over the plot", -2, 120, {-130, -50}, {-125, -55}},
      {"wheel down over the plot", -2, -120, {-130, -50}, {-135, -45}},
      {"wheel without delta counts as down", -2, 0, {-130, -50}, {-135, -45}},
  };
  for (const StructCase &st : astCase)
  {
    SetRange(st.stBefore.lMin, st.stBefore.lMax);
    Paint();
    QSignalSpy clResult(pDoc.get(), &COndavisDoc::Signal_ViewMeasurementResult_Update);
    if (st.iButton >= 0)
    {
      ShowButtons();
      const QPoint clPos = pView->pclDraw->stButton[st.iButton].rect.center();
      QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, clPos);
    }
    else
      Wheel(st.iButton == -1 ? ColumnCentre() : pView->pstLayout->rectPlot.center(), st.iDelta);
    EXPECT_EQ(Range(), st.stAfter) << st.pszName << ": " << Range().lMin << " " << Range().lMax;
    // Every change (the bottom alone included) tells the views.
    EXPECT_EQ(clResult.count(), st.stAfter != st.stBefore ? 1 : 0) << st.pszName;
    Paint();
    EXPECT_EQ(pView->iLevelMin, st.stAfter.lMin * 100) << st.pszName;
    EXPECT_EQ(pView->iLevelMax, st.stAfter.lMax * 100) << st.pszName;
  }
  // Leaving the column hides the buttons.
  ShowButtons();
  Move(pView->pstLayout->rectPlot.center());
  EXPECT_FALSE(pView->pclDraw->stButton[0].bVisible);
}

TEST_F(WidgetXyInput, RightDragMovesTheRangeWithinLimits)
{
  const struct
  {
    const char *pszName;
    StructLevelRange stBefore;
    qint32 iFrom; // level under the pointer at the start and the end, hundredths of a dB
    qint32 iTo;
    StructLevelRange stAfter;
  } astCase[] = {
      {"up by 10 dB moves the range down", {-130, -50}, -9000, -8000, {-140, -60}},
      {"down by 10 dB moves the range up", {-130, -50}, -9000, -10000, {-120, -40}},
      {"stops at the top", {-60, 85}, -1000, -3000, {-58, 87}},
      {"stops at the floor", {-165, -100}, -12000, -11000, {-167, -102}},
  };
  for (const auto &st : astCase)
  {
    SetRange(st.stBefore.lMin, st.stBefore.lMax);
    Paint();
    const QPoint clFrom = PlotPoint(1000000, st.iFrom);
    const QPoint clTo = PlotPoint(1000000, st.iTo);
    QTest::mousePress(pView, Qt::RightButton, Qt::NoModifier, clFrom);
    Move(clFrom, Qt::RightButton);
    Move(clTo, Qt::RightButton);
    QTest::mouseRelease(pView, Qt::RightButton, Qt::NoModifier, clTo);
    const StructLevelRange stRange = Range();
    EXPECT_NEAR(stRange.lMin, st.stAfter.lMin, 1) << st.pszName;
    EXPECT_NEAR(stRange.lMax, st.stAfter.lMax, 1) << st.pszName;
    EXPECT_GE(stRange.lMax - stRange.lMin, 20) << st.pszName;
    EXPECT_LE(stRange.lMax, 87) << st.pszName;
    EXPECT_GE(stRange.lMin, -167) << st.pszName;
  }
}

TEST_F(WidgetXyInput, MarkerFollowsThePointerAndTheDocument)
{
  const QPoint clPos = PlotPoint(1000000, -8000);
  Move(clPos);
  qint32 aiValue[2];
  ASSERT_TRUE(pView->pclDraw->PointToValue(clPos, pView->pstLayout, aiValue));
  EXPECT_EQ(pView->pclDraw->iMarker, aiValue[0]);
  EXPECT_TRUE(pView->pclDraw->clstrMarker.contains(QStringLiteral("Max: ")));

  // The document's marker: this job inside the span sets it, another job or
  // a time outside the span removes it.
  const qint64 tOrigin = T_END - 3600000;
  pView->ShowMarker(JOB, tOrigin + 500000);
  EXPECT_EQ(pView->pclDraw->iMarker, 500000);
  pView->ShowMarker(JOB + 1, tOrigin + 600000);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
  pView->ShowMarker(JOB, tOrigin + 500000);
  pView->ShowMarker(JOB, T_END + 1);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
  pView->ShowMarker(JOB, tOrigin - 1);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);

  // Leaving the widget removes the marker.
  pView->ShowMarker(JOB, tOrigin + 500000);
  QEvent clLeave(QEvent::Leave);
  QCoreApplication::sendEvent(pView, &clLeave);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
}

TEST_F(WidgetXyInput, Screenshot)
{
  pView->Raw_Set_Data(LiveResult().get());
  ShowButtons();
  pView->ShowMarker(JOB, T_END - 20000);
  pView->pclDraw->iSelLevelLow = -9000;
  pView->pclDraw->iSelLevelHigh = -8000;
  pView->pclDraw->iSelTimeStart = 5000;
  pView->pclDraw->iSelTimeEnd = 15000;
  Paint();
  const QImage clImage = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(clImage.isNull());
  // The plot background of a widget is the dark default, and the curves are on it.
  EXPECT_GT(CountColour(clImage, 0x202020), clImage.width() * clImage.height() / 4);
  EXPECT_GT(CountColour(clImage, 0xA71313), 100);
  // The marker line at 40 s.
  const int iX = CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapX, 40000);
  EXPECT_EQ(clImage.pixel(iX, pView->pstLayout->rectPlot.bottom() - 3) & 0xFFFFFF, 0x0000C9u);
  if (const char *pszDir = std::getenv("ONDAVIS_DRAW_PNG_DIR"))
    clImage.save(QDir(QString::fromLocal8Bit(pszDir)).filePath(QStringLiteral("widget_xy_screen.png")));
}
} // namespace test_widget_xy_input_cpp
