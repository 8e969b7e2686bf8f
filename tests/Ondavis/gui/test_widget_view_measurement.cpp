// The measurement view on a screen (its spectrum child is an OpenGL widget):
// the texts and parsers of its toolbar, the enable mask, a dock that follows
// the document's view set, the constellation, the command codes, the option
// dialogs, stepping and the context menu.
#include "../SpectrumViewTestSupport.h"
#include "CAppTranslation.h"
#include "CDialogSeam.h"
#include "CModalSeam.h"
#include "DrawXyTestSupport.h"
#include "NumberFieldSupport.h"
#include "QDialog/DlgNumber.h"
#include "QWidget/WidgetConstellation.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "RecordTexts.h"
#include "ViewWindows.h"

#include <QAbstractSlider>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cfloat>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_view_measurement_cpp
{

using namespace SpectrumTest;

namespace
{
using View = CWidgetViewMeasurement;

// Pins the scale shared by the tool bar labels and the time dialogs. The stored number is a slider
// position, not a time, and the time falls as the position rises.
TEST(MeasurementViewTexts, SliderTimesAndDialogTimes)
{
  // The tabled values fit two ranges. From 1 to 60 the time is 61 minus the value in seconds, so
  // 56 gives 5.0 s. From 61 to 68 it is 70 minus the value in tenths, so 61 gives 0.9 s and 68
  // gives 0.2 s.
  const struct
  {
    int iValue;
    const char *pszText;
  } astTime[] = {{68, " 0.2 [s]"}, {61, " 0.9 [s]"}, {60, " 1.0 [s]"}, {56, " 5.0 [s]"}, {1, "60.0 [s]"}};
  for (const auto &st : astTime)
    EXPECT_EQ(View::Raw_TimeText(st.iValue), QString::fromUtf8(st.pszText)) << st.iValue;
  // The hold label reads 0 as unlimited, while the plain time text of the same 0 is 61.0 s,
  // checked further down. The two functions must not be exchanged.
  EXPECT_EQ(View::Raw_HoldLabelText(0), QString::fromUtf8(" ∞ [s]"));
  // The average is never unlimited: a stored 0 is the slider's first value,
  // the time the view averages over.
  for (const int iStored : {-5, 0, 1, 30, 68, 70})
  {
    // The same limits the label has to apply: -5 and 0 become 1, which is 60.0 s, and 70 becomes
    // 68, which is 0.2 s.
    const int iSlider = qBound(1, iStored, 68);
    EXPECT_EQ(View::Raw_AvgLabelText(iStored), View::Raw_TimeText(iSlider)) << iStored;
    // Ties the time named to the operator to the window used for averaging. The seconds are
    // rounded, not cut, because a tenth such as 0.2 has no exact binary form; 68 must give 200 ms.
    EXPECT_EQ(qint64(std::llround(View::Raw_TimeSeconds(iSlider) * 1000.0)), View_AverageWindowMs(iStored)) << iStored;
  }
  EXPECT_EQ(View::Raw_HoldLabelText(56), QStringLiteral(" 5.0 [s]"));
  // The dialogs show unlimited as the longest time.
  EXPECT_EQ(View::Raw_TimeText(0), QStringLiteral("61.0 [s]"));

  // The cap is in tenths of a second and decides what a long time means. With 610 an entry of 61.0
  // s or more becomes 0, unlimited; with 600 the entry 75.0 s stops at 1, which is 60 s. Times
  // between two steps lose their fraction: 1.5 s becomes 60, which is 1 s. Times below the
  // shortest step become 68, so 0.0 s ends as 0.2 s.
  const struct
  {
    const char *pszText;
    int iCap;
    int iValue;
  } astDialog[] = {{"61.0 [s]", 610, 0}, {"99.9 [s]", 610, 0}, {"75.0 [s]", 600, 1},
                   {"60.0 [s]", 610, 1}, {"1.5 [s]", 610, 60}, {"0.9 [s]", 610, 61},
                   {"0.1 [s]", 600, 68}, {"0.0 [s]", 600, 68}, {" 5.0 [s]", 600, 56}};
  for (const auto &st : astDialog)
  {
    // No expected value is -1, so a parser that reports success without writing its result is
    // noticed.
    int iValue = -1;
    EXPECT_TRUE(View::Raw_TimeFromText(QString::fromLatin1(st.pszText), st.iCap, iValue)) << st.pszText;
    EXPECT_EQ(iValue, st.iValue) << st.pszText;
  }
  // Texts without a usable number: empty, the unit alone, letters, and 1e999, which is too large
  // for a double.
  for (const char *pszBad : {"", " [s]", "ab.c [s]", "1e999 [s]"})
  {
    // A failed parse must leave the caller's value alone, so 17 has to survive the call.
    int iValue = 17;
    EXPECT_FALSE(View::Raw_TimeFromText(QString::fromLatin1(pszBad), 610, iValue)) << pszBad;
    EXPECT_EQ(iValue, 17);
  }
}

TEST(MeasurementViewTexts, BandwidthAndSnr)
{
  // The text has room for 1 Hz to 99 999 999 Hz, and values outside are limited to that range: 0
  // and -5 show as 1 Hz, 150 MHz as all nines. Within it each group is filled with zeros, so 12500
  // becomes 012 kHz 500 Hz.
  const struct
  {
    qint64 llHz;
    const char *pszText;
  } astShow[] = {{12500, "00 MHz 012 kHz 500 Hz"},     {1, "00 MHz 000 kHz 001 Hz"},
                 {0, "00 MHz 000 kHz 001 Hz"},         {-5, "00 MHz 000 kHz 001 Hz"},
                 {99999999, "99 MHz 999 kHz 999 Hz"},  {150000000, "99 MHz 999 kHz 999 Hz"},
                 {100000000, "99 MHz 999 kHz 999 Hz"}, {2500000, "02 MHz 500 kHz 000 Hz"}};
  for (const auto &st : astShow)
    EXPECT_EQ(View::Raw_BandwidthText(st.llHz), QString::fromLatin1(st.pszText)) << st.llHz;

  // The reverse direction is strict about the form. Every digit place, the units and the length
  // must fit, so "50 Hz", a letter among the digits or one trailing blank give -1. Zero is well
  // formed but below the range and reads as 1.
  const struct
  {
    const char *pszText;
    qint32 lHz;
  } astRead[] = {{"00 MHz 012 kHz 500 Hz", 12500}, {"00 MHz 000 kHz 000 Hz", 1},  {"99 MHz 999 kHz 999 Hz", 99999999},
                 {"00 MHz 012 kHz 50 Hz", -1},     {"0a MHz 012 kHz 500 Hz", -1}, {"", -1},
                 {"00 MHz 012 kHz 500 Hz ", -1}};
  for (const auto &st : astRead)
    EXPECT_EQ(View::Raw_BandwidthFromText(QString::fromLatin1(st.pszText)), st.lHz) << st.pszText;

  // The number is padded to two places, so 3 dB and 30 dB give texts of equal length.
  EXPECT_EQ(View::Raw_SnrText(30), QStringLiteral("30 dB "));
  EXPECT_EQ(View::Raw_SnrText(3), QStringLiteral(" 3 dB "));
}

// The mask carries one bit for each tool bar item, with the item number as the bit number. It is
// the union of the items of the tool bar type, those the record's sub-kind and the options allow,
// and the help item.
TEST(MeasurementViewTexts, EnableMaskByTypeSubKindAndOptions)
{
  // The braces set every field to zero first, so the options not named here are off.
  StructSettingsData stAllOn{};
  stAllOn.bAvgMinMax = 1;
  stAllOn.bMinMaxHold = 1;
  stAllOn.lPeakFinder = 1;
  StructSettingsData stAverageOnly{};
  stAverageOnly.bAvgMinMax = 1;
  const StructSettingsData stAllOff{};
  // Builds a mask from item numbers: {2, 3, 4, 5} gives 4 + 8 + 16 + 32 = 60.
  const auto fnBits = [](std::initializer_list<int> clItems)
  {
    quint32 ulMask = 0;
    for (const int i : clItems)
      ulMask |= 1u << i;
    return ulMask;
  };
  // The tool bar types differ in their first items: type 0 (replay) has 2 to 5, type 1 (live) has
  // 0 and 1.
  const quint32 ulType0 = fnBits({2, 3, 4, 5});
  const quint32 ulType1 = fnBits({0, 1});
  const quint32 ulAllItems = fnBits({6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  // What remains for a spectrum when peak finder, hold and average are all off. The switches
  // themselves must stay usable, or an option could not be turned on again from the tool bar.
  const quint32 ulBase = fnBits({6, 7, 8, 12, 16});
  // The rows go from most to least enabled. With the average alone on, sub-kind 4 adds 13, 14 and
  // 15, while sub-kind 5 adds 14 only. Sub-kinds 0, 7 and 9 keep just the type's items, plus help
  // when it is wanted. Without a measurement record the mask is 0, even with help on.
  const struct
  {
    int iType;
    int iSubKind; // -1: not a measurement record
    const StructSettingsData *pstOptions;
    bool bHelp;
    quint32 ulMask;
  } astCase[] = {
      {0, 1, &stAllOn, false, ulType0 | ulAllItems},
      {1, 2, &stAllOn, false, ulType1 | ulAllItems},
      {1, 3, &stAllOn, false, ulType1 | ulAllItems},
      {0, 4, &stAllOn, true, ulType0 | ulAllItems | fnBits({21})},
      {1, 1, &stAllOff, false, ulType1 | ulBase},
      {1, 4, &stAverageOnly, false, ulType1 | ulBase | fnBits({13, 14, 15})},
      {1, 5, &stAverageOnly, false, ulType1 | ulBase | fnBits({14})},
      {0, 6, &stAllOn, false, ulType0 | ulBase | fnBits({10, 14, 18, 19})},
      {1, 7, &stAllOn, false, ulType1},
      {0, 7, &stAllOn, true, ulType0 | fnBits({21})},
      {1, 0, &stAllOn, true, ulType1 | fnBits({21})},
      {1, 9, &stAllOn, false, ulType1},
      {1, -1, &stAllOn, true, 0},
      {0, -1, &stAllOff, false, 0},
  };
  for (const auto &st : astCase)
  {
    // The -1 of the table does not fit the unsigned sub-kind, so the record is built with 0 and
    // its kind is changed afterwards. That way the record kind, not the sub-kind, has to empty the
    // mask.
    auto pRecord = Record(quint8(qMax(0, st.iSubKind)), 100000000, 101000000, Flat(16, -90.0f));
    if (st.iSubKind < 0)
      pRecord->eKind = MonitorFileFormat_SdrInfo;
    EXPECT_EQ(View::Raw_EnableMask(st.iType, *pRecord, *st.pstOptions, st.bHelp), st.ulMask)
        << "type " << st.iType << " sub-kind " << st.iSubKind << " help " << st.bHelp;
  }
}

// A sub-kind-7 record: points on a circle, a few beyond the range.
std::unique_ptr<StructMonitorFileFormat> IqRecord()
{
  // Built without spectrum values; the points go into the channel table instead, with the first
  // array as x and the second as y. The caller owns the record.
  auto pRecord = Record(MeasurementSubKind_Tetra, 390000000, 390025000, {});
  StructMeasurementChannelTable &st = pRecord->stMeasurement.stChannelTable;
  // Sixteen steps make one turn, so the points repeat after the first 16. Point 0 lies at (700,
  // 0), which the constellation test relies on.
  for (int k = 0; k < int(MEASUREMENT_CHANNELS); ++k)
  {
    const double dAngle = 2.0 * M_PI * k / 16.0;
    // The table holds unsigned numbers but the points are signed. Going through qint16 keeps the
    // bit pattern of a negative value: -700 is stored as 64836 and reads back as -700.
    st.ausChannelValues1[k] = quint16(qint16(std::lround(700.0 * std::cos(dAngle))));
    st.ausChannelValues2[k] = quint16(qint16(std::lround(700.0 * std::sin(dAngle))));
  }
  // Point 3 is moved far outside on both axes, once up and once down to the lowest 16-bit value,
  // to test the limiting at both ends.
  st.ausChannelValues1[3] = quint16(qint16(5000));
  st.ausChannelValues2[3] = quint16(qint16(-32768));
  return pRecord;
}

// Draws the constellation in three states, before any record, with points and after a record of
// another sub-kind, and counts pixels of the curve colour in each.
TEST(Constellation, PointsLimitedAxisCrossAndNoCurveWithoutPoints)
{
  // Declared before the view, which gets a plain pointer to it, so that the view is destroyed
  // first.
  auto pDoc = Doc();
  CWidgetConstellation clView(nullptr, Qt::WindowFlags(), pDoc.get());
  clView.resize(400, 400);
  clView.show();
  // The layout read below and the grabbed picture need a window that is really on the screen, so
  // the test stops here if it does not appear within 20 seconds.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));

  // Before the first record: the axis cross, no curve.
  QImage clImage = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect rectAll = clImage.rect();
  // 0x83BC31 is the colour the points are drawn in. Counting it tells a drawn curve from the bare
  // axes.
  EXPECT_EQ(DrawXyTest_Count(clImage, rectAll, 0x83BC31), 0);
  const QRect rectPlot = clView.Layout()->rectPlot;
  ASSERT_TRUE(rectPlot.isValid());
  const QPoint clCentre = rectPlot.center();
  // Looks for the horizontal axis in a strip five pixels high around the centre, so that an axis
  // placed a pixel or two off still counts. More than half the plot's width must be black, which
  // scattered black pixels would hardly reach.
  EXPECT_GT(DrawXyTest_Count(clImage, QRect(rectPlot.left(), clCentre.y() - 2, rectPlot.width(), 5), 0x000000),
            rectPlot.width() / 2);
  // The same for the vertical axis, with a strip five pixels wide.
  EXPECT_GT(DrawXyTest_Count(clImage, QRect(clCentre.x() - 2, rectPlot.top(), 5, rectPlot.height()), 0x000000),
            rectPlot.height() / 2);

  auto pIq = IqRecord();
  clView.Raw_Set_Data(pIq.get());
  // An assertion, because the lines below read single points by index and must not do so when too
  // few were taken over.
  ASSERT_EQ(clView.PointsShown(), 255u);
  EXPECT_EQ(clView.Points()[0].iX, 700);
  EXPECT_EQ(clView.Points()[0].iY, 0);
  // The stored 5000 and -32768 come out as 1000 and -1000: each axis is limited on its own, and
  // the point is kept instead of dropped.
  EXPECT_EQ(clView.Points()[3].iX, 1000);
  EXPECT_EQ(clView.Points()[3].iY, -1000);
  clImage = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(clImage, QStringLiteral("constellation"));
  // A loose lower bound: it shows that the points were drawn without fixing the shape or size of
  // their marks.
  EXPECT_GT(DrawXyTest_Count(clImage, rectAll, 0x83BC31), 200);

  // Another sub-kind: no points, no curve.
  auto pSpectrum = Record(MeasurementSubKind_SpectrumAvg, 100000000, 101000000, Flat(64, -90.0f));
  // The points of the record before must go, or an old constellation would stay visible under a
  // new measurement.
  clView.Raw_Set_Data(pSpectrum.get());
  EXPECT_EQ(clView.PointsShown(), 0u);
  clImage = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(DrawXyTest_Count(clImage, rectAll, 0x83BC31), 0);
}

// Answers message boxes and remembers them.
class CRecordingSeam : public CModalSeam
{
public:
  // The object is the installed seam for exactly as long as it lives. The destructor installs null
  // and not an earlier seam, so two of these must not be nested.
  CRecordingSeam() { CModalSeam::Install(this); }
  ~CRecordingSeam() override { CModalSeam::Install(nullptr); }
  QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *, const QString &clstrTitle,
                                      const QString &clstrText, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) override
  {
    // Title and text are joined with a bar, so one comparison checks both, for example "Error|No
    // more measurements."
    m_clMessages.append({eIcon, clstrTitle + QStringLiteral("|") + clstrText});
    // Answers Ok whatever buttons were offered, so no box waits for an operator.
    return QMessageBox::Ok;
  }
  // The file questions are answered as if the operator had cancelled them.
  QStringList OpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  bool OpenUrl(const QUrl &) override { return false; }
  QList<QPair<QMessageBox::Icon, QString>> m_clMessages;
};

// A window with the dock "Measure Information" holding the view, and the
// measurement toolbar, over the real document.
class MeasurementView : public ::testing::Test
{
protected:
  // Gives each test the same start: all three options on, tool 0, style 0, and the live tool bar
  // in a window on the screen. The settings are written before the view is built and its tool bar
  // filled, so both start from them.
  void SetUp() override
  {
    m_pDoc = Doc();
    StructSettingsData &s = m_pDoc->Settings();
    s.bAvgMinMax = 1;
    s.bMinMaxHold = 1;
    s.lPeakFinder = 1;
    // Deliberately more than the slider shows: the tool bar is expected to read 30.
    s.lPeakMinSnr = 40;
    s.lPeakMinBw = 12500;
    // Slider position 56, which is 5 s.
    s.lMinMaxHoldTime = 56;
    s.lAvgTime = 0;
    s.lSpectrumStyle = 0;
    s.lActiveTool = 0;
    // Show() writes to the view set with this same index; the two must agree for the view to pick
    // up the record.
    m_pDoc->Data()->lActiveView = 1;
    m_pWindow = std::make_unique<QMainWindow>();
    m_pDock = new QDockWidget(QStringLiteral("Measure Information"), m_pWindow.get());
    // Created without a parent; the dock takes ownership in setWidget and the window owns the
    // dock. The plain pointers in the fixture therefore stay valid as long as the window does.
    m_pView = new View(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pDock->setWidget(m_pView);
    m_pWindow->addDockWidget(Qt::RightDockWidgetArea, m_pDock);
    m_pBar = new QToolBar(QStringLiteral("Analyse tools"));
    m_pBar->setObjectName(QStringLiteral("ToolBar_Measure_Fast"));
    m_pWindow->addToolBar(Qt::TopToolBarArea, m_pBar);
    // Filled as type 0 first and then switched, so the tests start on the live tool bar after a
    // real change of type.
    m_pView->FillMainToolBar(m_pBar, 0);
    m_pView->Slot_SetType(1);
    m_pWindow->resize(1400, 700);
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), 20000));
  }

  // The record becomes the live view set's current one; the hold set too
  // when given.
  void Show(const StructMonitorFileFormat &stRecord, const StructHoldSet *pstHold = nullptr)
  {
    // Works through the document as a new measurement would: fill the set, then announce it. The
    // record is copied into the set, so callers may pass a temporary such as *IqRecord().
    StructViewData &stSet = m_pDoc->Data()->astView[1];
    stSet.stRecord = stRecord;
    stSet.stItem.MeasureTime = stRecord.stMeasurement.tMeasureTime;
    stSet.stItem.AssignRecordNr = JOB;
    stSet.stItem.LocationNr = 3;
    // Removes the hold spectra of an earlier call; without this a call without a hold set would
    // still show the old ones.
    stSet.astResult[VIEW_DATA_SPECTRUM].Clear();
    if (pstHold)
    {
      // The kind says which payload the result carries, so it is set together with the three
      // spectra.
      stSet.astResult[VIEW_DATA_SPECTRUM].lKind = MeasResult_Spectrum;
      stSet.astResult[VIEW_DATA_SPECTRUM].uPayload.stSpectrum.stMinHold = *pstHold->pMin;
      stSet.astResult[VIEW_DATA_SPECTRUM].uPayload.stSpectrum.stMaxHold = *pstHold->pMax;
      stSet.astResult[VIEW_DATA_SPECTRUM].uPayload.stSpectrum.stShown = *pstHold->pCurrent;
    }
    // The events are processed before returning, so that queued updates and the layout are done
    // when the test reads the view.
    emit m_pDoc->Signal_ViewMeasurement_Update();
    QCoreApplication::processEvents();
  }

  // The items are found by object name, which ends in the item number. The result is null when the
  // current tool bar type lacks the item.
  QAction *Action(int i) const { return m_pBar->findChild<QAction *>(QStringLiteral("Action_%1").arg(i)); }
  QWidget *Widget(int i) const { return m_pBar->findChild<QWidget *>(QStringLiteral("Widget_%1").arg(i)); }
  // The action is asked first, because items inside a container exist as widgets without one. An
  // item with neither counts as disabled, so a loop over all numbers works for both tool bar
  // types.
  bool ItemEnabled(int i) const
  {
    if (QAction *pclAction = Action(i))
      return pclAction->isEnabled();
    QWidget *pclWidget = Widget(i);
    return pclWidget && pclWidget->isEnabled();
  }
  // Null when the item is missing or of another class. Callers that use the result directly rely
  // on the item being in the tool bar at that moment.
  template <class T> T *Item(int i) const { return qobject_cast<T *>(Widget(i)); }

  // The order matters: members are destroyed from the last to the first, so the window goes with
  // its view before the document the view points to.
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QMainWindow> m_pWindow;
  QDockWidget *m_pDock = nullptr;
  View *m_pView = nullptr;
  QToolBar *m_pBar = nullptr;
};

constexpr qint64 Time0 = 1765800000123; // 2025-12-15 12:00:00.123 UTC

// Walks one view through the states of a view set in sequence: nothing, spectrum, spectrum without
// points, with a text, I/Q points, unknown sub-kind, help off, replay tool bar. Each step starts
// from what the one before left behind.
TEST_F(MeasurementView, DockTitleItemsAndMaskFollowTheViewSet)
{
  // Nothing shown yet.
  EXPECT_EQ(m_pDock->windowTitle(), QStringLiteral("Measure Information"));
  Show(*Record(0, 0, 0, {}));
  m_pDoc->Data()->astView[1].stRecord.eKind = MonitorFileFormat_None;
  emit m_pDoc->Signal_ViewMeasurement_Update();
  QCoreApplication::processEvents();
  EXPECT_EQ(m_pView->StatusLabel()->text(), QStringLiteral("No data selected..."));
  EXPECT_TRUE(m_pView->StatusLabel()->isVisible());
  EXPECT_FALSE(m_pView->SpectrumView()->isVisible());
  EXPECT_FALSE(m_pView->ConstellationView()->isVisible());
  for (int i = 0; i < MeasureItem_Count; ++i)
    EXPECT_FALSE(ItemEnabled(i)) << i;

  // The live toolbar: every item by name, those in containers by widget only.
  const QList<int> clWidgetOnly = {10, 11, 14, 15, 18, 19, 20};
  for (int i = 0; i < MeasureItem_Count; ++i)
  {
    // Items 2 to 5 belong to the replay tool bar, so on the live one neither a widget nor an
    // action may exist for them.
    if (i >= 2 && i <= 5)
    {
      EXPECT_EQ(Widget(i), nullptr) << i;
      continue;
    }
    EXPECT_NE(Widget(i), nullptr) << i;
    EXPECT_EQ(Action(i) != nullptr, !clWidgetOnly.contains(i)) << i;
    if (Action(i))
    {
      // The action carries its item number as data, the same number its name ends in.
      EXPECT_EQ(Action(i)->data().toInt(), i);
    }
  }
  // Stored SNR 40 shows as 30; the hold and average labels read the stored times.
  EXPECT_EQ(Item<QAbstractSlider>(MeasureItem_SnrSlider)->value(), 30);
  EXPECT_EQ(Item<QLabel>(MeasureItem_SnrLabel)->text(), QStringLiteral("30 dB "));
  EXPECT_EQ(Item<QLabel>(MeasureItem_HoldLabel)->text(), QStringLiteral(" 5.0 [s]"));
  // The average is never unlimited: a stored 0 (the first start) is the
  // slider's first value, 60 s, which the label names, the dialog proposes
  // and the view averages over.
  EXPECT_EQ(m_pDoc->Settings().lAvgTime, 0);
  EXPECT_EQ(Item<QAbstractSlider>(MeasureItem_AvgSlider)->value(), 1);
  EXPECT_EQ(Item<QLabel>(MeasureItem_AvgLabel)->text(), QStringLiteral("60.0 [s]"));
  {
    QString clstrProposed;
    CDialogSeam::StructHandlers stHandlers;
    // Takes the place of running the dialog: it notes the proposed time and cancels, so the stored
    // 0 stays for the check below.
    stHandlers.fnExec = [&clstrProposed](QDialog &clDialog)
    {
      if (auto *pclNumber = qobject_cast<QDlgNumber *>(&clDialog))
        clstrProposed = pclNumber->Field()->text();
      return int(QDialog::Rejected);
    };
    // The handlers in force before are put back after the signal, because the new ones refer to a
    // local string that ends with this block.
    const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);
    emit m_pDoc->Signal_Spectrum_Action(22);
    CDialogSeam::Set_Handlers(stOuter);
    EXPECT_EQ(clstrProposed, QStringLiteral("60.0 [s]"));
    // Position 1 is 60 s, so label, dialog and averaging window agree on the stored 0.
    EXPECT_EQ(View_AverageWindowMs(m_pDoc->Settings().lAvgTime), 60000);
  }
  EXPECT_EQ(Item<QLineEdit>(MeasureItem_Bandwidth)->text(), QStringLiteral("00 MHz 012 kHz 500 Hz"));

  // A spectrum with holds: title, mask, the spectrum view.
  StructHoldSet stHold = HoldSet();
  // A copy, so that time and duration can be set without touching the hold set.
  StructMonitorFileFormat stRecord = *stHold.pCurrent;
  stRecord.stMeasurement.tMeasureTime = Time0;
  stRecord.stMeasurement.ulDuration = 100;
  const StructMonitorMeasurement &stM = stRecord.stMeasurement;
  Show(stRecord, &stHold);
  // The span divided by the number of values, calculated in double and then narrowed. The title
  // text is compared exactly, so the steps of this calculation matter.
  const float fResolution = float(double(stM.ullFreqStop - stM.ullFreqStart) / stM.stSpectrum.ulValueCount);
  EXPECT_EQ(m_pDock->windowTitle(),
            Record_Text_RecordCfg_Spectrum(stM.ucSubKind, stM.ullFreqStart, stM.ullFreqStop, fResolution) +
                QStringLiteral("   (Date&Time: 2025-12-15 12:00:00.123, Duration: 100 ms)"));
  EXPECT_TRUE(m_pView->SpectrumView()->isVisible());
  EXPECT_FALSE(m_pView->StatusLabel()->isVisible());
  // The expected mask comes from the function tested on its own above. Here only its way through
  // the view to the items is checked.
  const quint32 ulMask = View::Raw_EnableMask(1, stRecord, m_pDoc->Settings(), true);
  EXPECT_EQ(m_pView->EnableMask(), ulMask);
  // Bit i must match the state of item i, whether that item is an action or a widget in a
  // container.
  for (int i = 0; i < MeasureItem_Count; ++i)
    EXPECT_EQ(ItemEnabled(i), ((ulMask >> i) & 1u) != 0) << i;
  EXPECT_EQ(m_pView->ShownItem().AssignRecordNr, JOB);

  // A record without points: the missing-value resolution in the title.
  StructMonitorFileFormat stEmpty = stRecord;
  // With no values the division for the resolution would give infinity. The title is expected to
  // use FLT_MIN instead, and the checks below make sure that neither "inf" nor "nan" reaches the
  // operator.
  stEmpty.stMeasurement.stSpectrum.ulValueCount = 0;
  Show(stEmpty);
  EXPECT_TRUE(m_pDock->windowTitle().startsWith(
      Record_Text_RecordCfg_Spectrum(stM.ucSubKind, stM.ullFreqStart, stM.ullFreqStop, FLT_MIN)));
  EXPECT_FALSE(m_pDock->windowTitle().contains(QStringLiteral("inf"), Qt::CaseInsensitive));
  EXPECT_FALSE(m_pDock->windowTitle().contains(QStringLiteral("nan"), Qt::CaseInsensitive));

  // The view set's text stands above the spectrum.
  m_pDoc->Data()->astView[1].clstrText = QStringLiteral("Frozen at 12:00");
  Show(stRecord, &stHold);
  EXPECT_TRUE(m_pView->StatusLabel()->isVisible());
  EXPECT_EQ(m_pView->StatusLabel()->text(), QStringLiteral("Frozen at 12:00"));
  // Cleared again, as Show() leaves this text alone and it would otherwise stand in the following
  // steps too.
  m_pDoc->Data()->astView[1].clstrText.clear();

  // I/Q points: the constellation alone, only the type's own items and help.
  auto pIq = IqRecord();
  pIq->stMeasurement.tMeasureTime = Time0;
  Show(*pIq);
  EXPECT_TRUE(m_pView->ConstellationView()->isVisible());
  EXPECT_FALSE(m_pView->SpectrumView()->isVisible());
  EXPECT_EQ(m_pView->ConstellationView()->PointsShown(), 255u);
  // Bits 0 and 1 are the live tool bar's own items and 21 is help. Every spectrum item is off
  // although all three options are still on.
  EXPECT_EQ(m_pView->EnableMask(), (1u << 0) | (1u << 1) | (1u << 21));
  QImage clImage = m_pView->ConstellationView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(DrawXyTest_Count(clImage, clImage.rect(), 0x83BC31), 200);

  // An unknown sub-kind: the label says so, the type's items stay.
  StructMonitorFileFormat stOdd = stRecord;
  stOdd.stMeasurement.ucSubKind = 9;
  Show(stOdd);
  EXPECT_EQ(m_pView->StatusLabel()->text(), QStringLiteral("No valid data present..."));
  EXPECT_FALSE(m_pView->SpectrumView()->isVisible());
  EXPECT_FALSE(m_pView->ConstellationView()->isVisible());
  EXPECT_TRUE(ItemEnabled(0));
  EXPECT_TRUE(ItemEnabled(1));
  EXPECT_FALSE(ItemEnabled(6));

  // The help option off hides and drops the help item.
  m_pDoc->Data()->bShowInitialHelp = false;
  emit m_pDoc->Signal_HelpOptionChanged();
  Show(stRecord, &stHold);
  EXPECT_FALSE(Action(MeasureItem_Help)->isVisible());
  EXPECT_FALSE(ItemEnabled(MeasureItem_Help));

  // Switching to the replay toolbar refills it: replay controls, no freeze.
  m_pView->Slot_SetType(0);
  // The replay items can be used at once, without another measurement being shown.
  for (int i : {2, 3, 4, 5})
    EXPECT_TRUE(ItemEnabled(i)) << i;
  EXPECT_EQ(Action(0), nullptr);
  // A fill with the current type refills nothing but disables every item.
  QWidget *pclStyle = Widget(MeasureItem_Style);
  // The widget is compared by address with the one from before: the same address means that the
  // item was not built again.
  m_pView->FillMainToolBar(m_pBar, 0);
  EXPECT_EQ(Widget(MeasureItem_Style), pclStyle);
  for (int i = 0; i < MeasureItem_Count; ++i)
    if (Action(i))
    {
      EXPECT_FALSE(Action(i)->isEnabled()) << i;
    }
}

