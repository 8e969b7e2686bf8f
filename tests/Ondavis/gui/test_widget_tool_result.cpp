// The result tool view on a screen: the child shown per result kind in the
// database and the live view, its toolbar items and their controls, the
// waterfall's colour range stored per record, the density settings through
// the input dialogs, the context menu, the range tools and a screenshot.
#include "../AnalysisTestSupport.h"
#include "CDialogSeam.h"
#include "DrawXyTestSupport.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QDialog/DlgNumber.h"
#include "QWidget/WidgetDensityXy.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetViewToolResult.h"
#include "QWidget/WidgetWaterFall.h"
#include "QWidget/WidgetXy.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>
#include <cstring>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_tool_result_cpp
{

namespace
{
// SetUp selects this location and record in the document, and MakeResult stamps the same two
// numbers into the results it fills by hand. The waterfall settings are also looked up under
// AssignNr, so a result with another number would not match the settings the tests read.
constexpr quint32 LocationNr = 7;
constexpr quint32 AssignNr = 101;
constexpr quint64 FreqFirst = 2400000000;
constexpr quint64 FreqLast = 2500000000;
constexpr quint32 Points = 401;
// Milliseconds since the epoch, 2023-11-14 22:13:20 UTC. The tests compare it with
// toMSecsSinceEpoch(), so it must stay in milliseconds.
constexpr qint64 T0 = 1700000000000;

// A spectrum whose level rises along the bins.
StructMonitorFileFormat Measurement(qint64 tTime, float fBase, bool bDbm)
{
  StructMonitorFileFormat stRecord = AnalysisTest::Spectrum(tTime, FreqFirst, FreqLast, Points, fBase);
  // The flags are assigned, not added to, so the level unit depends on bDbm alone, whatever the
  // helper had set.
  stRecord.stMeasurement.stSpectrum.ulFlags = bDbm ? MEASUREMENT_FLAG_DBM : 0;
  // The level is a sawtooth, not one long ramp: with fBase -110, bin 49 has -61, bin 50 is back at
  // -110, and the last bin, 400, is at -110 too.
  for (quint32 i = 0; i < Points; ++i)
    stRecord.stMeasurement.stSpectrum.afValues[i] = fBase + float(i % 50);
  return stRecord;
}

// The input dialogs and range dialogs the view runs, answered by the test.
class SeamAnswers
{
public:
  // The handler captures this object, so the object must stay in place while it is installed. The
  // constructor keeps the handlers that were active before and the destructor puts them back,
  // which limits the answers to the scope of one test.
  SeamAnswers()
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnExec = [this](QDialog &clDialog) -> int
    {
      ++iRuns;
      // With no answer set the dialog counts as cancelled. Tests use this both to check a cancel
      // and to count a dialog they do not want to answer.
      return fnAnswer ? fnAnswer(clDialog) : int(QDialog::Rejected);
    };
    stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  ~SeamAnswers() { CDialogSeam::Set_Handlers(stPrevious); }
  std::function<int(QDialog &)> fnAnswer;
  // Counts the dialogs run, whether accepted or rejected, so an unchanged count proves that no
  // dialog was opened.
  int iRuns = 0;

  // An input dialog answered with a value.
  void Int(int iValue)
  {
    // The value is captured by copy because the answer runs later, when the view opens its dialog
    // and this call has long returned.
    fnAnswer = [iValue](QDialog &clDialog)
    {
      // The cast to a reference throws std::bad_cast when another kind of dialog is run, so a
      // wrong dialog cannot pass as answered. The spin box limits the value to its own range
      // before the view reads it.
      auto *pclField = dynamic_cast<QDlgNumber &>(clDialog).findChild<QSpinBox *>();
      EXPECT_NE(pclField, nullptr);
      if (pclField != nullptr)
        pclField->setValue(iValue);
      return int(QDialog::Accepted);
    };
  }

private:
  CDialogSeam::StructHandlers stPrevious;
};

// A document with a selected record, and the view and its toolbar inside a real main window. A
// test picks the view with SetView, puts a result into the document's tool slot with MakeResult
// and calls Update; only then do the children, toolbar items and labels reflect that result.
class ToolResult : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order, so the window with its view goes before the document.
  // The view holds a plain pointer to the document and is connected to its signals, so this
  // declaration order matters.
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  std::unique_ptr<QMainWindow> pWindow = std::make_unique<QMainWindow>();
  // Not owned here: the window takes over the view as its central widget and the toolbar when it
  // is added, and deletes both.
  CWidgetViewToolResult *pView = nullptr;
  QToolBar *pBar = nullptr;
  // Room for 20 traces of 401 points, 8020 levels of -80. The density result points straight into
  // this buffer, so it must not be resized while such a result is in the slot.
  std::vector<qint8> clDensityLevels = std::vector<qint8>(Points * 20, -80);

  void SetUp() override
  {
    pDoc->Slot_SqlData_Location_NewSelected(LocationNr);
    pDoc->Slot_SqlData_Record_NewSelected(LocationNr, AssignNr);
    pView = new CWidgetViewToolResult(nullptr, Qt::WindowFlags(), pDoc.get());
    pWindow->setCentralWidget(pView);
    pBar = new QToolBar(QStringLiteral("Result detail tools"));
    pBar->setObjectName(QStringLiteral("ToolBar_MeasureList_Action"));
    pWindow->addToolBar(Qt::TopToolBarArea, pBar);
    // The view builds its own controls into the bar it is given here. At the end of SetUp the mode
    // is 0, while a view that was given no bar stays at -1.
    pView->FillMainToolBar(pBar);
    pWindow->resize(900, 420);
    pWindow->show();
    // A fatal failure in SetUp keeps the test body from running, so no test grabs a picture or
    // measures a widget in a window that did not come up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow.get(), 20000));
  }

  StructDocData &Data() { return *pDoc->Data(); }
  // Returns a reference into the document, so a test can alter a finished result in place, such as
  // its text or its last time, before the next Update.
  StructMeasResult &Slot(int iView) { return Data().astView[iView].astResult[VIEW_DATA_TOOL]; }

  void SetView(int iView)
  {
    // The document's active view is set together with the widget's mode because FeedCopy and
    // MakeResult ask the document which view to fill. If the two differed, the result would land
    // in one view's slot while the widget showed the other.
    Data().lActiveView = iView;
    pView->Slot_SetType(iView);
  }

  // 30 s of spectra as the active view's job copy.
  void FeedCopy(bool bDbm = true)
  {
    const int iView = pDoc->ActiveView();
    // The lock covers the filling of the job copy and is released when this helper returns, before
    // MakeResult has the document prepare a result from that copy.
    QMutexLocker clLock(&pDoc->m_clMutex);
    StructViewJobData &stCopy = Data().astJobCopy[iView];
    QList<StructMonitorFileFormat> clMeasurements;
    // One spectrum each 100 ms, the last at 29.9 s. The base climbs from -110 to -81 and starts
    // again after 30 spectra; with the rise of up to 49 along the bins, the levels run from -110
    // to -32, which gives the waterfall a wide spread of colours.
    for (int i = 0; i < 300; ++i)
      clMeasurements.append(Measurement(T0 + i * 100, -110.0f + float(i % 30), bDbm));
    AnalysisTest::FillCopy(stCopy, clMeasurements, AssignNr);
  }

  // A result of the kind in the active view's tool slot, made by the
  // document where it makes that kind itself.
  void MakeResult(int iKind, bool bDbm = true)
  {
    const int iView = pDoc->ActiveView();
    StructMeasResult &stSlot = Slot(iView);
    // The slot is emptied first so that nothing of the previous kind, such as its description
    // text, is carried into the next result.
    stSlot.Clear();
    // Tool 0 stays in force for the kinds filled by hand and for no result. The two kinds the
    // document prepares itself set their own tool number just before the call.
    Data().stSettings.lActiveTool = 0;
    switch (iKind)
    {
    case MeasResult_RssiTime:
      FeedCopy(bDbm);
      Data().stSettings.lActiveTool = 2;
      // A fatal assertion leaves only this helper, not the test that called it. The test goes on
      // with a slot that holds no finished result, and its own checks then fail as well.
      ASSERT_TRUE(pDoc->Raw_Prepare_RssiTime(Data().astJobCopy[iView], true, stSlot));
      break;
    case MeasResult_WaterFall:
      FeedCopy(bDbm);
      Data().stSettings.lActiveTool = 1;
      ASSERT_TRUE(pDoc->Raw_Prepare_WaterFall(Data().astJobCopy[iView], true, stSlot));
      break;
    case MeasResult_Spectrum:
    {
      stSlot.lKind = MeasResult_Spectrum;
      StructMeasResultSpectrum &stHold = stSlot.uPayload.stSpectrum;
      // The three spectra share one sawtooth and differ only in their base, so at each bin the
      // shown level lies 30 above the minimum and 30 below the maximum.
      stHold.stMinHold = Measurement(T0, -120.0f, bDbm);
      stHold.stMaxHold = Measurement(T0, -60.0f, bDbm);
      stHold.stShown = Measurement(T0, -90.0f, bDbm);
      stHold.stHead.tFirst = T0;
      stHold.stHead.tLast = T0 + 60000;
      break;
    }
    case MeasResult_Density:
    {
      stSlot.lKind = MeasResult_Density;
      StructMeasResultDensity &stDensity = stSlot.uPayload.stDensity;
      stDensity.ulPoints = Points;
      stDensity.ulTraces = 20;
      stDensity.pcLevels = clDensityLevels.data();
      stDensity.stHead.tFirst = T0;
      stDensity.stHead.tLast = T0 + 60000;
      break;
    }
    // MeasResult_None ends here with the cleared slot, which is what the view sees as no result.
    // The test of an unknown kind starts from this state too.
    default:
      return;
    }
    // The document fills in the header when it prepares a result. The two kinds built by hand need
    // it set here, because the range tools take the record, the frequencies and the record type
    // from it.
    if (iKind == MeasResult_Spectrum || iKind == MeasResult_Density)
    {
      stSlot.stItem.MeasureTime = T0;
      stSlot.stItem.LocationNr = LocationNr;
      stSlot.stItem.AssignRecordNr = AssignNr;
      stSlot.stItem.RecordCfgType = 1;
      stSlot.stItem.MeasureFreq1 = FreqFirst;
      stSlot.stItem.MeasureFreq2 = FreqLast;
      stSlot.ullFreqFirst = FreqFirst;
      stSlot.ullFreqLast = FreqLast;
      // The unit is written once through the payload's common head, for both kinds. This bit
      // stands beside the dBm flag that each spectrum carries itself.
      stSlot.uPayload.stHead.ucFlags = bDbm ? 0x02 : 0;
    }
  }

  // The update as the document's queued signal brings it, then what it
  // queued in turn.
  void Update(bool bClear = false)
  {
    pView->UpdateMeasurement(bClear);
    QCoreApplication::processEvents();
  }

  int Visible() const
  {
    // Looks at isHidden() because isVisible() is also false for a child whose parent is hidden:
    // with no data the whole view is hidden, yet the status line must still count as the chosen
    // child. The description line is left out of the range since it can appear together with a
    // diagram. The result is -1 when no child is shown.
    int iShown = -1;
    for (int i = ToolResultChild_Status; i <= ToolResultChild_Density; ++i)
      if (!pView->Child(i)->isHidden())
      {
        EXPECT_EQ(iShown, -1) << "two children shown";
        iShown = i;
      }
    return iShown;
  }

  quint32 ShownItems() const
  {
    // Items that do not exist in the current mode are null and leave their bit at 0. Visible and
    // enabled must agree, since an item hidden but still enabled could be reached by its shortcut.
    quint32 ulMask = 0;
    for (int i = 0; i < ToolResultItem_Count; ++i)
      if (QAction *pclAction = pView->ToolBarItem(i))
      {
        EXPECT_EQ(pclAction->isVisible(), pclAction->isEnabled()) << "item " << i;
        if (pclAction->isVisible())
          ulMask |= 1u << i;
      }
    return ulMask;
  }

  QString Status() const { return qobject_cast<QLabel *>(pView->Child(ToolResultChild_Status))->text(); }
  // Searches by object name below the bar and returns null if there is none. A change of mode
  // rebuilds the controls, so a pointer found before SetView must not be used after it.
  template <class T> T *Find(const char *pszName) const { return pBar->findChild<T *>(QLatin1String(pszName)); }
  CWidgetWaterFall *WaterFall() const { return qobject_cast<CWidgetWaterFall *>(pView->Child(3)); }
  CWidgetDensityXy *Density() const { return qobject_cast<CWidgetDensityXy *>(pView->Child(4)); }

  QMenu *RightClick(QWidget *pclAt = nullptr)
  {
    QWidget *pclTarget = pclAt ? pclAt : pView;
    const QPoint clPos = pclTarget->rect().center();
    // The event is sent, not posted, so the view has handled it when ContextMenu() is read. A null
    // return therefore means that this click left no menu.
    QContextMenuEvent clEvent(QContextMenuEvent::Mouse, clPos, pclTarget->mapToGlobal(clPos));
    QCoreApplication::sendEvent(pclTarget, &clEvent);
    return pView->ContextMenu();
  }
};

// Gives the mask ShownItems returns, with one bit per item number: Bits({8, 10}) is 256 + 1024 =
// 1280, and Bits({7, 8, 9, 10}) is 1920.
constexpr quint32 Bits(std::initializer_list<int> clItems)
{
  quint32 ulMask = 0;
  for (int i : clItems)
    ulMask |= 1u << i;
  return ulMask;
}
} // namespace

