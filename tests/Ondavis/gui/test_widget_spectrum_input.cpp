// The spectrum view under the operator's hands (Xvfb): marker, selections,
// the level axis by buttons, wheel and drag, peak requests, the level-range
// dialog and the auxiliary-line editor, with QTest events on a shown view.
#include "../SpectrumViewTestSupport.h"
#include "CDialogSeam.h"
#include "DrawXyTestSupport.h"
#include "QDialog/DlgRssiRange.h"
#include "SpectrumAction.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_spectrum_input_cpp
{

using namespace SpectrumTest;

namespace
{
// The parent a view's unhandled keys travel to.
class CKeyParent : public QWidget
{
public:
  QList<int> clKeys;

protected:
  // Qt hands a key event that a child ignores on to its parent widget. Recording it here shows
  // which keys the view leaves unused.
  void keyPressEvent(QKeyEvent *pEvent) override { clKeys.append(pEvent->key()); }
};

// Shows a view inside a parent widget and sends it mouse, wheel and key events. SetUp loads one
// record and paints, since positions, bins and buttons are worked out from the layout of the last
// paint. Whatever moves the axis or shows the buttons therefore needs a Paint before the next
// position is taken. Results are read from the drawer, the view's signals and the document's
// settings.
class WidgetSpectrumInput : public ::testing::Test
{
protected:
  // Declared before the parent widget, which deletes the view as its child. Members are destroyed
  // in reverse order, so the document outlives the view that points to it.
  std::unique_ptr<COndavisDoc> pDoc = Doc();
  CKeyParent clParent;
  // Not owned here: once setParent has run, clParent deletes it.
  CProbe *pView = nullptr;
  std::unique_ptr<StructMonitorFileFormat> pRecord;
  CDialogSeam::StructHandlers stPrevious;

  void SetUp() override
  {
    pView = new CProbe(pDoc.get());
    pView->setParent(&clParent);
    pView->setGeometry(0, 0, 900, 450);
    clParent.resize(900, 450);
    clParent.show();
    // A window that is not exposed yet may not paint, and then there would be no layout to aim at.
    // The long limit allows for a slow display server.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clParent, 20000));
    // 1001 levels over 390-400 MHz: noise with one strong signal.
    std::vector<float> clLevels(1001, -110.0f);
    // A sawtooth from -110 to -104 dB: neighbouring bins differ, so a read-out taken from the
    // wrong bin shows a wrong level.
    for (size_t i = 0; i < clLevels.size(); ++i)
      clLevels[i] = -110.0f + float(i % 7);
    clLevels[500] = -60.0f;
    pRecord = Record(MeasurementSubKind_SpectrumAvg, 390000000, 400000000, clLevels);
    pView->SetData_Measurement(pRecord.get(), nullptr);
    Paint();
    // The plot rectangle comes from the paint just done. Every position helper divides this
    // rectangle, so without it the tests cannot go on.
    ASSERT_TRUE(pView->pLayout->rectPlot.isValid());
    // Installs empty handlers and keeps the earlier ones, which TearDown puts back so that later
    // tests find them unchanged.
    stPrevious = CDialogSeam::Set_Handlers({});
  }
  void TearDown() override { CDialogSeam::Set_Handlers(stPrevious); }

  void Paint()
  {
    // repaint() paints at once instead of queuing; the events left over from it are handled before
    // the next step looks at the result.
    pView->repaint();
    QCoreApplication::processEvents();
  }
  // The document's level-axis entry of the shown job.
  StructLevelRange Range() const
  {
    // Searches by job number because the position of an entry can change. Asking through
    // Raw_Get_PowerJobCfg can reorder the table, which a mere look must not do.
    for (const StructPowerJobCfg &st : pDoc->Settings().stPowerJob)
      if (st.ulJob == JOB)
        return {st.lLevelMin, st.lLevelMax};
    return {0, 0};
  }
  void SetRange(qint32 lMin, qint32 lMax)
  {
    // Asks the document for the job's entry and writes to it directly. The paint afterwards brings
    // the drawer's level map in line with the new range.
    StructPowerJobCfg *pst = pDoc->Raw_Get_PowerJobCfg(JOB);
    pst->lLevelMin = lMin;
    pst->lLevelMax = lMax;
    Paint();
  }
  void Mouse(QEvent::Type eType, QPoint clPos, Qt::MouseButton eButton, Qt::MouseButtons eButtons,
             Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
  {
    // sendEvent delivers synchronously, so the event can live on the stack and its effect can be
    // checked right after the call.
    QMouseEvent clEvent(eType, QPointF(clPos), QPointF(pView->mapToGlobal(clPos)), eButton, eButtons, eModifiers);
    QCoreApplication::sendEvent(pView, &clEvent);
  }
  void Wheel(QPoint clPos, QPoint clAngle, Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
  {
    // The pixel delta stays empty, so the view has the angle to go by; 120 is one notch of a
    // common wheel.
    QWheelEvent clEvent(QPointF(clPos), QPointF(pView->mapToGlobal(clPos)), QPoint(), clAngle, Qt::NoButton, eModifiers,
                        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pView, &clEvent);
  }
  // What a window system delivers: the second press comes as a double-click.
  void DoubleClick(QPoint clPos)
  {
    Mouse(QEvent::MouseButtonPress, clPos, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, clPos, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, clPos, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, clPos, Qt::LeftButton, Qt::NoButton);
  }
  // Takes fractions of the plot, with 0, 0 at the top left. A larger dY is further down and so a
  // lower level.
  QPoint PlotPoint(double dX, double dY) const
  {
    const QRect &rect = pView->pLayout->rectPlot;
    return QPoint(rect.left() + int(dX * rect.width()), rect.top() + int(dY * rect.height()));
  }
  qint32 BinAt(QPoint clPos) const
  {
    qint32 alValue[2] = {};
    // Uses the drawer's own conversion, so expected bins follow the current window size and are
    // not fixed numbers.
    EXPECT_TRUE(pView->pDraw->PointToValue(clPos, pView->pLayout, alValue));
    return alValue[0];
  }
  qint32 LevelAt(QPoint clPos) const
  {
    qint32 alValue[2] = {};
    EXPECT_TRUE(pView->pDraw->PointToValue(clPos, pView->pLayout, alValue));
    return alValue[1];
  }
  // The level buttons show once the pointer is in the level column.
  void ShowButtons()
  {
    const QRect rectColumn = pView->Raw_LevelColumn();
    ASSERT_TRUE(rectColumn.isValid());
    // A move with no button pressed makes the buttons visible; the paint after it gives them their
    // rectangles. The checks end this helper alone, not the test that called it.
    Mouse(QEvent::MouseMove, rectColumn.center(), Qt::NoButton, Qt::NoButton);
    Paint();
    ASSERT_TRUE(pView->pDraw->stButton[0].bVisible);
    ASSERT_TRUE(pView->pDraw->stButton[0].rect.isValid());
  }
  StructSpectrumLineSet &Lines() { return pDoc->Settings().stLineSet; }
};
} // namespace

// The read-out names the curve it reads: the average when the view shows the
// average of the recent spectra, alone or between the holds.
TEST_F(WidgetSpectrumInput, ReadOutNamesTheAverageItReads)
{
  const struct
  {
    bool bAverage;
    bool bHolds;
    const char *pszName;
  } astCases[] = {
      {false, false, "Level: "},
      {true, false, "Average: "},
      {false, true, "Current: "},
      {true, true, "Average: "},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Set ahead of the data call, so that the curves get their names from it in the paint that
    // follows.
    pView->Set_ShownAverage(stCase.bAverage);
    if (stCase.bHolds)
      pView->SetData_MinMaxHold(pRecord.get(), pRecord.get(), pRecord.get(), nullptr);
    else
      pView->SetData_Measurement(pRecord.get(), nullptr);
    Paint();
    Mouse(QEvent::MouseMove, PlotPoint(0.5, 0.5), Qt::NoButton, Qt::NoButton);
    const QString clstrText = pView->pDraw->clstrMarker;
    EXPECT_TRUE(clstrText.contains(QLatin1String(stCase.pszName))) << clstrText.toStdString();
    for (const char *pszOther : {"Level: ", "Current: ", "Average: "})
      if (std::strcmp(pszOther, stCase.pszName) != 0)
      {
        EXPECT_FALSE(clstrText.contains(QLatin1String(pszOther))) << clstrText.toStdString();
      }
    // Leaving takes the marker away, so the next case starts without the previous text.
    QEvent clLeave(QEvent::Leave);
    QCoreApplication::sendEvent(pView, &clLeave);
  }
}

TEST_F(WidgetSpectrumInput, HoverPutsTheMarkerAndLeavingRemovesIt)
{
  const QPoint clPos = PlotPoint(0.5, 0.5);
  // Taken before the event, with the same layout the view will use to place its marker.
  const qint32 lBin = BinAt(clPos);
  Mouse(QEvent::MouseMove, clPos, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(pView->pDraw->iMarker, lBin);
  const QString clstrText = pView->pDraw->clstrMarker;
  EXPECT_TRUE(clstrText.startsWith(CWidgetSpectrum::Raw_FrequencyText(qint64(pView->Raw_BinToFrequency(lBin)))))
      << clstrText.toStdString();
  // The stored point is in hundredths of a dB, the read-out in dB with two decimals: -11000 reads
  // as -110.00.
  const double dLevel = pView->apPoints[0][lBin].iY / 100.0;
  EXPECT_TRUE(clstrText.contains(QStringLiteral("Level: %1").arg(dLevel, 0, 'f', 2))) << clstrText.toStdString();
  Paint();
  QImage clImage = pView->grabFramebuffer();
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_input_marker"));

  QEvent clLeave(QEvent::Leave);
  QCoreApplication::sendEvent(pView, &clLeave);
  EXPECT_EQ(pView->pDraw->iMarker, DRAWXY_NONE);
  // Outside the plot the marker goes too.
  Mouse(QEvent::MouseMove, clPos, Qt::NoButton, Qt::NoButton);
  // The level column lies beside the plot, so no bin belongs to this position although the pointer
  // is still in the view.
  Mouse(QEvent::MouseMove, pView->Raw_LevelColumn().center(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(pView->pDraw->iMarker, DRAWXY_NONE);
}

TEST_F(WidgetSpectrumInput, DragsSelectFrequenciesOrLevelsEscapeClears)
{
  QSignalSpy clSpy(pView, &CWidgetSpectrum::Signal_SelectRangeNew);
  const QPoint clStart = PlotPoint(0.3, 0.5);
  Mouse(QEvent::MouseButtonPress, clStart, Qt::LeftButton, Qt::LeftButton);
  int iSteps = 0;
  for (double dX : {0.35, 0.4, 0.45})
  {
    const QPoint clPos = PlotPoint(dX, 0.5);
    Mouse(QEvent::MouseMove, clPos, Qt::NoButton, Qt::LeftButton);
    ++iSteps;
    // The range is announced at every move of the drag, once per move, and does not wait for the
    // release.
    ASSERT_EQ(clSpy.size(), iSteps);
    const quint64 ullLow = pView->Raw_BinToFrequency(BinAt(clStart));
    const quint64 ullHigh = pView->Raw_BinToFrequency(BinAt(clPos));
    EXPECT_EQ(clSpy.last().at(1).toULongLong(), ullHigh - ullLow);
    // The first argument is the centre, the second the width. The centre is written as low plus
    // half the difference, the same integer division the signal has to match.
    EXPECT_EQ(clSpy.last().at(0).toULongLong(), ullLow + (ullHigh - ullLow) / 2);
  }
  Mouse(QEvent::MouseButtonRelease, PlotPoint(0.45, 0.5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(pView->pDraw->iSelBinStart, BinAt(clStart));
  EXPECT_EQ(pView->pDraw->iSelBinEnd, BinAt(PlotPoint(0.45, 0.5)));
  EXPECT_EQ(pView->pSelectionCache->size(), 1);
  Paint();
  DrawXyTest_Keep(pView->grabFramebuffer(), QStringLiteral("spectrum_input_selection"));

  // Shift selects levels; the press first removes the frequency range.
  clSpy.clear();
  Mouse(QEvent::MouseButtonPress, PlotPoint(0.6, 0.2), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  // The press alone must send this signal, before any move; its zeros take back the range selected
  // above.
  ASSERT_EQ(clSpy.size(), 1);
  EXPECT_EQ(clSpy.last().at(0).toULongLong(), 0u);
  Mouse(QEvent::MouseMove, PlotPoint(0.62, 0.6), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, PlotPoint(0.62, 0.6), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(pView->pDraw->iSelBinStart, DRAWXY_NONE);
  // The drag started higher up, and rows count downwards, so the start gives the high level and
  // the end the low one.
  EXPECT_EQ(pView->pDraw->iSelLevelHigh, LevelAt(PlotPoint(0.6, 0.2)));
  EXPECT_EQ(pView->pDraw->iSelLevelLow, LevelAt(PlotPoint(0.62, 0.6)));

  // Escape empties the cache and tells the document even with nothing selected.
  ASSERT_GT(pView->pSelectionCache->size(), 0);
  for (int i = 0; i < 2; ++i)
  {
    clSpy.clear();
    QTest::keyClick(pView, Qt::Key_Escape);
    EXPECT_EQ(pView->pSelectionCache->size(), 0);
    ASSERT_EQ(clSpy.size(), 1);
    EXPECT_EQ(clSpy.last().at(0).toULongLong(), 0u);
    EXPECT_EQ(clSpy.last().at(1).toULongLong(), 0u);
    EXPECT_EQ(pView->pDraw->iSelLevelLow, DRAWXY_NONE);
  }
}

TEST_F(WidgetSpectrumInput, RightDragMovesTheRangeInWholeDb)
{
  const QPoint clStart = PlotPoint(0.5, 0.5);
  // A click without a move is no drag.
  Mouse(QEvent::MouseButtonPress, clStart, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, clStart, Qt::RightButton, Qt::NoButton);
  EXPECT_FALSE(pView->IsRightDragged());
  EXPECT_EQ(Range(), (StructLevelRange{-130, -50}));

  Mouse(QEvent::MouseButtonPress, clStart, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseMove, clStart, Qt::NoButton, Qt::RightButton); // takes the reference row
  const QPoint clUp = clStart - QPoint(0, 60);
  // Worked out before the move, because shifting the range changes which level a row stands for.
  // The division keeps whole dB.
  const qint32 lDb = (LevelAt(clUp) - LevelAt(clStart)) / 100;
  // Without a shift of at least one dB the checks below would pass with nothing moved.
  ASSERT_GT(lDb, 0);
  Mouse(QEvent::MouseMove, clUp, Qt::NoButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, clUp, Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(pView->IsRightDragged());
  // The spectrum follows the pointer up: the range moves down, as a whole.
  EXPECT_EQ(Range(), (StructLevelRange{-130 - lDb, -50 - lDb}));
  // A finished change marks its settings group as waiting to be saved.
  EXPECT_NE(pDoc->Data()->ulPendingSaveMask & SettingsGroup_Diagram, 0u);

  // At the bottom the whole range stops: it stays 80 dB wide.
  SetRange(-165, -85);
  Mouse(QEvent::MouseButtonPress, clStart, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseMove, clStart, Qt::NoButton, Qt::RightButton);
  Mouse(QEvent::MouseMove, PlotPoint(0.5, 0.05), Qt::NoButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, PlotPoint(0.5, 0.05), Qt::RightButton, Qt::NoButton);
  // -167 dB is the lowest level allowed. From -165 there are 2 dB left, so both ends move by 2 and
  // the width stays 80, however far the pointer goes.
  EXPECT_EQ(Range(), (StructLevelRange{-167, -87}));
}

TEST_F(WidgetSpectrumInput, WheelAndButtonsChangeTheShownJobsRange)
{
  // A row sets a range, performs one action and names the range expected afterwards.
  struct StructCase
  {
    const char *pszName;
    StructLevelRange stBefore;
    std::function<void()> fnDo;
    StructLevelRange stAfter;
  };
  const QPoint clPlot = PlotPoint(0.5, 0.5);
  // Returns the click as a function that runs later. The button rectangles are looked up inside
  // it, after ShowButtons has painted with the row's own range.
  const auto Button = [this](int i)
  {
    return [this, i]()
    {
      ShowButtons();
      Mouse(QEvent::MouseButtonPress, pView->pDraw->stButton[i].rect.center(), Qt::LeftButton, Qt::LeftButton);
      Mouse(QEvent::MouseButtonRelease, pView->pDraw->stButton[i].rect.center(), Qt::LeftButton, Qt::NoButton);
    };
  };
  // One notch over the plot moves both ends by up to 5 dB on to multiples of 5: -120 to -40
  // becomes -125 to -35, while -123 to -42 becomes -125 to -40. A range of 20 dB gets no narrower.
  // Over the column both ends move up, but the top stops at 87. The buttons move one end alone,
  // within -167 and 87.
  const StructCase astCase[] = {
      {"wheel down over the plot", {-120, -40}, [&]() { Wheel(clPlot, QPoint(0, -120)); }, {-125, -35}},
      {"wheel down to the grid", {-123, -42}, [&]() { Wheel(clPlot, QPoint(0, -120)); }, {-125, -40}},
      {"wheel up at 20 dB", {-100, -80}, [&]() { Wheel(clPlot, QPoint(0, 120)); }, {-100, -80}},
      {"horizontal wheel widens", {-120, -40}, [&]() { Wheel(clPlot, QPoint(120, 0)); }, {-125, -35}},
      {"wheel up over the column",
       {-100, 85},
       [&]() { Wheel(pView->Raw_LevelColumn().center(), QPoint(0, 120)); },
       {-95, 87}},
      {"button 0", {-100, 80}, Button(0), {-100, 87}},
      {"button 2", {-160, -40}, Button(2), {-167, -40}},
      {"button 3", {-100, -75}, Button(3), {-95, -75}},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(st.pszName);
    SetRange(st.stBefore.lMin, st.stBefore.lMax);
    // Cleared after SetRange, so a bit found later was set by the action of the row.
    pDoc->Data()->ulPendingSaveMask = 0;
    st.fnDo();
    EXPECT_EQ(Range(), st.stAfter);
    // A row that stays at its limit changes nothing, so no save is asked of it.
    if (st.stAfter != st.stBefore)
    { // every change is saved, buttons 2 and 3 as well
      EXPECT_NE(pDoc->Data()->ulPendingSaveMask & SettingsGroup_Diagram, 0u);
    }
    // The entry of the shown job, not another one.
    EXPECT_EQ(pDoc->Settings().stPowerJob[0].ulJob, JOB);
  }
}

TEST_F(WidgetSpectrumInput, DoubleClicksAskForPeaksOrOpenTheLevelDialog)
{
  QSignalSpy clPeak(pView, &CWidgetSpectrum::Signal_AddRemove_Peak);
  const QPoint clPos = PlotPoint(0.5, 0.3);
  DoubleClick(clPos);
  // A double-click arrives as two presses but must ask for one peak; a second request could take
  // the first one back.
  ASSERT_EQ(clPeak.size(), 1);
  EXPECT_EQ(clPeak.last().at(0).toULongLong(), pView->Raw_BinToFrequency(BinAt(clPos)));

  int iOpened = 0;
  QString clstrTitle;
  CDialogSeam::StructHandlers stHandlers;
  // Runs in place of the dialog's own loop, so nothing waits for a person. It checks the values
  // handed in, types new ones and presses OK.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    ++iOpened;
    // A cast to a reference throws if some other dialog was opened, which ends the test with an
    // error.
    auto &clRange = dynamic_cast<QDlgRssiRange &>(clDialog);
    EXPECT_EQ(clRange.lRangeMin, 20);
    // The reference is the top of the axis and the range its height: -50 and 80 describe -130 to
    // -50 dB.
    EXPECT_EQ(clRange.lReferenceLevel, -50);
    EXPECT_EQ(clRange.lRange, 80);
    clRange.show();
    clstrTitle = qobject_cast<QLabel *>(clRange.Widget(QDlgRssiRange::RssiSlot_Title))->text();
    qobject_cast<QSpinBox *>(clRange.Widget(QDlgRssiRange::RssiSlot_Reference))->setValue(-40);
    qobject_cast<QSpinBox *>(clRange.Widget(QDlgRssiRange::RssiSlot_Range))->setValue(50);
    clRange.Raw_Button_Ok();
    // Meanwhile another view takes over the front entry of the table.
    pDoc->Raw_Get_PowerJobCfg(JOB + 1);
    return clRange.result();
  };
  CDialogSeam::Set_Handlers(stHandlers);

  // On a button: one change, no dialog.
  SetRange(-160, -40);
  ShowButtons();
  const QPoint clButton = pView->pDraw->stButton[2].rect.center();
  DoubleClick(clButton);
  EXPECT_EQ(iOpened, 0);
  EXPECT_EQ(Range(), (StructLevelRange{-167, -40}));

  // Beside the buttons: the dialog, its result in the shown job's entry.
  SetRange(-130, -50);
  ShowButtons();
  // Read after ShowButtons, so that column and buttons come from the same paint. The loop below
  // proves that the chosen point is on none of them.
  const QRect rectColumn = pView->Raw_LevelColumn();
  QPoint clFree(rectColumn.center().x(), rectColumn.top() + rectColumn.height() / 3);
  for (const StructDrawXyButton &stButton : pView->pDraw->stButton)
    ASSERT_FALSE(stButton.rect.contains(clFree));
  DoubleClick(clFree);
  EXPECT_EQ(iOpened, 1);
  EXPECT_EQ(clstrTitle, QStringLiteral("Set the displayed RSSI range:"));
  // A top of -40 and a height of 50 give -90 to -40 dB.
  EXPECT_EQ(Range(), (StructLevelRange{-90, -40}));
  // The table's front entry changed while the dialog was open. The result must go to the entry of
  // the job shown, found again by its number, and the other job keeps its -130 to -50.
  const StructPowerJobCfg *pstOther = pDoc->Raw_Get_PowerJobCfg(JOB + 1);
  EXPECT_EQ(pstOther->lLevelMin, -130);
  EXPECT_EQ(pstOther->lLevelMax, -50);

  // The command opens it as well; a rejected dialog changes nothing.
  stHandlers.fnExec = [&](QDialog &) { return int(QDialog::Rejected); };
  CDialogSeam::Set_Handlers(stHandlers);
  pView->Slot_Spectrum_Action(SpectrumAction_Rssi);
  EXPECT_EQ(Range(), (StructLevelRange{-90, -40}));
}

TEST_F(WidgetSpectrumInput, LineKeysAndMouse)
{
  // Ctrl+1: a new horizontal line in the middle, being edited.
  QTest::keyClick(pView, Qt::Key_1, Qt::ControlModifier);
  ASSERT_EQ(Lines().ucLineCount, 1);
  EXPECT_EQ(Lines().astLine[0].ucKind, 0);
  EXPECT_EQ(Lines().astLine[0].ucFlags, 1);
  // Positions are stored unsigned because they also hold frequencies. For a horizontal line the
  // field carries a signed level and has to be cast back. -9000 is the middle of -130 to -50 dB.
  EXPECT_EQ(qint64(Lines().astLine[0].ullPosition), -9000);
  // Ctrl+Up raises it, Ctrl+Return keeps it.
  QTest::keyClick(pView, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_GT(qint64(Lines().astLine[0].ullPosition), -9000);
  QTest::keyClick(pView, Qt::Key_Return, Qt::ControlModifier);
  // Flags 0 mean placed; the line was at 1 while it was new and being edited.
  EXPECT_EQ(Lines().astLine[0].ucFlags, 0);

  // Alt and the mouse drag a new vertical line; a right click drops it.
  const QPoint clPos = PlotPoint(0.25, 0.5);
  Mouse(QEvent::MouseMove, clPos, Qt::NoButton, Qt::NoButton, Qt::AltModifier);
  // A new line goes to the front, so index 0 is the vertical one and the horizontal line has moved
  // to index 1.
  ASSERT_EQ(Lines().ucLineCount, 2);
  EXPECT_EQ(Lines().astLine[0].ucKind, 1);
  EXPECT_EQ(Lines().astLine[0].ullPosition, pView->Raw_BinToFrequency(BinAt(clPos)));
  const QPoint clOther = PlotPoint(0.3, 0.5);
  Mouse(QEvent::MouseMove, clOther, Qt::NoButton, Qt::NoButton, Qt::AltModifier);
  // The same line follows the pointer; a second move with Alt held must not add another.
  EXPECT_EQ(Lines().astLine[0].ullPosition, pView->Raw_BinToFrequency(BinAt(clOther)));
  Paint();
  DrawXyTest_Keep(pView->grabFramebuffer(), QStringLiteral("spectrum_input_lines"));
  Mouse(QEvent::MouseButtonPress, clOther, Qt::RightButton, Qt::RightButton, Qt::AltModifier);
  EXPECT_EQ(Lines().ucLineCount, 1);
  // Dropping the front line closes the gap, and the horizontal line is first again.
  EXPECT_EQ(Lines().astLine[0].ucKind, 0);
  // A left click places it for good.
  Mouse(QEvent::MouseMove, clOther, Qt::NoButton, Qt::NoButton, Qt::AltModifier);
  Mouse(QEvent::MouseButtonPress, clOther, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
  ASSERT_EQ(Lines().ucLineCount, 2);
  EXPECT_EQ(Lines().astLine[0].ucFlags, 0);

  // With 16 lines the key is not the view's: it reaches the parent.
  Lines().ucLineCount = SPECTRUM_AUX_LINES;
  clParent.clKeys.clear();
  // QTest also sends the Ctrl key by itself, which can reach the parent too. That is why the check
  // below looks for Key_1 among the keys and not for a list of one.
  QTest::keyClick(pView, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(Lines().ucLineCount, SPECTRUM_AUX_LINES);
  EXPECT_TRUE(clParent.clKeys.contains(Qt::Key_1));
  // The command obeys the same limit as the key; a further line would lie outside the array of
  // SPECTRUM_AUX_LINES entries.
  pView->Slot_Spectrum_Action(SpectrumAction_Line_Add_V);
  EXPECT_EQ(Lines().ucLineCount, SPECTRUM_AUX_LINES);
}

TEST_F(WidgetSpectrumInput, LineCommandsFromEveryState)
{
  // Line 0 (at 100) in one of three states, line 1 (at 200) placed.
  enum EnumState
  {
    // The values are written to ucFlags as they stand. Both New and Existing are being edited;
    // they differ in what cancelling or moving on does to the line.
    New = 1,
    Existing = 3,
    Placed = 0
  };
  struct StructCase
  {
    int iCommand;
    EnumState eState;
    int iCount;          // lines after the command
    quint64 ullFront;    // position of line 0 after it (0: a line just added)
    quint8 ucFrontFlags; // its flags
  };
  // A line not yet kept vanishes when editing is cancelled or moves to another line, so New leaves
  // one line there; an existing line stays. Adding first keeps the line being edited, which makes
  // three. Next and Last both end at position 200, as there is just one other line, and mark it 3.
  // Delete acts on a line being edited and leaves placed ones alone.
  const StructCase astCase[] = {
      {SpectrumAction_Line_Add_V, New, 3, 0, 1},
      {SpectrumAction_Line_Add_V, Existing, 3, 0, 1},
      {SpectrumAction_Line_Add_H, Placed, 3, 0, 1},
      {SpectrumAction_Line_Edit_Next, New, 1, 200, 3},
      {SpectrumAction_Line_Edit_Next, Existing, 2, 200, 3},
      {SpectrumAction_Line_Edit_Next, Placed, 2, 200, 3},
      {SpectrumAction_Line_Edit_Last, New, 1, 200, 3},
      {SpectrumAction_Line_Edit_Last, Existing, 2, 200, 3},
      {SpectrumAction_Line_Edit_Last, Placed, 2, 200, 3},
      {SpectrumAction_Line_Edit_Cancel, New, 1, 200, 0},
      {SpectrumAction_Line_Edit_Cancel, Existing, 2, 100, 0},
      {SpectrumAction_Line_Edit_Cancel, Placed, 2, 100, 0},
      {SpectrumAction_Line_Edit_Ok, New, 2, 100, 0},
      {SpectrumAction_Line_Edit_Ok, Existing, 2, 100, 0},
      {SpectrumAction_Line_Edit_Ok, Placed, 2, 100, 0},
      {SpectrumAction_Line_Delete, New, 1, 200, 0},
      {SpectrumAction_Line_Delete, Existing, 1, 200, 0},
      {SpectrumAction_Line_Delete, Placed, 2, 100, 0},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(testing::Message() << "command " << st.iCommand << " state " << int(st.eState));
    StructSpectrumLineSet &stSet = Lines();
    // Resets all slots, so that leftovers of the previous row cannot upset the check of the freed
    // ones.
    stSet = StructSpectrumLineSet();
    stSet.ucLineCount = 2;
    stSet.astLine[0] = {0, 1, quint8(st.eState), 100};
    stSet.astLine[1] = {0, 1, 0, 200};
    pView->Slot_Spectrum_Action(st.iCommand);
    ASSERT_EQ(stSet.ucLineCount, st.iCount);
    if (st.ullFront != 0)
    {
      EXPECT_EQ(stSet.astLine[0].ullPosition, st.ullFront);
    }
    EXPECT_EQ(stSet.astLine[0].ucFlags, st.ucFrontFlags);
    // No line is lost or doubled: the old lines that remain are still there once.
    int iOld = 0;
    for (int i = 0; i < stSet.ucLineCount; ++i)
      iOld += stSet.astLine[i].ullPosition == 100 || stSet.astLine[i].ullPosition == 200;
    // The two Add commands bring in one line that is at neither 100 nor 200, so it is subtracted.
    // The comparison relies on them having the lowest numbers among the commands in the table.
    EXPECT_EQ(iOld, st.iCount - (st.iCommand <= SpectrumAction_Line_Add_H ? 1 : 0));
    // Freed slots are reset.
    for (int i = stSet.ucLineCount; i < SPECTRUM_AUX_LINES; ++i)
      EXPECT_EQ(stSet.astLine[i].ullPosition, 0u) << i;
  }
}
} // namespace test_widget_spectrum_input_cpp