// Sends the command codes used by menu and shortcuts and checks that option, tool bar item and
// outgoing signal change together.
TEST_F(MeasurementView, CommandCodesChangeTheDocumentOptions)
{
  StructHoldSet stHold = HoldSet();
  Show(*stHold.pCurrent, &stHold);
  QSignalSpy clMenu(m_pView, &View::Signal_Update_Menu);
  QSignalSpy clTool(m_pView, &View::Signal_ViewMeasurement_Tool_Change);
  // A reference to the live settings, so every read below sees the value after the last command.
  const StructSettingsData &s = m_pDoc->Settings();

  emit m_pDoc->Signal_Spectrum_Action(23);
  EXPECT_EQ(s.lSpectrumStyle, 1);
  EXPECT_EQ(Item<QComboBox>(MeasureItem_Style)->currentIndex(), 1);
  emit m_pDoc->Signal_Spectrum_Action(24);
  EXPECT_EQ(s.lSpectrumStyle, 0);
  // One menu update for each of the two style commands.
  EXPECT_EQ(clMenu.count(), 2);

  // The order makes each command a real change, as the start is tool 0. The last row returns to 0,
  // which the check at the end of this test relies on.
  const struct
  {
    int iCode;
    int iTool;
  } astTool[] = {{26, 1}, {27, 2}, {25, 0}};
  for (const auto &st : astTool)
  {
    emit m_pDoc->Signal_Spectrum_Action(st.iCode);
    EXPECT_EQ(Item<QComboBox>(MeasureItem_Tool)->currentIndex(), st.iTool) << st.iCode;
    EXPECT_EQ(s.lActiveTool, st.iTool) << st.iCode;
    // Checked first because takeLast must not be called on an empty list.
    ASSERT_FALSE(clTool.isEmpty());
    EXPECT_EQ(clTool.takeLast().at(0).toInt(), st.iTool);
  }

  // Toggles: the option, the item's check and the containers follow.
  const struct
  {
    int iCode;
    int iItem;
    int iBox;
    std::function<bool()> fnOption;
  } astToggle[] = {{16, MeasureItem_Peak, MeasureItem_PeakBox, [&] { return s.lPeakFinder != 0; }},
                   {19, MeasureItem_Hold, MeasureItem_HoldBox, [&] { return s.bMinMaxHold != 0; }},
                   {21, MeasureItem_Avg, MeasureItem_AvgBox, [&] { return s.bAvgMinMax != 0; }}};
  for (const auto &st : astToggle)
  {
    const int iMenu = clMenu.count();
    // The loop sends each code twice, off and on again, which makes sense only if the option
    // starts on, as SetUp leaves it.
    ASSERT_TRUE(st.fnOption()) << st.iCode;
    emit m_pDoc->Signal_Spectrum_Action(st.iCode);
    EXPECT_FALSE(st.fnOption()) << st.iCode;
    EXPECT_FALSE(Action(st.iItem)->isChecked()) << st.iCode;
    EXPECT_FALSE(Widget(st.iBox)->isEnabled()) << st.iCode;
    // Exactly one update for one toggle. A second one would mean that setting the item's check had
    // triggered the command again.
    EXPECT_EQ(clMenu.count(), iMenu + 1) << st.iCode;
    emit m_pDoc->Signal_Spectrum_Action(st.iCode);
    EXPECT_TRUE(st.fnOption()) << st.iCode;
    EXPECT_TRUE(Widget(st.iBox)->isEnabled()) << st.iCode;
  }

  // A constellation: the lower display selector moves, nothing is asked for.
  Show(*IqRecord());
  // Forgets the signals of the spectrum part, so that an empty list below really means that
  // nothing was sent.
  clTool.clear();
  emit m_pDoc->Signal_Spectrum_Action(26);
  EXPECT_EQ(Item<QComboBox>(MeasureItem_Tool)->currentIndex(), 1);
  EXPECT_TRUE(clTool.isEmpty());
  // The selector now shows 1 while the stored tool is still 0: with a constellation the choice is
  // not saved.
  EXPECT_EQ(s.lActiveTool, 0);
}