TEST_F(ToolResult, ConstructionAndToolbarPerMode)
{
  EXPECT_EQ(pView->Mode(), 0);
  // The table is in the order of the child indexes, so it also guards the plain numbers 3 and 4
  // with which WaterFall() and Density() fetch their widgets.
  const char *apszClass[ToolResultChild_Count] = {"QLabel",           "CWidgetSpectrum",  "CWidgetXy",
                                                  "CWidgetWaterFall", "CWidgetDensityXy", "QLabel"};
  for (int i = 0; i < ToolResultChild_Count; ++i)
  {
    ASSERT_NE(pView->Child(i), nullptr);
    EXPECT_STREQ(pView->Child(i)->metaObject()->className(), apszClass[i]);
    EXPECT_EQ(pView->Child(i)->parentWidget(), pView);
  }
  EXPECT_EQ(pView->layout()->sizeConstraint(), QLayout::SetMaximumSize);
  // No result yet: status line, view and toolbar hidden, items disabled.
  EXPECT_EQ(Status(), "No data...");
  EXPECT_TRUE(pView->isHidden());
  EXPECT_TRUE(pBar->isHidden());
  EXPECT_EQ(ShownItems(), 0u);

  // Database view: leading separator, both controls, the range tooltip.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(pView->ToolBarItem(i), nullptr);
  ASSERT_NE(pView->ToolBarItem(7), nullptr);
  EXPECT_TRUE(pView->ToolBarItem(7)->isSeparator());
  EXPECT_TRUE(pView->ToolBarItem(9)->isSeparator());
  EXPECT_EQ(pView->ToolBarItem(8)->data().toInt(), 8);
  EXPECT_EQ(pView->ToolBarItem(10)->data().toInt(), 10);
  EXPECT_EQ(pView->ToolBarItem(8)->objectName(), "Action_8");
  const StructWaterFallJobCfg &stFront = Data().stSettings.stWaterFallJob[0];
  auto *pclStart = Find<QSlider>("WaterFall_Contrast_Slider");
  auto *pclRange = Find<QSlider>("WaterFall_Contrast_Range");
  ASSERT_NE(pclStart, nullptr);
  ASSERT_NE(pclRange, nullptr);
  EXPECT_EQ(pclStart->minimum(), -167);
  EXPECT_EQ(pclStart->maximum(), 84);
  EXPECT_EQ(pclRange->minimum(), 3);
  EXPECT_EQ(pclRange->maximum(), 250);
  // No record has been shown yet, so the controls start from the first entry of the general
  // settings. The first update with a waterfall replaces these values by the record's own.
  EXPECT_EQ(pclStart->value(), stFront.lContrast);
  EXPECT_EQ(pclRange->value(), stFront.lDynamic);
  EXPECT_EQ(pclStart->tickInterval(), 10);
  EXPECT_EQ(pclStart->parentWidget()->objectName(), "Widget_8");
  // The unit reads dB here because no levels have been shown that could name another one. The
  // field width of 3 pads short numbers on the left, so 44 becomes " 44", while -100 already has
  // four characters and is not padded.
  EXPECT_EQ(Find<QLabel>("WaterFall_Contrast_Label")->text(),
            QStringLiteral("Start: %1 dB ").arg(stFront.lContrast, 3, 10, QLatin1Char(' ')));
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->text(),
            QStringLiteral("Range:%1 dB").arg(stFront.lDynamic, 3, 10, QLatin1Char(' ')));
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->toolTip(), "level range of waterfall display");
  // The slider has to turn with the bar when the bar is docked at a side. The bar is put back so
  // that the checks below run in the usual layout.
  pBar->setOrientation(Qt::Vertical);
  EXPECT_EQ(pclStart->orientation(), Qt::Vertical);
  pBar->setOrientation(Qt::Horizontal);

  // The same mode again changes nothing.
  QAction *pclItem8 = pView->ToolBarItem(8);
  // Comparing the addresses shows that the controls were kept and not rebuilt with equal contents.
  pView->Slot_SetType(0);
  EXPECT_EQ(pView->ToolBarItem(8), pclItem8);
  EXPECT_EQ(Find<QSlider>("WaterFall_Contrast_Slider"), pclStart);

  // Live view: no leading separator, no tooltip.
  SetView(1);
  EXPECT_EQ(pView->Mode(), 1);
  EXPECT_EQ(pView->ToolBarItem(7), nullptr);
  ASSERT_NE(pView->ToolBarItem(8), nullptr);
  EXPECT_NE(pView->ToolBarItem(8), pclItem8);
  EXPECT_TRUE(Find<QLabel>("WaterFall_Dynamic_Label")->toolTip().isEmpty());
}

TEST_F(ToolResult, ResultKindsInBothViews)
{
  struct StructCase
  {
    int iView;
    int iKind;
    int iChild;
    quint32 ulItems;
    const char *pszStatus; // null: not looked at
    bool bViewShown;
  };
  // The rows run in order on one view, so each starts from what the row before left behind, and
  // the repeated waterfall row proves that the live view recovers from an unsupported kind. The
  // live view takes the waterfall and the level over time; a spectrum hold or a density gives the
  // status line there. No result hides the view, while an unusable one leaves it shown with its
  // message.
  const StructCase astCase[] = {
      {0, MeasResult_WaterFall, ToolResultChild_WaterFall, Bits({7, 8, 9, 10}), nullptr, true},
      {0, MeasResult_Spectrum, ToolResultChild_Spectrum, 0, nullptr, true},
      {0, MeasResult_None, ToolResultChild_Status, 0, "No data...", false},
      {0, MeasResult_RssiTime, ToolResultChild_Xy, 0, nullptr, true},
      {0, MeasResult_Density, ToolResultChild_Density, Bits({7, 8, 9, 10}), nullptr, true},
      {0, 9, ToolResultChild_Status, 0, "No valid data present...", true},
      {1, MeasResult_WaterFall, ToolResultChild_WaterFall, Bits({8, 10}), nullptr, true},
      {1, MeasResult_Spectrum, ToolResultChild_Status, 0, "No valid data present...", true},
      {1, MeasResult_RssiTime, ToolResultChild_Xy, 0, nullptr, true},
      {1, MeasResult_None, ToolResultChild_Status, 0, "No data...", false},
      {1, MeasResult_Density, ToolResultChild_Status, 0, "No valid data present...", true},
      {1, MeasResult_WaterFall, ToolResultChild_WaterFall, Bits({8, 10}), nullptr, true},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(testing::Message() << "view " << st.iView << " kind " << st.iKind);
    SetView(st.iView);
    if (st.iKind == 9)
    {
      MakeResult(MeasResult_None);
      // The number 9 belongs to no case in MakeResult, so it is written over the kind of an empty
      // slot.
      Slot(st.iView).lKind = 9;
    }
    else
      MakeResult(st.iKind);
    Update();
    EXPECT_EQ(Visible(), st.iChild);
    EXPECT_EQ(ShownItems(), st.ulItems);
    EXPECT_EQ(!pView->isHidden(), st.bViewShown);
    // The bar follows the view and not its own items: for a spectrum it stays shown although none
    // of the view's items is.
    EXPECT_EQ(!pBar->isHidden(), st.bViewShown);
    if (st.pszStatus)
    {
      EXPECT_EQ(Status(), st.pszStatus);
    }
    // MakeResult leaves the slot's text empty, so the description line must not take up room under
    // any kind.
    EXPECT_TRUE(pView->Child(ToolResultChild_Text)->isHidden());
    if (st.iKind == MeasResult_None && st.iView == 1)
    {
      EXPECT_EQ(pView->Result().lKind, MeasResult_None);
    }
  }
}