// Opens each option dialog by its command code and follows the answer to slider, label and stored
// setting.
TEST_F(MeasurementView, OptionDialogsSetTheSliders)
{
  StructHoldSet stHold = HoldSet();
  Show(*stHold.pCurrent, &stHold);
  const StructSettingsData &s = m_pDoc->Settings();
  QString clstrAnswer;
  QString clstrSeen;
  QString clstrTitle;
  int iAnswer = 0;
  CDialogSeam::StructHandlers stHandlers;
  // Answers three forms of dialog: a number dialog with a whole-number box (SNR), a number dialog
  // with another box (the times), and a dialog with a line edit (bandwidth). Title and proposed
  // text are noted before the answer is entered.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    clstrTitle = clDialog.windowTitle();
    if (auto *pclNumber = qobject_cast<QDlgNumber *>(&clDialog))
    {
      clstrSeen = pclNumber->Field()->text();
      if (auto *pclWhole = qobject_cast<QSpinBox *>(pclNumber->Field()))
      {
        pclWhole->setValue(iAnswer);
        return int(QDialog::Accepted);
      }
      // An empty answer stands for cancel.
      if (clstrAnswer.isEmpty())
        return int(QDialog::Rejected);
      // Typing replaces the proposed time only when all of it is selected; otherwise the keys
      // would be added to it.
      pclNumber->Field()->selectAll();
      QTest::keyClicks(pclNumber->Field(), clstrAnswer);
      return int(QDialog::Accepted);
    }
    QLineEdit *pclEdit = clDialog.findChild<QLineEdit *>();
    if (!pclEdit)
      return int(QDialog::Rejected);
    clstrSeen = pclEdit->text();
    if (clstrAnswer.isEmpty())
      return int(QDialog::Rejected);
    pclEdit->setText(clstrAnswer);
    return int(QDialog::Accepted);
  };
  const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);

  // An entry, the slider position it must lead to, and the label. For the hold time 99.9 is
  // unlimited; for the average 75.0 stops at 60 s. 1.5 moves the slider to 60, so the label names
  // 1.0 s, the time really used.
  const struct
  {
    int iCode;
    const char *pszAnswer;
    int iSlider;
    int iValue;
    int iLabel;
    const char *pszLabel;
  } astTime[] = {{20, "99.9", MeasureItem_HoldSlider, 0, MeasureItem_HoldLabel, " ∞ [s]"},
                 {20, "1.5", MeasureItem_HoldSlider, 60, MeasureItem_HoldLabel, " 1.0 [s]"},
                 {22, "0.0", MeasureItem_AvgSlider, 68, MeasureItem_AvgLabel, " 0.2 [s]"},
                 {22, "75.0", MeasureItem_AvgSlider, 1, MeasureItem_AvgLabel, "60.0 [s]"}};
  for (const auto &st : astTime)
  {
    clstrAnswer = QString::fromLatin1(st.pszAnswer);
    emit m_pDoc->Signal_Spectrum_Action(st.iCode);
    EXPECT_EQ(Item<QAbstractSlider>(st.iSlider)->value(), st.iValue) << st.pszAnswer;
    EXPECT_EQ(Item<QLabel>(st.iLabel)->text(), QString::fromUtf8(st.pszLabel)) << st.pszAnswer;
    // Code 20 belongs to the hold time, 22 to the average; the setting must equal the slider
    // position.
    EXPECT_EQ(st.iCode == 20 ? s.lMinMaxHoldTime : s.lAvgTime, st.iValue) << st.pszAnswer;
  }
  // The noted title is that of the last row, an average dialog.
  EXPECT_EQ(clstrTitle, QStringLiteral("Average spectrum: Time for averaging"));
  // The hold dialog shows unlimited as 61.0 [s]; a cancelled one changes nothing.
  Item<QAbstractSlider>(MeasureItem_HoldSlider)->setValue(0);
  // Makes the handler cancel, so the unlimited 0 set just before must still be stored afterwards.
  clstrAnswer.clear();
  emit m_pDoc->Signal_Spectrum_Action(20);
  EXPECT_EQ(clstrSeen, QStringLiteral("61.0 [s]"));
  EXPECT_EQ(s.lMinMaxHoldTime, 0);

  // This text replaces the whole content of the line edit, so it has to be in the full group form
  // that the parser accepts.
  clstrAnswer = QStringLiteral("02 MHz 500 kHz 000 Hz");
  emit m_pDoc->Signal_Spectrum_Action(18);
  EXPECT_EQ(clstrTitle, QStringLiteral("Peak Finder: Minimum Bandwidth"));
  EXPECT_EQ(clstrSeen, QStringLiteral("00 MHz 012 kHz 500 Hz"));
  EXPECT_EQ(s.lPeakMinBw, 2500000);

  // The SNR box takes its answer from this number, not from the text used by the other dialogs.
  iAnswer = 12;
  emit m_pDoc->Signal_Spectrum_Action(17);
  EXPECT_EQ(clstrTitle, QStringLiteral("Peak Finder: SNR"));
  EXPECT_EQ(s.lPeakMinSnr, 12);
  EXPECT_EQ(Item<QLabel>(MeasureItem_SnrLabel)->text(), QStringLiteral("12 dB "));
  CDialogSeam::Set_Handlers(stOuter);
}