// A summary's description, longer than the view is wide (German at 1280
// pixels with the tool box open), wraps: it neither widens the view, which
// squeezed the docks beside it, nor loses its end.
TEST_F(ToolResult, LongDescriptionWrapsWithinTheView)
{
  SetView(0);
  MakeResult(MeasResult_Spectrum);
  Slot(0).clText = QStringLiteral("FM band: Pegel über der Zeit (Maximum, Mittel, Minimum), 2026-12-15 23:54:53 - "
                                  "2026-12-15 23:55:53 UTC, 95,000 - 105,000 MHz, 600 Messungen");
  // The window is made narrow before the update, so the text arrives in a view that is already too
  // small for it on one line.
  pWindow->resize(420, 420);
  Update();
  auto *pclText = qobject_cast<QLabel *>(pView->Child(ToolResultChild_Text));
  ASSERT_FALSE(pclText->isHidden());
  const int iLine = QFontMetrics(pclText->font()).height();
  // Checks that the test means something: if the text fitted into 420 pixels in this font, nothing
  // would have to wrap.
  ASSERT_GT(QFontMetrics(pclText->font()).horizontalAdvance(Slot(0).clText.Text()), 420);
  // A larger minimum would force the window wider than the 420 pixels it was given.
  EXPECT_LE(pView->minimumSizeHint().width(), 420);
  // Layouts settle over several rounds of events, so the condition is polled. It wants the width
  // kept, enough height for the wrapped text at that width, and at least two lines as proof of a
  // wrap.
  EXPECT_TRUE(QTest::qWaitFor(
      [&]()
      {
        return pclText->width() <= 420 && pclText->height() >= pclText->heightForWidth(pclText->width()) &&
               pclText->height() >= 2 * iLine;
      },
      20000))
      << pclText->width() << "x" << pclText->height() << " needs " << pclText->heightForWidth(pclText->width());
  // Wider again: the line takes less height, never less than its text.
  pWindow->resize(1600, 420);
  EXPECT_TRUE(QTest::qWaitFor(
      [&]() { return pclText->width() > 420 && pclText->maximumHeight() >= pclText->heightForWidth(pclText->width()); },
      20000));
}

TEST_F(ToolResult, DescriptionLineHoldsThreeTextHeights)
{
  SetView(0);
  MakeResult(MeasResult_Spectrum);
  Slot(0).clText = QStringLiteral("Spectrum hold\n10:00 to 11:00\n2.4 GHz");
  Update();
  auto *pclText = qobject_cast<QLabel *>(pView->Child(ToolResultChild_Text));
  EXPECT_FALSE(pclText->isHidden());
  EXPECT_EQ(pclText->text(), Slot(0).clText.Text());
  // boundingRect() with only a string treats line feeds as ordinary characters, so this is the
  // height of one line although the text has three. The expected limit is therefore three times
  // this value.
  const int iLine = QFontMetrics(pclText->font()).boundingRect(Slot(0).clText.Text()).height();
  EXPECT_EQ(pclText->maximumHeight(), 3 * iLine);
  EXPECT_EQ(Visible(), ToolResultChild_Spectrum);

  // An empty text hides the line again, so a description does not outlast the result it belonged
  // to.
  Slot(0).clText = CDeferredText();
  Update();
  EXPECT_TRUE(pclText->isHidden());
}