// The hold and average time dialogs, every kind of entry in both languages:
// a time the slider's scale lacks (1.5 s, 99.5 s, 0.25 s, 0.1 s) is never
// replaced in silence. Before Ok the dialog shows the time the tool bar will
// then read (the scale's, or unlimited); an entry in error is refused and
// changes nothing.
TEST_F(MeasurementView, TimeDialogsShowTheTimeUsedBeforeOk)
{
  StructHoldSet stHold = HoldSet();
  Show(*stHold.pCurrent, &stHold);
  QString clstrAnswer;
  QString clstrShown; // every label of the dialog just before Ok
  bool bInError = false;
  CDialogSeam::StructHandlers stHandlers;
  // Plays the operator: types the entry, notes whether the field is in error and what the labels
  // say, then clicks Ok. The notes must be taken before the click, as the test is about what could
  // be read before it.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    auto *pclNumber = qobject_cast<QDlgNumber *>(&clDialog);
    if (pclNumber == nullptr)
      return int(QDialog::Rejected);
    // Shown for real, because a label in a dialog that is not on the screen does not count as
    // visible below.
    clDialog.show();
    QAbstractSpinBox *pclField = pclNumber->Field();
    pclField->setFocus();
    pclField->selectAll();
    // Typing nothing would leave the proposed time in place. Backspace on the selected text makes
    // the field truly empty.
    if (clstrAnswer.isEmpty())
      QTest::keyClick(pclField, Qt::Key_Backspace);
    else
      QTest::keyClicks(pclField, clstrAnswer);
    // Read before the focus leaves, since a spin box may correct its text at that moment and an
    // entry in error would look valid.
    bInError = !pclField->hasAcceptableInput();
    clstrShown.clear();
    // Hidden labels are left out because the operator cannot read them. The line breaks keep two
    // texts from running together into a false match.
    for (const QLabel *pclLabel : clDialog.findChildren<QLabel *>())
      if (pclLabel->isVisible())
        clstrShown += pclLabel->text() + QLatin1Char('\n');
    auto *pclButtons = clDialog.findChild<QDialogButtonBox *>();
    if (pclButtons == nullptr)
      return int(QDialog::Rejected);
    // The operator's click: the field loses the focus first.
    QFocusEvent clLeave(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(pclField, &clLeave);
    // A click on a disabled button does nothing, so the dialog's result stays Rejected when Ok is
    // refused.
    pclButtons->button(QDialogButtonBox::Ok)->click();
    const int iResult = clDialog.result();
    clDialog.hide();
    return iResult;
  };
  const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);
  const struct
  {
    int iCode;
    int iSlider;
    int iLabel;
  } astDialogs[] = {{20, MeasureItem_HoldSlider, MeasureItem_HoldLabel},
                    {22, MeasureItem_AvgSlider, MeasureItem_AvgLabel}};
  // Steps of the scale, times between them, times beyond either end, both decimal marks, an empty
  // field and letters.
  const char *const apszEntries[] = {"1.5", "1,5", "99.5", "99,5", "0.25", "0,1", "5", "61", "60.4", "0", "", "abc"};
  int iTaken = 0;
  int iRefused = 0;
  for (const char *pszLanguage : {"en_US", "de_DE"})
  {
    // The default locale is set before the dialog is opened, so the dialog is built under it. This
    // gives both marks a run as the local one and as the foreign one.
    QLocale::setDefault(QLocale(QString::fromLatin1(pszLanguage)));
    for (const auto &stDialog : astDialogs)
      for (const char *pszEntry : apszEntries)
      {
        SCOPED_TRACE(std::string(pszLanguage) + " action " + std::to_string(stDialog.iCode) + " \"" + pszEntry + "\"");
        auto *pclSlider = Item<QAbstractSlider>(stDialog.iSlider);
        // Position 40 matches none of the entries, so a refused entry that changed the slider
        // after all would show.
        pclSlider->setValue(40); // 21 s
        const QString clstrBefore = Item<QLabel>(stDialog.iLabel)->text();
        clstrAnswer = QString::fromLatin1(pszEntry);
        emit m_pDoc->Signal_Spectrum_Action(stDialog.iCode);
        // Set by the handler while the signal was being sent: the dialog runs and ends inside that
        // call.
        if (bInError)
        {
          ++iRefused;
          EXPECT_EQ(pclSlider->value(), 40);
          EXPECT_EQ(Item<QLabel>(stDialog.iLabel)->text(), clstrBefore);
          continue;
        }
        ++iTaken;
        // The tool bar's time ("1.0" or "∞") was in the dialog before Ok.
        QString clstrTime = Item<QLabel>(stDialog.iLabel)->text();
        // Leaves the bare time, " 1.0 [s]" becoming "1.0", because the dialog may word its unit
        // differently.
        clstrTime.remove(QStringLiteral("[s]"));
        clstrTime = clstrTime.trimmed();
        EXPECT_TRUE(clstrShown.contains(clstrTime)) << "tool bar " << clstrTime.toStdString() << ", dialog showed:\n"
                                                    << clstrShown.toStdString();
      }
  }
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  CDialogSeam::Set_Handlers(stOuter);
  // Both outcomes must have occurred; otherwise one branch of the loop would have passed without
  // checking anything.
  EXPECT_GT(iTaken, 0);
  EXPECT_GT(iRefused, 0);
}

// The help bubble over the view follows the first saved job only, not
// every later job-editor session; the help button still shows it.
TEST_F(MeasurementView, HelpBubbleFollowsOnlyTheFirstSavedJob)
{
  // The bubble depends on the help option, so it is switched on here whatever the document started
  // with.
  m_pDoc->Data()->bShowInitialHelp = true;
  ASSERT_TRUE(m_pDoc->Raw_Get_ShowInitialHelp());
  int iBubbles = 0;
  CDialogSeam::StructHandlers stHandlers;
  // Takes the place of showing the bubble and only counts it.
  stHandlers.fnWhatsThis = [&](const QPoint &, const QString &, QWidget *) { ++iBubbles; };
  CDialogSeam::Set_Handlers(stHandlers);
  emit m_pDoc->Signal_Help_MeasurementWidget();
  // The bubble comes after a delay, so the test waits for the count and goes on as soon as it is
  // reached. The minute is just the upper limit on a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return iBubbles == 1; }, 60000));
  // A second and third session: a marker due after the bubble's delay
  // proves the time for it has passed.
  emit m_pDoc->Signal_Help_MeasurementWidget();
  emit m_pDoc->Signal_Help_MeasurementWidget();
  bool bPassed = false;
  // Running the event loop for this time gives a second bubble its chance to appear. Without the
  // wait the count of 1 would prove nothing.
  QTimer::singleShot(2500, m_pView, [&] { bPassed = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return bPassed; }, 60000));
  EXPECT_EQ(iBubbles, 1);
  // The direct call shows the bubble at once and despite the earlier one, so no wait is needed
  // before counting.
  m_pView->Slot_Raw_Show_Help();
  EXPECT_EQ(iBubbles, 2);
  // The handler refers to the local counter and must not outlive this test.
  CDialogSeam::Set_Handlers({});
}