TEST_F(ToolResult, StartSliderStoresTheRecordsWaterfallRange)
{
  SetView(0);
  MakeResult(MeasResult_WaterFall, true);
  Update();
  ASSERT_EQ(Visible(), ToolResultChild_WaterFall);
  // The first update took the record's settings into the controls.
  const StructWaterFallJobCfg stBefore = *pDoc->Raw_Get_WaterFallJobCfg(AssignNr);
  auto *pclStart = Find<QSlider>("WaterFall_Contrast_Slider");
  EXPECT_EQ(pclStart->value(), stBefore.lContrast);
  EXPECT_EQ(WaterFall()->lContrast, stBefore.lContrast);
  // A slider emits nothing when it is set to the value it already has, so with -100 stored
  // beforehand the steps below would test nothing.
  ASSERT_NE(stBefore.lContrast, -100);

  QSignalSpy clResults(pDoc.get(), &COndavisDoc::Signal_ViewMeasurementResult_Update);
  // Cleared so that a bit found afterwards can only come from the slider.
  Data().ulPendingSaveMask = 0;
  // The slider's signal is handled before setValue() returns, so the store, the save mark and the
  // recompute can be checked without running the event loop.
  pclStart->setValue(-100);
  EXPECT_EQ(clResults.count(), 1) << "one store, one recompute";
  EXPECT_EQ(pDoc->Raw_Get_WaterFallJobCfg(AssignNr)->lContrast, -100);
  EXPECT_EQ(pDoc->Raw_Get_WaterFallJobCfg(AssignNr)->lDynamic, stBefore.lDynamic);
  EXPECT_EQ(Data().ulPendingSaveMask & SettingsGroup_WaterFall, quint32(SettingsGroup_WaterFall));
  EXPECT_FLOAT_EQ(Data().stWaterFall.fLevelMin, -100.0f);
  EXPECT_EQ(Find<QLabel>("WaterFall_Contrast_Label")->text(), "Start: -100 dBm ");

  // The stored value again writes nothing.
  Data().ulPendingSaveMask = 0;
  // The slot is called directly because the slider, already at -100, would not emit. This reaches
  // the view's own comparison with the stored value.
  pView->WaterFall_Contrast(-100);
  EXPECT_EQ(clResults.count(), 1);
  EXPECT_EQ(Data().ulPendingSaveMask, 0u);

  // The update the store queued finds nothing changed: no new recompute.
  QCoreApplication::processEvents();
  // The count is taken after the queued update has run, so the next Update is measured on its own.
  const int iAfterStore = clResults.count();
  Update();
  EXPECT_EQ(clResults.count(), iAfterStore);

  // The range slider likewise.
  Find<QSlider>("WaterFall_Contrast_Range")->setValue(44);
  EXPECT_EQ(pDoc->Raw_Get_WaterFallJobCfg(AssignNr)->lDynamic, 44);
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->text(), "Range: 44 dB");

  // A change of the record's settings elsewhere: the controls follow and
  // the document recomputes once.
  QCoreApplication::processEvents();
  // Written straight into the stored settings, past the view, as another part of the program
  // would. The view learns of it only at its next update.
  pDoc->Raw_Get_WaterFallJobCfg(AssignNr)->lContrast = -130;
  const int iBefore = clResults.count();
  Data().ulPendingSaveMask = 0;
  Update();
  // Moving the slider to follow the record must not act like a move by the user: that would store
  // the value again, set the save mark and recompute a second time.
  EXPECT_EQ(pclStart->value(), -130);
  EXPECT_EQ(Find<QLabel>("WaterFall_Contrast_Label")->text(), "Start: -130 dBm ");
  EXPECT_EQ(clResults.count(), iBefore + 1);
  EXPECT_EQ(Data().ulPendingSaveMask & SettingsGroup_WaterFall, 0u) << "following writes nothing back";
}

TEST_F(ToolResult, DbLevelsKeepTheDbText)
{
  SetView(0);
  MakeResult(MeasResult_WaterFall, false);
  Update();
  Find<QSlider>("WaterFall_Contrast_Slider")->setValue(-100);
  EXPECT_EQ(Find<QLabel>("WaterFall_Contrast_Label")->text(), "Start: -100 dB ");
}

// The start level names the unit of the levels shown from the first picture
// on, before the slider was ever touched: also after a switch between the
// live and the stored view rebuilt the controls, and when the unit changes.
TEST_F(ToolResult, StartLevelNamesTheUnitOfTheLevelsShown)
{
  // The order covers the ways the unit can come about: the first picture, a rebuild with the same
  // unit in both directions, a change of unit with the same controls, and a rebuild followed by a
  // change back in the live view.
  const struct
  {
    int iView;
    bool bDbm;
  } astCases[] = {{0, true}, {1, true}, {0, true}, {0, false}, {1, false}, {1, true}};
  for (const auto &stCase : astCases)
  {
    const bool bDbm = stCase.bDbm;
    SCOPED_TRACE(testing::Message() << "view " << stCase.iView << " dBm " << bDbm);
    SetView(stCase.iView);
    MakeResult(MeasResult_WaterFall, bDbm);
    Update();
    ASSERT_EQ(Visible(), ToolResultChild_WaterFall);
    const QString clstrText = Find<QLabel>("WaterFall_Contrast_Label")->text();
    // Compared as a yes or no value, so the check fails both when dBm is missing and when it stays
    // on after a change to plain dB. The text ends in a space, which belongs to the pattern.
    EXPECT_EQ(clstrText.endsWith(QStringLiteral(" dBm ")), bDbm) << qPrintable(clstrText);
    EXPECT_TRUE(clstrText.startsWith(QStringLiteral("Start: "))) << qPrintable(clstrText);
  }
}