// With a single measurement there is nothing to step to. The operator gets one error message, and
// the view keeps what it shows.
TEST_F(MeasurementView, SteppingPastTheLastShowsTheError)
{
  StructHoldSet stHold = HoldSet();
  StructMonitorFileFormat stRecord = *stHold.pCurrent;
  stRecord.stMeasurement.tMeasureTime = Time0;
  Show(stRecord, &stHold);
  // Installed before the step, so that the message box is caught and not opened.
  CRecordingSeam clSeam;
  m_pView->Raw_Step_Measure_Next();
  // Exactly one message, and an assertion because the next lines read the first entry.
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages[0].first, QMessageBox::Critical);
  EXPECT_EQ(clSeam.m_clMessages[0].second, QStringLiteral("Error|No more measurements."));
  EXPECT_EQ(m_pView->ShownItem().MeasureTime, Time0);
  EXPECT_TRUE(m_pView->SpectrumView()->isVisible());
}

TEST_F(MeasurementView, ContextMenuEntriesChecksAndShortcuts)
{
  // Nothing shown: no menu.
  QContextMenuEvent clEvent(QContextMenuEvent::Mouse, QPoint(50, 50), m_pView->mapToGlobal(QPoint(50, 50)));
  // The event is delivered directly and handled before the call returns, so the menu can be read
  // right after it.
  QCoreApplication::sendEvent(m_pView, &clEvent);
  EXPECT_EQ(m_pView->ContextMenu(), nullptr);

  StructHoldSet stHold = HoldSet();
  Show(*stHold.pCurrent, &stHold);
  // These three commands leave the starting state of the fixture, so the checks in the menu must
  // come from the current options: waterfall and lines on, average off.
  emit m_pDoc->Signal_Spectrum_Action(26); // waterfall
  emit m_pDoc->Signal_Spectrum_Action(23); // lines
  emit m_pDoc->Signal_Spectrum_Action(21); // average off
  QCoreApplication::sendEvent(m_pView, &clEvent);
  QMenu *pclMenu = m_pView->ContextMenu();
  ASSERT_NE(pclMenu, nullptr);
  QMap<QString, QAction *> clEntries;
  QStringList clSubmenus;
  // Goes down into submenus and notes each submenu's text before its entries, which gives the
  // order compared below. It is a std::function because it calls itself.
  std::function<void(QMenu *)> fnCollect = [&](QMenu *pclOne)
  {
    for (QAction *pclAction : pclOne->actions())
    {
      if (pclAction->menu())
      {
        clSubmenus << pclAction->text();
        fnCollect(pclAction->menu());
      }
      else if (!pclAction->isSeparator())
        clEntries.insert(pclAction->text(), pclAction);
    }
  };
  fnCollect(pclMenu);
  EXPECT_EQ(clSubmenus, QStringList({"Lower Display Selection", "Spectrum Peak Finder", "Spectrum Min/Max hold",
                                     "Spectrum Average", "Spectrum Auxiliary Lines", "Spectrum View Type"}));
  // The entries are kept by their text, so two with the same text would count once and show up
  // here as a missing entry.
  EXPECT_EQ(clEntries.size(), 29);
  // An empty key means that the entry must have no shortcut. The last column tells an entry that
  // is off (0) from one that cannot be checked at all (-1).
  const struct
  {
    const char *pszText;
    const char *pszKey;
    int iCheck; // -1 not checkable
  } astEntry[] = {{"Freeze/Resume", "Ctrl+T", -1},
                  {"Clear cache", "Ctrl+D", -1},
                  {"Export to CSV file...", "", -1},
                  {"Search...", "Ctrl+F", -1},
                  {"Shows no additional view", "Ctrl+1", 0},
                  {"Shows WaterFall", "Ctrl+2", 1},
                  {"Shows RSSI over Time", "Ctrl+3", 0},
                  {"Peak Finder", "Ctrl+P", 1},
                  {"Min/Max hold", "Ctrl+M", 1},
                  {"Average spectrum", "Ctrl+A", 0},
                  {"Add vertical line", "Alt+L", -1},
                  {"Add horizontal line", "Ctrl+L", -1},
                  {"Delete line", "Ctrl+Backspace", -1},
                  {"Shows Spectrum as line", "", 1},
                  {"Shows Spectrum filled", "", 0}};
  for (const auto &st : astEntry)
  {
    QAction *pclAction = clEntries.value(QString::fromLatin1(st.pszText));
    ASSERT_NE(pclAction, nullptr) << st.pszText;
    EXPECT_EQ(pclAction->shortcut(), QKeySequence(QString::fromLatin1(st.pszKey))) << st.pszText;
    EXPECT_EQ(pclAction->isCheckable(), st.iCheck >= 0) << st.pszText;
    if (st.iCheck >= 0)
    {
      EXPECT_EQ(pclAction->isChecked(), st.iCheck == 1) << st.pszText;
    }
    EXPECT_TRUE(pclAction->isEnabled()) << st.pszText;
  }
  // An entry does what its code does.
  clEntries.value(QStringLiteral("Shows Spectrum filled"))->trigger();
  // The style was 1 from the command for lines above, so 0 proves that the entry had its effect.
  EXPECT_EQ(m_pDoc->Settings().lSpectrumStyle, 0);
  QSignalSpy clExport(m_pDoc.get(), &COndavisDoc::Signal_Export_Spectrum);
  clEntries.value(QStringLiteral("Export to CSV file..."))->trigger();
  EXPECT_EQ(clExport.count(), 1);
  pclMenu->close();
}

// The peak finder's bandwidth field places digits into the groups of
// "99 MHz 999 kHz 999 Hz": either decimal mark ends the group it is typed in,
// so "1,5" is 1.5 MHz, not 15 MHz.
TEST_F(MeasurementView, PeakBandwidthFieldTakesEitherMark)
{
  // Here the keys go to the field in the tool bar itself, without a dialog.
  auto *pclEdit = Item<QLineEdit>(MeasureItem_Bandwidth);
  ASSERT_NE(pclEdit, nullptr);
  // Enabled as with the peak finder on.
  for (QWidget *pclWidget = pclEdit; pclWidget != nullptr; pclWidget = pclWidget->parentWidget())
    pclWidget->setEnabled(true);
  // The digits after the mark fill the next groups from the left, and the places behind them
  // become zero. "1,5" therefore gives 01 MHz 500 kHz 000 Hz, with nothing left of the old 012 kHz
  // 500 Hz. "2,0005" fills kHz with 000 and puts the 5 in the first Hz place: 2 000 500 Hz.
  const struct
  {
    bool bSelectAll;
    const char *pszWhole;
    const char *pszFraction;
    qint32 lWanted;
  } astCases[] = {{false, "1", "5", 1500000}, {true, "1", "5", 1500000}, {false, "2", "0005", 2000500}};
  for (const auto &stCase : astCases)
    for (const char *pszMark : {",", "."})
    {
      const QString clstrTyped =
          QLatin1String(stCase.pszWhole) + QLatin1String(pszMark) + QLatin1String(stCase.pszFraction);
      SCOPED_TRACE(clstrTyped.toStdString());
      pclEdit->setText(QStringLiteral("00 MHz 012 kHz 500 Hz"));
      pclEdit->setFocus();
      // Typing over the whole text and typing from the first place must lead to the same value.
      if (stCase.bSelectAll)
        pclEdit->selectAll();
      else
        pclEdit->setCursorPosition(0);
      QTest::keyClicks(pclEdit, clstrTyped);
      EXPECT_EQ(m_pDoc->Settings().lPeakMinBw, stCase.lWanted) << pclEdit->text().toStdString();
    }
  // A fraction of a Hz has no place: the whole Hz are taken, the field shows
  // the rest in error until its text is edited.
  for (const char *pszMark : {",", "."})
  {
    pclEdit->setText(QStringLiteral("00 MHz 012 kHz 500 Hz"));
    // Position 15 is the first Hz digit. The 7 closed by the mark becomes 007, so the value is 12
    // 007 Hz, and the 5 after it is the part without a place.
    pclEdit->setCursorPosition(15);
    QTest::keyClicks(pclEdit, QLatin1Char('7') + QLatin1String(pszMark) + QLatin1Char('5'));
    EXPECT_TRUE(Shown_GroupsInError(pclEdit)) << pszMark;
    EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(m_pDoc->Settings().lPeakMinBw, 12007) << pszMark;
    QTest::keyClick(pclEdit, Qt::Key_Backspace);
    EXPECT_FALSE(Shown_GroupsInError(pclEdit));
  }
}