TEST_F(ToolResult, DensitySettingsThroughTheInputDialogs)
{
  SeamAnswers clSeam;
  SetView(0);
  MakeResult(MeasResult_Density);
  Update();
  ASSERT_EQ(Visible(), ToolResultChild_Density);
  CWidgetDensityXy *pclDensity = Density();

  clSeam.fnAnswer = [](QDialog &clDialog)
  {
    auto &clInput = dynamic_cast<QDlgNumber &>(clDialog);
    EXPECT_EQ(clInput.windowTitle(), "Waterfall: Dynamic range start RSSI");
    const QLabel *pclLabel = clInput.findChild<QLabel *>();
    EXPECT_EQ(pclLabel ? pclLabel->text() : QString(), "Set start RSSI of the blue-colored dynamic range:");
    auto *pclField = clInput.findChild<QSpinBox *>();
    if (pclField == nullptr)
      return int(QDialog::Rejected);
    EXPECT_EQ(pclField->minimum(), -167);
    EXPECT_EQ(pclField->maximum(), 84);
    // 50 lies inside the dialog's range but above the largest size, so the view brings it down to
    // 20. The -100 given further below comes out as 1, which shows both ends of the size range.
    pclField->setValue(50);
    return int(QDialog::Accepted);
  };
  pView->Slot_Spectrum_Action(28);
  EXPECT_EQ(clSeam.iRuns, 1);
  EXPECT_EQ(pclDensity->ucSize, 20);
  EXPECT_EQ(Find<QLabel>("WaterFall_Contrast_Label")->text(), "Size:  20");
  EXPECT_EQ(Data().stSettings.stDensity.ucPenSize, 20);
  clSeam.Int(-100);
  // The same action as the direct call above, this time sent by the document, which proves that
  // the view is connected to that signal.
  emit pDoc->Signal_Spectrum_Action(28);
  EXPECT_EQ(pclDensity->ucSize, 1);
  EXPECT_EQ(Data().stSettings.stDensity.ucPenSize, 1);
  // Cancelled: nothing changes.
  clSeam.fnAnswer = nullptr;
  pView->Slot_Spectrum_Action(28);
  EXPECT_EQ(pclDensity->ucSize, 1);

  // The read-out tells the level axis drawn: the job's, whatever the stored settings say.
  const qint32 lBottom = pclDensity->LevelMin();
  const auto ReadOut = [&](qint32 lTop)
  {
    return QStringLiteral("Dynamic:%1 to %2 dB")
        .arg(lBottom, 3, 10, QLatin1Char(' '))
        .arg(lTop, 3, 10, QLatin1Char(' '));
  };
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->text(), ReadOut(pclDensity->LevelMax()));
  EXPECT_EQ(Find<QSlider>("WaterFall_Contrast_Range")->value(), pclDensity->LevelMax() - lBottom);
  // The dialog asks for a range, not for a top level, so the stored top is the sum: -100 + 60 =
  // -40. The drawn axis adds the same 60 to its own bottom.
  pclDensity->cDynamicLow = -100;
  clSeam.Int(60);
  pView->Slot_Spectrum_Action(29);
  EXPECT_EQ(pclDensity->cDynamicHigh, -40);
  EXPECT_EQ(pclDensity->LevelMin(), lBottom);
  EXPECT_EQ(pclDensity->LevelMax(), lBottom + 60);
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->text(), ReadOut(lBottom + 60));
  EXPECT_EQ(Data().stSettings.stDensity.cLevelFrom, -100);
  EXPECT_EQ(Data().stSettings.stDensity.cLevelTo, -40);
  // The stored top stays inside a signed byte instead of wrapping below the bottom.
  pclDensity->cDynamicLow = -50;
  // -50 + 250 = 200 does not fit into a signed byte, so the stored top stops at 127. The axis has
  // wider numbers and takes the full 250.
  clSeam.Int(250);
  pView->Slot_Spectrum_Action(29);
  EXPECT_EQ(pclDensity->cDynamicHigh, 127);
  EXPECT_EQ(pclDensity->LevelMax(), lBottom + 250);
  EXPECT_EQ(Find<QLabel>("WaterFall_Dynamic_Label")->text(), ReadOut(lBottom + 250));
  // The painted level scale is that axis.
  QImage clImage(600, 300, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image goes away. The paint call also fills the
    // layout whose level axis is read afterwards.
    QPainter clPainter(&clImage);
    ASSERT_TRUE(pclDensity->Raw_Paint(&clPainter, clImage.rect()));
  }
  EXPECT_EQ(pclDensity->Layout().stMapY.iMin, lBottom);
  EXPECT_EQ(pclDensity->Layout().stMapY.iMax, lBottom + 250);
  // Other codes are not this view's.
  const int iRuns = clSeam.iRuns;
  pView->Slot_Spectrum_Action(14);
  EXPECT_EQ(clSeam.iRuns, iRuns);
}

TEST(ToolResultNoToolBar, InputDialogNeedsTheToolBar)
{
  SeamAnswers clSeam;
  // An accepting answer is ready, so a dialog opened by mistake would be counted, and the count of
  // 0 is real proof.
  clSeam.Int(10);
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  CWidgetViewToolResult clView(nullptr, Qt::WindowFlags(), pDoc.get());
  EXPECT_EQ(clView.Mode(), -1);
  clView.Slot_Spectrum_Action(28);
  clView.Slot_Spectrum_Action(29);
  EXPECT_EQ(clSeam.iRuns, 0);
  // Without a document nothing is connected and nothing updates.
  CWidgetViewToolResult clBare(nullptr, Qt::WindowFlags(), nullptr);
  // With a null document these calls must return without touching it. A crash here would end the
  // whole test program and not just this test.
  clBare.UpdateMeasurement(false);
  clBare.Raw_Popup_Freeze();
  EXPECT_EQ(clBare.Mode(), -1);
}

TEST_F(ToolResult, ContextMenuByResultKind)
{
  SetView(0);
  EXPECT_EQ(RightClick(), nullptr) << "no menu without a result";

  MakeResult(MeasResult_WaterFall);
  Update();
  QMenu *pclMenu = RightClick();
  ASSERT_NE(pclMenu, nullptr);
  const QList<QAction *> clEntries = pclMenu->actions();
  // The database view adds the two range tools behind a separator.
  ASSERT_EQ(clEntries.size(), 7);
  EXPECT_TRUE(clEntries[4]->isSeparator());
  EXPECT_EQ(clEntries[5]->text(), "Spectrum Power Min/Max hold...");
  EXPECT_EQ(clEntries[6]->text(), "RSSI Min/Max/Avg over time...");
  EXPECT_EQ(clEntries[0]->text(), "Freeze/Resume");
  EXPECT_EQ(clEntries[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  EXPECT_EQ(clEntries[0]->statusTip(), "Freeze or resume the realtime view.");
  EXPECT_EQ(clEntries[1]->text(), "Clear cache");
  EXPECT_EQ(clEntries[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  EXPECT_TRUE(clEntries[2]->isSeparator());
  ASSERT_NE(clEntries[3]->menu(), nullptr);
  EXPECT_EQ(clEntries[3]->text(), "Waterfall");
  const QList<QAction *> clWaterFall = clEntries[3]->menu()->actions();
  ASSERT_EQ(clWaterFall.size(), 2);
  EXPECT_EQ(clWaterFall[0]->text(), "Start of the dynamic range...");
  EXPECT_EQ(clWaterFall[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  EXPECT_EQ(clWaterFall[1]->text(), "Range of the dynamic range...");
  EXPECT_EQ(clWaterFall[1]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_W));

  // The entries reach their slots: freeze goes out as code 14, the range
  // entry opens the range dialog.
  QSignalSpy clActions(pDoc.get(), &COndavisDoc::Signal_Spectrum_Action);
  clEntries[0]->trigger();
  ASSERT_EQ(clActions.count(), 1);
  EXPECT_EQ(clActions.at(0).at(0).toInt(), 14);
  // The answers are installed only now because the entries triggered before open no dialog. No
  // answer is set, so the dialog is cancelled and only its opening counts.
  SeamAnswers clSeam;
  clWaterFall[1]->trigger();
  EXPECT_EQ(clSeam.iRuns, 1);
  pclMenu->close();

  // The next right click replaces the menu; a spectrum has no submenu.
  MakeResult(MeasResult_Spectrum);
  Update();
  // The guarded pointer turns null when the menu is deleted, which shows that the old menu is
  // freed and not merely closed.
  QPointer<QMenu> pclOld = pclMenu;
  pclMenu = RightClick();
  ASSERT_NE(pclMenu, nullptr);
  EXPECT_TRUE(pclOld.isNull());
  EXPECT_EQ(pclMenu->actions().size(), 5); // freeze, clear, separator, the two range tools
  pclMenu->close();

  // Level over time: a plain right click opens the menu, a right-button
  // drag of the level axis does not.
  MakeResult(MeasResult_RssiTime);
  Update();
  ASSERT_EQ(Visible(), ToolResultChild_Xy);
  QWidget *pclXy = pView->Child(ToolResultChild_Xy);
  QTRY_VERIFY_WITH_TIMEOUT(pclXy->isVisible() && pclXy->width() > 100, 20000);
  // Paints the diagram once, so that the mouse events below meet a view that has already been laid
  // out.
  qobject_cast<CWidgetXy *>(pclXy)->grabFramebuffer();
  const QPoint clFrom = pclXy->rect().center();
  const QPoint clTo = clFrom + QPoint(0, 40);
  // Press and release at one point make a plain click. The view has to tell it from the drag
  // below, because both end with the same context menu event.
  QTest::mousePress(pclXy, Qt::RightButton, Qt::NoModifier, clFrom);
  QTest::mouseRelease(pclXy, Qt::RightButton, Qt::NoModifier, clFrom);
  pclMenu = RightClick();
  ASSERT_NE(pclMenu, nullptr);
  pclMenu->close();
  QTest::mousePress(pclXy, Qt::RightButton, Qt::NoModifier, clFrom);
  for (const QPoint &clPos : {clFrom + QPoint(0, 20), clTo})
  {
    // The move is built by hand so that it carries the held right button, which marks it as part
    // of a drag. The steps go 20 and then 40 pixels down.
    QMouseEvent clMove(QEvent::MouseMove, clPos, pclXy->mapToGlobal(clPos), Qt::NoButton, Qt::RightButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(pclXy, &clMove);
  }
  QTest::mouseRelease(pclXy, Qt::RightButton, Qt::NoModifier, clTo);
  // The context menu event after the drag must be swallowed, or the menu would pop up each time
  // the level axis is moved.
  EXPECT_EQ(RightClick(), nullptr);
}

TEST_F(ToolResult, RangeToolProposesTheResultAndKeepsTheRequest)
{
  SeamAnswers clSeam;
  SetView(0);
  MakeResult(MeasResult_WaterFall);
  Update();
  // A copy, not a reference, so that the comparison after the cancelled dialog is with the earlier
  // state.
  const StructToolRangeRequest stEmpty = pView->Request();

  // Rejected: the request stays.
  clSeam.fnAnswer = [](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.clstrTitle, "Spectrum Power Min/Max hold");
    EXPECT_EQ(clRange.clstrInfo, "Make coloured Spectrum with Min and Max Hold values");
    EXPECT_FALSE(clRange.bAllowEqualFrequency);
    EXPECT_EQ(clRange.lFrequencyMode, 1);
    EXPECT_EQ(clRange.ullFrequencyMin, FreqFirst);
    EXPECT_EQ(clRange.ullFrequencyMax, FreqLast);
    EXPECT_EQ(clRange.ullFrequencyStart, FreqFirst);
    EXPECT_EQ(clRange.ullFrequencyStop, FreqLast);
    EXPECT_FALSE(clRange.clDataStart.isValid()) << "no database: no stored data";
    return int(QDialog::Rejected);
  };
  pView->Raw_Tool_Range();
  EXPECT_EQ(clSeam.iRuns, 1);
  EXPECT_EQ(std::memcmp(&pView->Request(), &stEmpty, sizeof stEmpty), 0);

  // Accepted: header with the chosen range; the document's new data limits
  // reach the open dialog.
  const QDateTime clStart(QDate(2023, 11, 14), QTime(22, 0), QTimeZone::utc());
  clSeam.fnAnswer = [&](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.clstrTitle, "RSSI Min/Max/Avg over time");
    EXPECT_TRUE(clRange.bAllowEqualFrequency);
    // Sent from inside the answer, while the dialog is still open, since its connection to the
    // document lasts only that long.
    emit pDoc->Signal_Update_NewLocation_Time(LocationNr, T0 - 5000, T0 + 5000);
    EXPECT_EQ(clRange.clDataStart.toMSecsSinceEpoch(), T0 - 5000);
    clRange.ullFrequencyStart = 2410000000;
    clRange.ullFrequencyStop = 2420000000;
    clRange.clStartTime = clStart;
    // The duration is held as a time of day: 0:30 is 1,800,000 ms, so the request has to end that
    // much after its start.
    clRange.clTimeRange = QTime(0, 30);
    return int(QDialog::Accepted);
  };
  pView->Raw_Tool_ToXy();
  const StructToolRangeRequest &stRequest = pView->Request();
  EXPECT_EQ(stRequest.stItem.AssignRecordNr, AssignNr);
  EXPECT_EQ(stRequest.stItem.LocationNr, LocationNr);
  EXPECT_EQ(stRequest.stItem.MeasureFreq1, FreqFirst);
  EXPECT_EQ(stRequest.stItem.MeasurePart, 0u);
  EXPECT_EQ(stRequest.ullFreqFirst, 2410000000u);
  EXPECT_EQ(stRequest.ullFreqLast, 2420000000u);
  EXPECT_EQ(stRequest.tStart, clStart.toMSecsSinceEpoch());
  EXPECT_EQ(stRequest.tEnd, clStart.toMSecsSinceEpoch() + 1800000);
  // The dialog's connection ended with it: new limits reach nothing.
  emit pDoc->Signal_Update_NewLocation_Time(LocationNr, T0, T0 + 1);
  // The accepted range started a summary; the tool is offered again once it
  // has ended, which on a busy machine takes a while.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !pDoc->SummaryRunning(); }, 60000));

  // A result spanning more than a day proposes the longest duration.
  MakeResult(MeasResult_Spectrum);
  // Two days do not fit into a time of day, so the proposal stops at 23:59:59 and keeps the
  // result's start.
  Slot(0).uPayload.stHead.tLast = T0 + 2 * 86400000LL;
  Update();
  clSeam.fnAnswer = [](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.clTimeRange, QTime(23, 59, 59));
    EXPECT_EQ(clRange.clStartTime.toMSecsSinceEpoch(), T0);
    return int(QDialog::Rejected);
  };
  pView->Raw_Tool_Range();
  EXPECT_EQ(clSeam.iRuns, 3);

  // Results not made from spectra offer no range tool.
  Slot(0).stItem.RecordCfgType = 7;
  Update();
  pView->Raw_Tool_Range();
  EXPECT_EQ(clSeam.iRuns, 3);
}

TEST_F(ToolResult, ScreenshotOfAWaterfallWithItsToolBar)
{
  SetView(0);
  MakeResult(MeasResult_WaterFall);
  Update();
  ASSERT_EQ(Visible(), ToolResultChild_WaterFall);
  QWidget *pclWaterFall = pView->Child(ToolResultChild_WaterFall);
  QTRY_VERIFY_WITH_TIMEOUT(pclWaterFall->isVisible() && pclWaterFall->width() > 300, 20000);
  EXPECT_GT(pclWaterFall->height(), 150);
  const QImage img = pWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(img, QStringLiteral("tool_result_waterfall"));
  // The toolbar sits above the diagram and the diagram is drawn (not blank).
  EXPECT_LT(pBar->geometry().bottom(), pView->geometry().top() + 1);
  const QImage imgWaterFall = qobject_cast<CWidgetWaterFall *>(pclWaterFall)->grabFramebuffer();
  QSet<QRgb> clColours;
  // One pixel in 16 is enough here: a blank area with axes and labels would give few colours, a
  // drawn waterfall gives many.
  for (int y = 0; y < imgWaterFall.height(); y += 4)
    for (int x = 0; x < imgWaterFall.width(); x += 4)
      clColours.insert(imgWaterFall.pixel(x, y));
  EXPECT_GT(clColours.size(), 20);
}

TEST_F(ToolResult, RangeToolProposesTheViewsSelections)
{
  SeamAnswers clSeam;
  SetView(0);
  MakeResult(MeasResult_RssiTime);
  Update();
  auto *pclXy = qobject_cast<CWidgetXy *>(pView->Child(ToolResultChild_Xy));
  ASSERT_FALSE(pclXy->isHidden());
  QTRY_VERIFY_WITH_TIMEOUT(pclXy->isVisible() && pclXy->width() > 300, 20000);
  pclXy->grabFramebuffer();

  // Without a selection: the result's frequency range and its whole span.
  clSeam.fnAnswer = [](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.ullFrequencyStart, FreqFirst);
    EXPECT_EQ(clRange.ullFrequencyStop, FreqLast);
    EXPECT_EQ(clRange.ullSelectedStart, 0u);
    return int(QDialog::Rejected);
  };
  pView->Raw_Tool_Range();
  ASSERT_EQ(clSeam.iRuns, 1);

  // A time range dragged in the level-over-time view.
  const QPoint clFrom(pclXy->width() * 2 / 5, pclXy->height() / 2);
  const QPoint clTo(pclXy->width() * 3 / 5, pclXy->height() / 2);
  QTest::mousePress(pclXy, Qt::LeftButton, Qt::NoModifier, clFrom);
  for (const QPoint &clPos : {clFrom + QPoint(10, 0), clTo})
  {
    QMouseEvent clMove(QEvent::MouseMove, clPos, pclXy->mapToGlobal(clPos), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(pclXy, &clMove);
  }
  QTest::mouseRelease(pclXy, Qt::LeftButton, Qt::NoModifier, clTo);
  qint64 tSelStart = 0;
  qint64 tSelLength = 0;
  // The selection is read back from the view and not worked out from pixels, so the proposal can
  // be compared to the millisecond.
  ASSERT_TRUE(pclXy->Raw_Get_SelectedTime(tSelStart, tSelLength));
  ASSERT_GT(tSelLength, 0);
  clSeam.fnAnswer = [&](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.clStartTime.toMSecsSinceEpoch(), tSelStart);
    // The length is a time of day again and is turned back into milliseconds. The result spans
    // about 30 s, so the limit of one day plays no part.
    EXPECT_EQ(clRange.clTimeRange.msecsSinceStartOfDay(), tSelLength);
    return int(QDialog::Rejected);
  };
  pView->Raw_Tool_Range();
  ASSERT_EQ(clSeam.iRuns, 2);

  // The waterfall's proposal stays the record's full range.
  MakeResult(MeasResult_WaterFall);
  Update();
  // The head is copied before the dialog runs, so the answer compares with the window of the
  // result just shown. The selection made in the other diagram must not show up in this proposal.
  const StructMeasPayloadHead stHead = Slot(0).uPayload.stHead;
  clSeam.fnAnswer = [&stHead](QDialog &clDialog)
  {
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.ullFrequencyStart, FreqFirst);
    EXPECT_EQ(clRange.ullFrequencyStop, FreqLast);
    EXPECT_EQ(clRange.clTimeRange.msecsSinceStartOfDay(), stHead.tLast - stHead.tFirst) << "the waterfall's window";
    EXPECT_EQ(clRange.clStartTime.toMSecsSinceEpoch(), stHead.tFirst);
    return int(QDialog::Rejected);
  };
  pView->Raw_Tool_Range();
  EXPECT_EQ(clSeam.iRuns, 3);
}

TEST_F(ToolResult, TimeRangeMarksTheSettingsChanged)
{
  SetView(0);
  MakeResult(MeasResult_WaterFall);
  Update();
  QSignalSpy clResults(pDoc.get(), &COndavisDoc::Signal_ViewMeasurementResult_Update);
  // Changes the widget's own range and the request but not the record's settings, which is why the
  // next update returns it to 0.
  pView->WaterFall_TimeRange(120);
  EXPECT_EQ(WaterFall()->lTimeRange, 120);
  const StructToolRangeRequest &stRequest = pView->Request();
  EXPECT_EQ(stRequest.ullFreqFirst, FreqFirst);
  EXPECT_EQ(stRequest.ullFreqLast, FreqLast);
  EXPECT_EQ(stRequest.tStart, Slot(0).uPayload.stHead.tFirst);
  EXPECT_EQ(stRequest.tEnd, Slot(0).uPayload.stHead.tLast);
  // The next update takes the record's settings again and recomputes.
  const int iBefore = clResults.count();
  // Called directly and not through Update(), which would also run the queued signals. The count
  // then shows exactly what this one call set off.
  pView->UpdateMeasurement(false);
  EXPECT_EQ(WaterFall()->lTimeRange, 0);
  EXPECT_EQ(clResults.count(), iBefore + 1);
}
} // namespace test_widget_tool_result_cpp