// Every number the view asks for in a dialog (SNR, hold and average time,
// minimum bandwidth), typed or pasted with either mark in English and German:
// read with the mark as the decimal point, or shown in error with Ok refused;
// never ten times more. Each dialog's fields are the shown ones.
TEST_F(MeasurementView, NumberDialogsTakeEitherMarkOrRefuse)
{
  StructHoldSet stHold = HoldSet();
  Show(*stHold.pCurrent, &stHold);
  const StructSettingsData &s = m_pDoc->Settings();
  QString clstrTyped;
  bool bPaste = false;
  int iRuns = 0;
  CDialogSeam::StructHandlers stHandlers;
  // Enters the number by keys or from the clipboard and accepts only if Ok is then enabled, so a
  // refused entry reaches the view as a cancelled dialog.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    // Counted so that the test can tell a refused entry from a dialog that never opened.
    ++iRuns;
    // Shown as the operator meets it (an input dialog builds its buttons
    // then).
    clDialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&clDialog, 20000));
    NumberFieldTest::ExpectOneReader(&clDialog, clDialog.windowTitle());
    // The field the operator sees: a number box, else a line edit.
    QWidget *pclField = nullptr;
    // A spin box contains a line edit of its own. That one is passed over by looking at its
    // parent, so the box itself is found and not its inner part.
    for (QWidget *pclChild : clDialog.findChildren<QWidget *>())
      if (pclChild->isVisibleTo(&clDialog) &&
          (qobject_cast<QAbstractSpinBox *>(pclChild) ||
           (qobject_cast<QLineEdit *>(pclChild) && !qobject_cast<QAbstractSpinBox *>(pclChild->parentWidget()))))
      {
        pclField = pclChild;
        break;
      }
    if (pclField == nullptr)
      return int(QDialog::Rejected);
    // The minimum bandwidth is typed from its first place, a number over
    // the whole text.
    if (auto *pclEdit = qobject_cast<QLineEdit *>(pclField))
      pclEdit->setCursorPosition(0);
    else
      static_cast<QAbstractSpinBox *>(pclField)->selectAll();
    if (bPaste)
    {
      QGuiApplication::clipboard()->setText(clstrTyped);
      QTest::keySequence(pclField, QKeySequence::Paste);
    }
    else
      QTest::keyClicks(pclField, clstrTyped);
    // Ok as the operator finds it.
    auto *pclButtons = clDialog.findChild<QDialogButtonBox *>();
    // A dialog without an Ok button counts as refused.
    QPushButton *pclOk = pclButtons ? pclButtons->button(QDialogButtonBox::Ok) : nullptr;
    const bool bOk = pclOk && pclOk->isEnabled();
    clDialog.hide();
    return bOk ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);

  struct StructCase
  {
    int iCode;
    const char *pszWhole;
    const char *pszFraction;
    std::function<int()> fnRead;
    int iWanted; // -1: refused, the value stays
  };
  // Each case reads its setting through one of these, so the loop can compare all four in the same
  // way.
  const auto fnSnr = [&]() { return int(s.lPeakMinSnr); };
  const auto fnHold = [&]() { return int(s.lMinMaxHoldTime); };
  const auto fnAvg = [&]() { return int(s.lAvgTime); };
  const auto fnBandwidth = [&]() { return int(s.lPeakMinBw); };
  // Each row runs with both marks, typed and pasted, in both locales: 8 rows make 64 dialogs. A
  // whole-number field must refuse even "12,0", as the mark itself has no place there.
  const StructCase astCases[] = {
      // A whole number of dB: "1,5" is no SNR, never 15.
      {17, "1", "5", fnSnr, -1},
      {17, "12", "0", fnSnr, -1},
      // Seconds with one decimal: slider values 60 (1 s) and 56 (5 s), 66
      // (0.4 s).
      {20, "1", "5", fnHold, View::Raw_TimeFromSeconds(1.5, 610)},
      {20, "5", "0", fnHold, 56},
      {22, "0", "4", fnAvg, 66},
      {22, "2", "5", fnAvg, View::Raw_TimeFromSeconds(2.5, 600)},
      // The bandwidth groups: 1.5 MHz, 2.25 MHz.
      {18, "1", "5", fnBandwidth, 1500000},
      {18, "2", "25", fnBandwidth, 2250000},
  };
  // Keeps the default locale in force at this point, to be put back after the loops.
  const QLocale clOld;
  for (const QLocale &clLocale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
  {
    QLocale::setDefault(clLocale);
    for (const StructCase &stCase : astCases)
      for (const char *pszMark : {",", "."})
        for (const bool bPasted : {false, true})
        {
          bPaste = bPasted;
          clstrTyped = QLatin1String(stCase.pszWhole) + QLatin1String(pszMark) + QLatin1String(stCase.pszFraction);
          SCOPED_TRACE((clLocale.name() + QStringLiteral(" code ") + QString::number(stCase.iCode) +
                        (bPaste ? QStringLiteral(" pasted ") : QStringLiteral(" typed ")) + clstrTyped)
                           .toStdString());
          // A known start, unlike any value a case wants.
          Item<QAbstractSlider>(MeasureItem_SnrSlider)->setValue(7);
          // Sliders and stored settings are both set, so that the start does not depend on one
          // passing its value to the other.
          Item<QAbstractSlider>(MeasureItem_HoldSlider)->setValue(40);
          Item<QAbstractSlider>(MeasureItem_AvgSlider)->setValue(41);
          Item<QLineEdit>(MeasureItem_Bandwidth)->setText(View::Raw_BandwidthText(12500));
          StructSettingsData &stStart = m_pDoc->Settings();
          stStart.lPeakMinSnr = 7;
          stStart.lMinMaxHoldTime = 40;
          stStart.lAvgTime = 41;
          stStart.lPeakMinBw = 12500;
          // Read after the reset, so it is the value a refused entry must leave in place.
          const int iBefore = stCase.fnRead();
          const int iRunsBefore = iRuns;
          emit m_pDoc->Signal_Spectrum_Action(stCase.iCode);
          // One command opens exactly one dialog. Without this check a missing dialog would pass
          // for a refused entry.
          EXPECT_EQ(iRuns, iRunsBefore + 1);
          EXPECT_EQ(stCase.fnRead(), stCase.iWanted < 0 ? iBefore : stCase.iWanted);
        }
  }
  QLocale::setDefault(clOld);
  CDialogSeam::Set_Handlers(stOuter);
}

// With ONDAVIS_SCREENSHOT_DIR set: the hold time and SNR dialogs in English
// and German, "1,5" typed (read as 1.5 s; no whole number of dB, so in error
// with Ok refused).
TEST_F(MeasurementView, NumberDialogScreens)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  // Without a folder there is nowhere to put the pictures, so the test is skipped and not failed.
  if (clstrDir.isEmpty())
    GTEST_SKIP() << "ONDAVIS_SCREENSHOT_DIR not set";
  // The catalogue as the program ships it, found beside the working folder.
  QTemporaryDir clCatalogueDir;
  ASSERT_TRUE(clCatalogueDir.isValid());
  ASSERT_TRUE(DocTest::PutShippedCatalogue(clCatalogueDir.path()));
  const QString clstrOldDir = QDir::currentPath();
  // The working folder is changed only while the translation is set up, which looks for its
  // catalogue from there. It is put back before the pictures are saved, so a relative screenshot
  // folder still means the original place.
  ASSERT_TRUE(QDir::setCurrent(clCatalogueDir.path()));
  CAppTranslation clTranslation;
  clTranslation.Init(qApp);
  ASSERT_TRUE(QDir::setCurrent(clstrOldDir));
  QString clstrShot;
  CDialogSeam::StructHandlers stHandlers;
  // Types the entry, takes the picture and cancels. As nothing is accepted, both languages start
  // from the same stored values.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    auto *pclNumber = qobject_cast<QDlgNumber *>(&clDialog);
    if (pclNumber == nullptr)
      return int(QDialog::Rejected);
    clDialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&clDialog, 20000));
    pclNumber->Field()->selectAll();
    QTest::keyClicks(pclNumber->Field(), QStringLiteral("1,5"));
    EXPECT_TRUE(clDialog.grab().save(clstrShot));
    return int(QDialog::Rejected);
  };
  const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);
  for (const char *pszLanguage : {"en_US", "de_DE"})
  {
    const QLocale clLocale{QString::fromLatin1(pszLanguage)};
    // Language and number format are both switched before the dialog opens, so that its texts and
    // its decimal mark belong together.
    clTranslation.SetLanguage(clLocale);
    QLocale::setDefault(clLocale);
    // The English pictures have no suffix, so the German ones do not overwrite them.
    const QString clstrTag = clLocale.language() == QLocale::German ? QStringLiteral("_de") : QString();
    // The handler reads this name when it saves, so it must be set before each signal.
    clstrShot = QStringLiteral("%1/number_dialog_hold_time%2.png").arg(clstrDir, clstrTag);
    emit m_pDoc->Signal_Spectrum_Action(20);
    clstrShot = QStringLiteral("%1/number_dialog_snr%2.png").arg(clstrDir, clstrTag);
    emit m_pDoc->Signal_Spectrum_Action(17);
  }
  // Back to English for the tests that follow in the same program.
  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  CDialogSeam::Set_Handlers(stOuter);
}

// Checks the complete window, tool bar and spectrum together, by the colours in the grabbed
// picture.
TEST_F(MeasurementView, ScreenshotWithToolbarAndSpectrum)
{
  StructHoldSet stHold = HoldSet();
  StructMonitorFileFormat stRecord = *stHold.pCurrent;
  stRecord.stMeasurement.tMeasureTime = Time0;
  stRecord.stMeasurement.ulDuration = 100;
  Show(stRecord, &stHold);
  // The pixel counts below mean nothing if the spectrum is hidden, so the test ends here in that
  // case.
  ASSERT_TRUE(m_pView->SpectrumView()->isVisible());
  QImage clImage = m_pWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(clImage, QStringLiteral("measurement_view"));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clImage.save(clstrShot + QStringLiteral("/measurement_view.png"));
  // The spectrum's plot: its dark background and the hold band.
  const QPoint clOffset = m_pView->SpectrumView()->mapTo(m_pWindow.get(), QPoint(0, 0));
  // The place of the spectrum within the window picture. Widget coordinates are used as pixel
  // positions, which fits when the picture has one pixel for each widget unit.
  const QRect rectSpectrum(clOffset, m_pView->SpectrumView()->size());
  // A tenth of the area is enough to show that the plot was painted, and leaves room for axes,
  // curves and window sizes that differ.
  EXPECT_GT(DrawXyTest_Count(clImage, rectSpectrum, 0x202020), rectSpectrum.width() * rectSpectrum.height() / 10);
  // The colour of the hold band. It appears only if the hold spectra given to Show() reached the
  // drawing, not just the current one.
  EXPECT_GT(DrawXyTest_Count(clImage, rectSpectrum, 0xFF7755), 500);
}
} // namespace
} // namespace test_widget_view_measurement_cpp
