// The search panel offscreen over the real document: the show sequence with
// its bin-width rescale, the ranges and error marks of the fields, the line
// flags of each control on the document's lines, events refused by a
// database view, leaving with and without saving, the vertical arrangement,
// and a search through a database the real import filled.
#include "../AnalysisTestSupport.h"
#include "../SqlViewTestSupport.h"
#include "CDialogSeam.h"
#include "QDialog/DlgSaveEvent.h"
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QWidget/WidgetSearch.h"
#include "QWidget/WrapLineLayout.h"
#include "QtAbstractModel/QModelSqlData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <cfloat>

// This file's own names: test programs compile several test files as one unit.
namespace widget_search_cpp
{

using namespace AnalysisTest;

namespace
{
// 100 MHz in Hz, the start frequency of the spectra in this file.
constexpr quint64 F100 = 100000000;
// The cast spells out the signature, so the address names one function even if the signal has
// overloads. The spy on the status bar needs that.
const auto StatusMessage = static_cast<void (COndavisDoc::*)(QString, int)>(&COndavisDoc::Signal_StatusBar_showMessage);

// The level of a step list at a bin (flat or linear between points).
float LevelAt(const float *pfLevel, const qint16 *psBin, quint16 usCount, int iBin)
{
  // Walks the segments between neighbouring points and takes the first that holds the bin. With no
  // point or one point there is no segment, and the result is FLT_MAX, which no expected level
  // equals.
  for (quint16 i = 0; i + 1 < usCount; ++i)
    if (psBin[i] <= iBin && iBin <= psBin[i + 1])
    {
      // A vertical step has two points on the same bin. The level before the step is returned, and
      // the division by zero below is avoided.
      if (psBin[i] == psBin[i + 1])
        return pfLevel[i];
      // For points at bins 0 and 100 with -90 and -80 dB, bin 25 gives a part of 0.25 and so -87.5
      // dB.
      const float fPart = float(iBin - psBin[i]) / float(psBin[i + 1] - psBin[i]);
      return pfLevel[i] + (pfLevel[i + 1] - pfLevel[i]) * fPart;
    }
  return FLT_MAX;
}

// Types a name into the event dialog.
void SetDialogName(QDlgSaveEvent &clDialog, const QString &clstrName)
{
  // The dialog may offer the name as a combo box or as a plain edit field, and both are accepted.
  // Any other widget is reported as a failure without stopping the test.
  QObject *pclName = clDialog.Widget(QDlgSaveEvent::EventSlot_Name);
  if (auto *pclCombo = qobject_cast<QComboBox *>(pclName))
    pclCombo->setCurrentText(clstrName);
  else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclName))
    pclEdit->setText(clstrName);
  else
    ADD_FAILURE() << "no name field";
}

// The document is declared first and so destroyed last, after the bar and the panel that hold a
// plain pointer to it. The panel is tracked by a QPointer because the toolbar takes ownership of
// it and may delete it.
class WidgetSearchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    DocTest::ClearOwnSettings();
    m_pDoc = DocTest::NewDoc();
    StructSettingsData &s = m_pDoc->Settings();
    s.bMinMaxHold = 0;
    s.bAvgMinMax = 0;
    s.lActiveTool = 0;
    s.lPeakFinder = 0;
    // The same number is the default job of ShowLive, so the selected job and the shown spectra
    // match unless a test asks for another.
    m_pDoc->m_ulSelectedJob = AssignNr;
  }
  void TearDown() override
  {
    // The handlers are shared by the whole program and capture local variables of a test by
    // reference, so they must not outlive it.
    CDialogSeam::Set_Handlers({});
    // Deleting the panel takes it out of its toolbar and clears the QPointer, so the bar does not
    // delete it again. A panel that is already gone is null here, which delete accepts.
    delete m_pclPanel;
    m_pBar.reset();
  }

  StructDocData &D() { return *m_pDoc->Data(); }
  StructSearchSettingsData &DocSearch() { return m_pDoc->Settings().stSearch.stSettings; }
  // Null when the slot is empty or holds another widget type, so T must match the control behind
  // the slot.
  template <class T> T *Item(int iSlot) { return qobject_cast<T *>(m_pclPanel->Widget(iSlot)); }

  // Shows spectra of usPoints bins over ullSpan Hz in the live view, with a
  // record configuration that gives the same bin width.
  void ShowLive(const QList<StructMonitorFileFormat> &clSpectra, quint16 usPoints, quint64 ullSpan,
                quint32 ulJob = AssignNr)
  {
    D().lActiveView = 1;
    StructViewJobData &stCopy = D().astJobCopy[1];
    FillCopy(stCopy, clSpectra, ulJob);
    // The records are changed in a list made from the copy and then written back. Changing the
    // list alone would not reach the document.
    QList<StructMonitorFileFormat> clRecords = stCopy.clRecords.ToList();
    // Relies on FillCopy placing the record configuration at index 2.
    StructMonitorRecordCfg &stCfg = clRecords[2].stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgType = 2;
    // The bin width follows from span over points: 500000 Hz over 2000 points gives the 250 Hz
    // that most checks below are built on.
    stCfg.stRange.llFreqStart = qint64(F100);
    stCfg.stRange.llFreqStop = qint64(F100 + ullSpan);
    stCfg.stRange.usPoints = usPoints;
    stCfg.stRange.ucBinsPerPoint = 1;
    // The configuration is stored in the job as well as among the records, so both places describe
    // the same range.
    stCopy.stJobCfg.stCfg.stRecordCfg = stCfg;
    stCopy.clRecords = clRecords;
    m_pDoc->Raw_Update_Views(MaxTime, true, 0);
  }

  // The panel in a toolbar of the given orientation, shown.
  void ShowPanel(Qt::Orientation eOrientation = Qt::Horizontal)
  {
    // Assigning a new bar deletes the former one together with a panel still in it.
    m_pBar = std::make_unique<QToolBar>();
    m_pBar->setOrientation(eOrientation);
    m_pclPanel = new QWidgetSearch(m_pDoc.get());
    // Set by hand because the connection below reports later changes of the bar, not the
    // orientation it already has.
    m_pclPanel->Slot_Set_Orientation(eOrientation);
    QObject::connect(m_pBar.get(), &QToolBar::orientationChanged, m_pclPanel, &QWidgetSearch::Slot_Set_Orientation);
    m_pBar->addWidget(m_pclPanel);
    m_pBar->show();
    // A fatal failure leaves just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(m_pclPanel->isVisible());
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QToolBar> m_pBar;
  QPointer<QWidgetSearch> m_pclPanel;
};

// The view information: bin width and point count from the shown job's
// record configuration; configurations that give none leave both as they were.
TEST_F(WidgetSearchTest, ViewInformationComesFromTheRecordConfiguration)
{
  // For 0x12 the row is 1 and the column 2, where 500 Hz is stored: 500000 Hz over 500 Hz gives
  // 1000 points. For 0x10 column 0 gives 100 Hz; the division would yield 5000, but 2500 points
  // are expected for this kind. -1 stands for "left as it was".
  const struct
  {
    const char *pszName;
    quint8 ucType;
    quint16 usResolution; // row << 4 | column for the centre kinds
    bool bRowValid;
    float fWidth;
    qint16 sPoints;
  } astCases[] = {
      {"range: span over points", 2, 0, false, 250.0f, 2000},
      {"centre: the receiver's FFT column", 7, 0x12, true, 500.0f, 1000},
      {"centre, wider than one part", 8, 0x10, true, 100.0f, 2500},
      {"centre on a row the receiver lacks", 7, 0x12, false, -1.0f, -1},
      {"centre on a row beyond the table", 7, 0xC0, true, -1.0f, -1},
      {"carrier kind", 4, 0, false, -1.0f, -1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Shown again for each case, which replaces the job configuration that the case before has
    // altered.
    ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
    // The cases edit the shown job in astView[1] itself, not the copy that ShowLive fills.
    StructJobCfg &stJob = D().astView[1].stJobCfg;
    stJob.stRecordCfg.RecordCfgType = stCase.ucType;
    if (stCase.ucType == 7 || stCase.ucType == 8)
    {
      stJob.stRecordCfg.stCentre.ullSpan = 500000;
      stJob.stRecordCfg.stCentre.usResolution = stCase.usResolution;
      // Row 1 is the one that the 0x1n cases address. Row 0 is switched off below, so a result
      // taken from the wrong row would show.
      StructSdrInfoFftRow &stRow = stJob.stSdrInfo.aFftRow[1];
      stRow.usFlags = stCase.bRowValid ? 1 : 0;
      stRow.afResolution[0] = 100.0f;
      stRow.afResolution[2] = 500.0f;
      stJob.stSdrInfo.aFftRow[0].usFlags = 0;
    }
    StructSearchEventData stOut;
    // The outputs start at -1, a value no valid configuration gives, so an untouched output can be
    // told from a written one.
    float fWidth = -1.0f;
    qint16 sPoints = -1;
    qint32 lJob = 0;
    m_pDoc->Raw_Get_ViewInfo(&stOut, &fWidth, &sPoints, &lJob);
    EXPECT_EQ(fWidth, stCase.fWidth);
    EXPECT_EQ(sPoints, stCase.sPoints);
    // The job number is delivered in every case, even where width and points are left alone.
    EXPECT_EQ(lJob, qint32(AssignNr));
  }
}

// Show: Hz values keep their number of bins on another bin width; a record
// without one gets three bins and no misalign; lines of another job go.
TEST_F(WidgetSearchTest, ShowRescalesToTheShownBinWidthAndDropsLinesOfAnotherJob)
{
  // First case: 5000 Hz on 500 Hz bins are 10 bins, which are 2500 Hz on 250 Hz bins; the misalign
  // of 5 bins becomes 1250 Hz. Without a record width the tolerance is 3 * 250 = 750 Hz. In the
  // last case both widths are 250 Hz, so the values stay and just the lines go.
  const struct
  {
    const char *pszName;
    float fRecordWidth;
    quint32 ulLineJob;
    float fUpperX, fUpperMisalign, fLowerX, fLowerMisalign;
    bool bLinesKept;
  } astCases[] = {
      {"500 Hz record on 250 Hz bins", 500.0f, AssignNr, 2500.0f, 1250.0f, 1250.0f, 0.0f, true},
      {"record without bin width", 0.0f, AssignNr, 750.0f, 0.0f, 750.0f, 0.0f, true},
      {"lines of another job", 250.0f, AssignNr + 1, 5000.0f, 2500.0f, 2500.0f, 0.0f, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // The rescale happens when a panel is shown, so each case needs a fresh one.
    delete m_pclPanel;
    ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
    StructSearchEventData stRecord;
    StructSearchSettingsData &st = stRecord.stSettings;
    st.UpperLine_ToleranceX = 5000.0f;
    st.UpperLine_Misalign = 2500.0f;
    st.LowerLine_ToleranceX = 2500.0f;
    st.LowerLine_Misalign = 0.0f;
    st.FftResolution = stCase.fRecordWidth;
    st.ulLineJobNr = stCase.ulLineJob;
    st.usUpperCount = 2;
    // Two points span the bins 0 to 1999 at a flat -50 dB, a level far from any line the document
    // makes from this spectrum.
    st.asUpperBin[0] = 0;
    st.asUpperBin[1] = 1999;
    st.afUpperLevel[0] = st.afUpperLevel[1] = -50.0f;
    // Set before ShowPanel, because showing the panel is what reads and rescales the record.
    m_pDoc->Settings().stSearch = stRecord;
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    const StructWidgetSearchData &stData = m_pclPanel->Data();
    EXPECT_EQ(stData.fShownResolution, 250.0f);
    EXPECT_EQ(stData.usShownPoints, 2000);
    EXPECT_EQ(stData.ulShownJob, AssignNr);
    const StructSearchSettingsData &stShown = stData.stRecord.stSettings;
    EXPECT_EQ(stShown.FftResolution, 250.0f);
    EXPECT_EQ(stShown.UpperLine_ToleranceX, stCase.fUpperX);
    EXPECT_EQ(stShown.UpperLine_Misalign, stCase.fUpperMisalign);
    EXPECT_EQ(stShown.LowerLine_ToleranceX, stCase.fLowerX);
    EXPECT_EQ(stShown.LowerLine_Misalign, stCase.fLowerMisalign);
    // The field must show the rescaled value too, not just the record behind it.
    EXPECT_EQ(Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperFreq)->value(), double(stCase.fUpperX));
    if (stCase.bLinesKept)
      EXPECT_EQ(stShown.usUpperCount, 2);
    else
    {
      // The panel's own record is left without lines and without a job, while the document's
      // record below already has new ones. The two are separate copies.
      EXPECT_EQ(stShown.usUpperCount, 0);
      EXPECT_EQ(stShown.usLowerCount, 0);
      EXPECT_EQ(stShown.ulLineJobNr, 0u);
      // The document made the lines anew for the shown job.
      EXPECT_EQ(DocSearch().ulLineJobNr, AssignNr);
      // -87 dB is 3 dB above the flat -90 dB spectrum. The dropped line would have given -50 dB.
      EXPECT_EQ(LevelAt(DocSearch().afUpperLevel, DocSearch().asUpperBin, DocSearch().usUpperCount, 1000), -87.0f);
    }
  }
}

// The fields' ranges follow the shown spectrum; unreadable or missing
// criteria mark the fields and refuse every action.
TEST_F(WidgetSearchTest, FieldRangesFollowTheSpectrumAndBadFieldsAreMarked)
{
  ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
  ASSERT_NO_FATAL_FAILURE(ShowPanel());
  // A writable reference: the cases below plant width and points straight into the panel instead
  // of showing a new spectrum each time.
  StructWidgetSearchData &stData = m_pclPanel->Data();
  // With 2000 points the largest tolerance is 125000 Hz, which is 500 bins or a quarter of the
  // points. With 3 or 7 points just one bin of 250 Hz is left. The full spectrum comes last
  // because its ranges stay in force for the checks after the loop.
  const struct
  {
    const char *pszName;
    float fWidth;
    quint16 usPoints;
    double dHzMin, dHzMax, dMisalignMax;
  } astRanges[] = {
      {"3 points: only the bin width", 250.0f, 3, 250.0, 250.0, 0.0},
      {"7 points: misalign only 0", 250.0f, 7, 250.0, 250.0, 0.0},
      {"no spectrum: all only 0", 0.0f, 0, 0.0, 0.0, 0.0},
      {"2000 points: misalign up to the tolerance", 250.0f, 2000, 250.0, 125000.0, 5000.0},
  };
  for (const auto &stCase : astRanges)
  {
    SCOPED_TRACE(stCase.pszName);
    stData.fShownResolution = stCase.fWidth;
    stData.usShownPoints = stCase.usPoints;
    // Set anew for each case, so a value cut down to a narrow range does not carry over. The
    // misalign limit of the last case is this 5000 Hz.
    stData.stRecord.stSettings.UpperLine_ToleranceX = 5000.0f;
    stData.stRecord.stSettings.LowerLine_ToleranceX = 5000.0f;
    m_pclPanel->ApplySettingsToWidgets();
    for (const int iSlot : {QWidgetSearch::SearchSlot_UpperFreq, QWidgetSearch::SearchSlot_LowerFreq})
    {
      auto *pclBox = Item<QDoubleSpinBox>(iSlot);
      EXPECT_EQ(pclBox->minimum(), stCase.dHzMin);
      EXPECT_EQ(pclBox->maximum(), stCase.dHzMax);
    }
    for (const int iSlot : {QWidgetSearch::SearchSlot_UpperMisalign, QWidgetSearch::SearchSlot_LowerMisalign})
    {
      auto *pclBox = Item<QDoubleSpinBox>(iSlot);
      EXPECT_EQ(pclBox->minimum(), 0.0);
      EXPECT_EQ(pclBox->maximum(), stCase.dMisalignMax);
    }
  }
  ASSERT_TRUE(m_pclPanel->ReadSettingsFromWidgets());

  // A misalign above its tolerance reads back as the tolerance.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_UpperCheck)->setChecked(true);
  // The tolerance is raised before the misalign, whose maximum follows it. Lowering it to 1000 Hz
  // then pulls the misalign down from 2500 to 1000 Hz in the record, the field and the document.
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperFreq)->setValue(5000.0);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperMisalign)->setValue(2500.0);
  EXPECT_EQ(stData.stRecord.stSettings.UpperLine_Misalign, 2500.0f);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperFreq)->setValue(1000.0);
  EXPECT_EQ(stData.stRecord.stSettings.UpperLine_ToleranceX, 1000.0f);
  EXPECT_EQ(stData.stRecord.stSettings.UpperLine_Misalign, 1000.0f);
  EXPECT_EQ(Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperMisalign)->value(), 1000.0);
  EXPECT_EQ(DocSearch().UpperLine_Misalign, 1000.0f);

  // Both lines off: every action refused, both check boxes red.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(false);
  // The second box is the one that matters: with the lower line already off, this leaves no line
  // to search with.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_UpperCheck)->setChecked(false);
  EXPECT_FALSE(m_pclPanel->ReadSettingsFromWidgets());
  for (const int iSlot : {QWidgetSearch::SearchSlot_UpperCheck, QWidgetSearch::SearchSlot_LowerCheck})
    EXPECT_EQ(Item<QCheckBox>(iSlot)->palette().color(QPalette::Window), QColor(Qt::red));
  for (const int iSlot : {QWidgetSearch::SearchSlot_Event, QWidgetSearch::SearchSlot_EventSave,
                          QWidgetSearch::SearchSlot_EventDelete, QWidgetSearch::SearchSlot_Forward,
                          QWidgetSearch::SearchSlot_Backward})
    EXPECT_FALSE(qobject_cast<QWidget *>(m_pclPanel->Widget(iSlot))->isEnabled()) << iSlot;
  EXPECT_EQ(DocSearch().UpperLine_Active, 1); // the unchecking never reached the document
  // Cleared so that a search started in spite of the refusal would be seen.
  D().bSearchActive = false;
  // The slots are called directly, past the disabled buttons, so the refusal has to come from the
  // slots themselves.
  m_pclPanel->Slot_Raw_Button_SearchForward();
  m_pclPanel->Slot_Raw_Button_UpperLine_Maximize();
  EXPECT_FALSE(D().bSearchActive);
  EXPECT_FALSE(stData.bSearchStarted);

  // An unreadable field: red Base, black Text, criteria invalid; the next
  // good read gives the default palette back.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_UpperCheck)->setChecked(true);
  ASSERT_TRUE(m_pclPanel->ReadSettingsFromWidgets());
  // A label can hold text that a spin box would not accept, which is how an unreadable field is
  // produced here.
  auto *pclLabel = new QLabel(QStringLiteral("five"));
  // Keeps hold of the original spin box so that it can be put back at the end, and turns null if
  // it is deleted meanwhile.
  QPointer<QObject> pclOld = m_pclPanel->Widget(QWidgetSearch::SearchSlot_UpperLevel);
  m_pclPanel->Set_Widget(QWidgetSearch::SearchSlot_UpperLevel, pclLabel);
  // A failed read must leave the last good value in the record and not replace it with zero.
  const float fLevelBefore = stData.stRecord.stSettings.UpperLine_ToleranceY;
  EXPECT_FALSE(m_pclPanel->ReadSettingsFromWidgets());
  EXPECT_EQ(pclLabel->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(pclLabel->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(stData.stRecord.stSettings.UpperLine_ToleranceY, fLevelBefore);
  pclLabel->setText(QStringLiteral("7"));
  EXPECT_TRUE(m_pclPanel->ReadSettingsFromWidgets());
  EXPECT_EQ(stData.stRecord.stSettings.UpperLine_ToleranceY, 7.0f);
  EXPECT_NE(pclLabel->palette().color(QPalette::Base), QColor(Qt::red));
  m_pclPanel->Set_Widget(QWidgetSearch::SearchSlot_UpperLevel, qobject_cast<QWidget *>(pclOld.data()));
}

// Each control hands its line flags to the document: a check box none, the
// upper controls the upper line, the lower ones the lower line; Maximize and
// Minimize merge the line with the shown spectrum.
TEST_F(WidgetSearchTest, ControlsReshapeTheirOwnLine)
{
  DocSearch().UpperLine_Active = 1;
  DocSearch().UpperLine_ToleranceY = 3.0f;
  DocSearch().LowerLine_Active = 1;
  DocSearch().LowerLine_ToleranceY = 3.0f;
  // Equal to the shown bin width of 250 Hz, so showing the panel does not rescale the tolerances.
  DocSearch().FftResolution = 250.0f;
  StructMonitorFileFormat stFlat = Spectrum(T0, F100, F100 + 500000, 2000, -90.0f);
  ShowLive({stFlat}, 2000, 500000);
  // The panel shows while the search mode is on.
  m_pDoc->Slot_Search_Start();
  ASSERT_TRUE(D().bSearchActive);
  ASSERT_NO_FATAL_FAILURE(ShowPanel());
  // The lambdas look at the document's line at the moment of each call, so they follow every
  // rebuild and merge below.
  const auto fnUpper = [&](int iBin)
  { return LevelAt(DocSearch().afUpperLevel, DocSearch().asUpperBin, DocSearch().usUpperCount, iBin); };
  const auto fnLower = [&](int iBin)
  { return LevelAt(DocSearch().afLowerLevel, DocSearch().asLowerBin, DocSearch().usLowerCount, iBin); };
  // Show (0x80): lines made for the shown job.
  EXPECT_EQ(DocSearch().ulLineJobNr, AssignNr);
  // The lines lie 3 dB on either side of the flat -90 dB spectrum: -87 above and -93 below.
  EXPECT_EQ(fnUpper(1000), -87.0f);
  EXPECT_EQ(fnLower(1000), -93.0f);

  // A raised spectrum: a check box (flags 0) leaves both lines; the upper
  // dB box rebuilds only the upper line, the lower one only the lower.
  StructMonitorFileFormat stRaised = stFlat;
  // From here on the spectrum lies at -80 dB, so a line still at -87 or -93 was not rebuilt.
  SetLevels(stRaised, 0, 2000, -80.0f);
  ShowLive({stRaised}, 2000, 500000);
  // Off and on again: two changes, and the criteria end as they began, while the lines must not
  // move in either step.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(false);
  Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(true);
  EXPECT_EQ(fnUpper(1000), -87.0f);
  EXPECT_EQ(fnLower(1000), -93.0f);
  // The upper line moves to -80 + 4 = -76 dB. The lower one still stems from the old spectrum and
  // stays at -93 until its own field changes it to -80 - 4 = -84 dB.
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperLevel)->setValue(4.0);
  EXPECT_EQ(fnUpper(1000), -76.0f);
  EXPECT_EQ(fnLower(1000), -93.0f);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_LowerLevel)->setValue(4.0);
  EXPECT_EQ(fnLower(1000), -84.0f);

  // Update menus: Create new, then the merges against a bump.
  ShowLive({stFlat}, 2000, 500000);
  auto *pclUpperMenu = Item<QPushButton>(QWidgetSearch::SearchSlot_UpperUpdate)->menu();
  ASSERT_NE(pclUpperMenu, nullptr);
  ASSERT_EQ(pclUpperMenu->actions().size(), 3);
  EXPECT_EQ(pclUpperMenu->parent(), m_pclPanel->Widget(QWidgetSearch::SearchSlot_UpperUpdate));
  // Makes the upper line from the flat spectrum again: -90 + 4 = -86 dB.
  pclUpperMenu->actions().at(0)->trigger();
  EXPECT_EQ(fnUpper(1000), -86.0f);
  EXPECT_EQ(fnLower(1000), -84.0f); // not the lower line
  StructMonitorFileFormat stBump = stFlat;
  // Raises bins around 1000 and leaves bin 200 at -90 dB, so a merge can be checked both inside
  // and outside the bump.
  SetLevels(stBump, 900, 1100, -70.0f);
  ShowLive({stBump}, 2000, 500000);
  // The new line would be -70 + 4 = -66 dB at bin 1000. The lower of -86 and -66 is -86, so
  // nothing changes. This runs before Maximize, which would lift the line first.
  pclUpperMenu->actions().at(2)->trigger(); // Minimize: the lower of both
  EXPECT_EQ(fnUpper(1000), -86.0f);
  pclUpperMenu->actions().at(1)->trigger(); // Maximize: the higher
  EXPECT_EQ(fnUpper(1000), -66.0f);
  // Outside the bump both lines are at -86 dB, so Maximize leaves this bin alone.
  EXPECT_EQ(fnUpper(200), -86.0f);
  auto *pclLowerMenu = Item<QPushButton>(QWidgetSearch::SearchSlot_LowerUpdate)->menu();
  ASSERT_NE(pclLowerMenu, nullptr);
  // For the lower line the candidate is -70 - 4 = -74 dB, which is higher than the present -84.
  pclLowerMenu->actions().at(1)->trigger(); // Maximize the lower line
  EXPECT_EQ(fnLower(1000), -74.0f);
  EXPECT_EQ(fnUpper(1000), -66.0f);

  // A rebuild (orientation) frees the old menus with their buttons.
  QPointer<QMenu> pclOldMenu = pclUpperMenu;
  // The menus belong to the update buttons, so replacing the buttons deletes them. pclUpperMenu is
  // dangling from here on, which is why the check goes through the QPointer.
  m_pclPanel->Slot_Set_Orientation(Qt::Vertical);
  EXPECT_TRUE(pclOldMenu.isNull());
}

// In a panel narrower than one line the groups continue on further lines;
// each tolerance field stays on the line of the check boxes that name its
// rows (upper, lower), at every width from the narrowest to one line, in
// both languages.
TEST_F(WidgetSearchTest, ToleranceFieldsStayBesideTheRowsTheyBelongTo)
{
  for (const bool bGerman : {false, true})
  {
    SCOPED_TRACE(bGerman ? "German" : "English");
    QTranslator clGerman;
    // A default-constructed QLocale takes the current default, so this records it before the
    // German case changes it.
    const QLocale clBefore;
    if (bGerman)
    {
      ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
      // Installed before the panel is made, so its labels have their German lengths when the
      // widths are worked out. The translator covers texts; number formats come from the default
      // locale set below.
      QCoreApplication::installTranslator(&clGerman);
      QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    auto *pclLine = m_pclPanel->findChild<CWrapLineLayout *>(QStringLiteral("Search_Line"));
    ASSERT_NE(pclLine, nullptr);
    const int iNarrowest = pclLine->minimumSize().width();
    // The layout arranges groups, not single fields, so the question goes to the parent widget of
    // the field.
    const auto fnLine = [&](int iSlot) { return pclLine->LineOf(qobject_cast<QWidget *>(m_pclPanel->Widget(iSlot))->parentWidget()); };
    int iWrapped = 0;
    // From the narrowest width up to the first that holds one line.
    for (int iWidth = iNarrowest, iLines = 2; iLines > 1 && iWidth < 8000; iWidth += 5)
    {
      // The layout is given its rectangle directly, so each width is tested without resizing the
      // window. The loop begins with an assumed two lines in order to run at all, and the limit of
      // 8000 ends it if one line is never reached.
      pclLine->setGeometry(QRect(0, 0, iWidth, pclLine->heightForWidth(iWidth)));
      iLines = pclLine->LineCount();
      iWrapped += iLines > 1;
      const int iRows = fnLine(QWidgetSearch::SearchSlot_UpperCheck);
      // The group must be known to the layout; otherwise the fields could agree with the check
      // boxes on an invalid line number.
      ASSERT_GE(iRows, 0);
      for (const int iSlot : {QWidgetSearch::SearchSlot_UpperUpdate, QWidgetSearch::SearchSlot_UpperLevel,
                              QWidgetSearch::SearchSlot_UpperFreq, QWidgetSearch::SearchSlot_UpperMisalign})
        EXPECT_EQ(fnLine(iSlot), iRows) << "width " << iWidth << ", field " << iSlot;
    }
    // Guards against a loop that met one line at its first width and so tested no wrapping.
    EXPECT_GT(iWrapped, 0) << "the narrow widths continue on further lines";
    // The panel goes before the translator and the locale are put back, so the next language
    // starts with a new one.
    delete m_pclPanel;
    m_pBar.reset();
    if (bGerman)
    {
      QCoreApplication::removeTranslator(&clGerman);
      QLocale::setDefault(clBefore);
    }
  }
}

// Horizontal and vertical hold the same fields and read the same criteria.
TEST_F(WidgetSearchTest, VerticalArrangementHoldsTheSameFields)
{
  ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
  ASSERT_NO_FATAL_FAILURE(ShowPanel());
  ASSERT_NE(m_pclPanel->findChild<QLayout *>(QStringLiteral("Search_Line")), nullptr);
  Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(true);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_LowerFreq)->setValue(1500.0);
  ASSERT_TRUE(m_pclPanel->ReadSettingsFromWidgets());
  // A copy, since the panel's own record is read anew after the rebuild and could not serve as the
  // reference.
  const StructSearchEventData stHorizontal = m_pclPanel->Data().stRecord;
  // Turns the bar and not the panel, so the signal connected in ShowPanel has to carry the change.
  m_pBar->setOrientation(Qt::Vertical);
  EXPECT_EQ(m_pclPanel->Orientation(), Qt::Vertical);
  EXPECT_EQ(m_pclPanel->findChild<QLayout *>(QStringLiteral("Search_Line")), nullptr);
  for (int iSlot = 0; iSlot < QWidgetSearch::SearchSlot_Count; ++iSlot)
  {
    // Apart from these three, each slot must hold a widget in the vertical arrangement too.
    const bool bExpected = iSlot != 6 && iSlot != QWidgetSearch::SearchSlot_Separator &&
                           iSlot != QWidgetSearch::SearchSlot_Label;
    EXPECT_EQ(m_pclPanel->Widget(iSlot) != nullptr, bExpected) << iSlot;
  }
  // Starts as true so that the false below must have been written by the read.
  bool bChanged = true;
  ASSERT_TRUE(m_pclPanel->ReadSettingsFromWidgets(&bChanged));
  EXPECT_FALSE(bChanged);
  EXPECT_TRUE(m_pclPanel->Data().stRecord.IsEqual(stHorizontal));
  EXPECT_EQ(Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_LowerFreq)->value(), 1500.0);
}

// Numbers typed into the fields read in the language the program shows, or
// with a point; the fields show them the same way, without digit grouping. A
// panel made before a switch to German follows the switch.
TEST_F(WidgetSearchTest, TypedNumbersReadInTheShownLanguage)
{
  const QLocale clOld;
  const struct
  {
    const char *pszName;
    QLocale::Language eLanguage;
    bool bSwitchAfterShow;
    int iSlot;
    const char *pszTyped;
    double dExpected;
  } astCases[] = {
      {"German tolerance with a comma", QLocale::German, false, QWidgetSearch::SearchSlot_UpperLevel, "1,5", 1.5},
      {"German tolerance below one", QLocale::German, false, QWidgetSearch::SearchSlot_UpperLevel, "0,7", 0.7},
      {"German tolerance with a point", QLocale::German, false, QWidgetSearch::SearchSlot_LowerLevel, "2.5", 2.5},
      {"German after a switch", QLocale::German, true, QWidgetSearch::SearchSlot_UpperLevel, "12,3", 12.3},
      {"German frequency tolerance", QLocale::German, true, QWidgetSearch::SearchSlot_UpperFreq, "1500,25",
       1500.25},
      {"English tolerance", QLocale::English, false, QWidgetSearch::SearchSlot_UpperLevel, "1.5", 1.5},
      {"English frequency tolerance", QLocale::English, false, QWidgetSearch::SearchSlot_LowerFreq, "38153.38",
       38153.38},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    delete m_pclPanel;
    // For the switch cases the panel is built in English first; the others are built in the
    // language they are tested in.
    QLocale::setDefault(stCase.bSwitchAfterShow ? QLocale(QLocale::English) : QLocale(stCase.eLanguage));
    ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    if (stCase.bSwitchAfterShow)
    {
      // As View > Language does: the default locale, then the change event.
      QLocale::setDefault(QLocale(stCase.eLanguage));
      // A widget passes a language change on to its children, so sending it to the bar reaches the
      // panel and its fields.
      QEvent clChange(QEvent::LanguageChange);
      QCoreApplication::sendEvent(m_pBar.get(), &clChange);
    }
    // Both lines are switched on because the case may type into a field of either, and a disabled
    // field takes no keys.
    Item<QCheckBox>(QWidgetSearch::SearchSlot_UpperCheck)->setChecked(true);
    Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(true);
    auto *pclBox = Item<QDoubleSpinBox>(stCase.iSlot);
    ASSERT_NE(pclBox, nullptr);
    ASSERT_TRUE(pclBox->isEnabled());
    auto *pclEdit = pclBox->findChild<QLineEdit *>();
    ASSERT_NE(pclEdit, nullptr);
    pclBox->setFocus();
    // With the old text selected the first key replaces it instead of adding to it.
    pclEdit->selectAll();
    QTest::keyClicks(pclBox, QString::fromLatin1(stCase.pszTyped));
    // Return commits the typed text as the value of the box.
    QTest::keyClick(pclBox, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(pclBox->value(), stCase.dExpected);
    ASSERT_TRUE(m_pclPanel->ReadSettingsFromWidgets());
    const StructSearchSettingsData &st = m_pclPanel->Data().stRecord.stSettings;
    const float fRead = stCase.iSlot == QWidgetSearch::SearchSlot_UpperLevel   ? st.UpperLine_ToleranceY
                        : stCase.iSlot == QWidgetSearch::SearchSlot_LowerLevel ? st.LowerLine_ToleranceY
                        : stCase.iSlot == QWidgetSearch::SearchSlot_UpperFreq  ? st.UpperLine_ToleranceX
                                                                               : st.LowerLine_ToleranceX;
    // The record stores float while the box works with double, so the comparison is made in float.
    EXPECT_FLOAT_EQ(fRead, float(stCase.dExpected));
    // Shown as typed in that language, no digit grouping.
    const QString clstrShown = pclEdit->text();
    QLocale clShown(stCase.eLanguage);
    // Without this option English would write 38,153.38 where the field shows 38153.38.
    clShown.setNumberOptions(QLocale::OmitGroupSeparator);
    // Compares the beginning only, so a unit after the number does not matter.
    EXPECT_TRUE(clstrShown.startsWith(clShown.toString(stCase.dExpected, 'f', pclBox->decimals())))
        << qPrintable(clstrShown);
    // The separator of the other language must be absent. "2.5" typed in German has to be shown as
    // "2,5", and a grouping mark in either language would fail here as well.
    const QChar cOther = stCase.eLanguage == QLocale::German ? QLatin1Char('.') : QLatin1Char(',');
    EXPECT_FALSE(clstrShown.contains(cOther)) << qPrintable(clstrShown);
  }
  QLocale::setDefault(clOld);
}

// Exit saves the criteria only after a search with changed criteria.
TEST_F(WidgetSearchTest, ExitSavesTheCriteriaOnlyAfterASearch)
{
  const QString clstrKey = QStringLiteral("Search/UpperLine_ToleranceY");
  for (const bool bSearch : {false, true})
  {
    SCOPED_TRACE(bSearch ? "after a search" : "no search");
    DocTest::ClearOwnSettings();
    delete m_pclPanel;
    // Back to the default criteria, so that 6.5 is a change in both rounds.
    m_pDoc->Settings().stSearch = StructSearchEventData();
    // Cleared so that a search bit found later comes from this exit.
    m_pDoc->Data()->ulPendingSaveMask = 0;
    ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    QSignalSpy clEnd(m_pclPanel.data(), &QWidgetSearch::Signal_Search_End);
    // The criteria are changed in both rounds; the search is the single difference between them.
    Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperLevel)->setValue(6.5);
    if (bSearch)
      m_pclPanel->Slot_Raw_Button_SearchForward();
    m_pclPanel->Slot_Raw_Button_Cancel();
    ASSERT_EQ(clEnd.count(), 1);
    EXPECT_FALSE(clEnd.at(0).at(0).toBool());
    EXPECT_FALSE(D().bSearchActive);
    EXPECT_EQ((D().ulPendingSaveMask & SettingsGroup_Search) != 0, bSearch);
    m_pDoc->Slot_Save_Settings();
    QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
    // Without a search the cleared mask bit above is the evidence, so the stored value is read
    // after a search only.
    if (bSearch)
    {
      EXPECT_EQ(clStore.value(clstrKey).toFloat(), 6.5f);
    }
  }
}

// Saving or deleting an event where the document refuses (a database view)
// shows its text in a plain warning; a cancelled dialog changes nothing.
TEST_F(WidgetSearchTest, RefusedEventStoreShowsTheDocumentsText)
{
  ShowLive({Spectrum(T0, F100, F100 + 500000, 2000, -90.0f)}, 2000, 500000);
  ASSERT_NO_FATAL_FAILURE(ShowPanel());
  // View 0 is the database view. The switch comes after the panel was shown over the live view.
  D().lActiveView = 0;
  QStringList clMessages;
  int iExec = 0;
  bool bAccept = false;
  CDialogSeam::StructHandlers stHandlers;
  // Records the message instead of opening a box that would block the test. Icon, title and text
  // are joined so one comparison covers them.
  stHandlers.fnMessage = [&](QWidget *, QMessageBox::Icon eIcon, const QString &clstrTitle, const QString &clstrText,
                             QMessageBox::StandardButtons)
  {
    clMessages.append(QStringLiteral("%1|%2|%3").arg(int(eIcon)).arg(clstrTitle, clstrText));
    return QMessageBox::Ok;
  };
  // Takes the place of the modal loop. It cancels while bAccept is false, and otherwise fills in
  // the name and presses Save, so the result is the one the dialog itself has set.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    ++iExec;
    auto *pclDialog = qobject_cast<QDlgSaveEvent *>(&clDialog);
    if (!pclDialog || !bAccept)
      return int(QDialog::Rejected);
    pclDialog->show();
    SetDialogName(*pclDialog, QStringLiteral("b"));
    pclDialog->Raw_Button_Save();
    return pclDialog->result();
  };
  CDialogSeam::Set_Handlers(stHandlers);
  m_pclPanel->Slot_Raw_Button_Event_Save();
  // The dialog did run, so the empty lists below come from the cancel and not from a button that
  // did nothing.
  EXPECT_EQ(iExec, 1);
  EXPECT_TRUE(clMessages.isEmpty());
  EXPECT_TRUE(m_pclPanel->Data().clEvents.isEmpty());
  bAccept = true;
  m_pclPanel->Slot_Raw_Button_Event_Save();
  ASSERT_EQ(clMessages.size(), 1);
  EXPECT_EQ(clMessages.first(), QStringLiteral("%1|Error|Can not add event:\nCan not add events to SQL database...")
                                    .arg(int(QMessageBox::Warning)));
  // After a refused save the list stays as the dialog left it.
  ASSERT_EQ(m_pclPanel->Data().clEvents.size(), 1);
  EXPECT_STREQ(m_pclPanel->Data().clEvents.first().stEventCfg.szName, "b");
  EXPECT_EQ(m_pclPanel->Data().clEvents.first().stEventCfg.EventCfgType, EventCfgType_SpectrumTolerance);
  EXPECT_EQ(Item<QComboBox>(QWidgetSearch::SearchSlot_Event)->currentText(), QStringLiteral("b"));
}

// A search through a database filled by the real import: ">" finds the one
// planted violation (its node selected in the tree, the hit in the status
// bar), "<" comes back to it; while the thread runs the panel offers only
// "Stop searching".
TEST(WidgetSearchDatabase, SearchFindsThePlantedViolationAndLocksThePanelWhileRunning)
{
  using namespace SqlStoreTest;
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  DocTest::ClearOwnSettings();
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  ASSERT_TRUE(pDoc->Raw_Sql_IsOpen());
  pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
  constexpr quint32 ulLocation = 7;
  constexpr quint32 ulJob = 12;
  constexpr quint32 ulBins = 64;
  const qint64 tStart = QDateTime(QDate(2024, 6, 20), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
  // The planted time is 11:00:05, in the second file, so a forward search from the first
  // measurement has to cross from one file's data into the other's.
  const qint64 tPlanted = tStart + 3600000 + 5000;
  QStringList clFiles;
  QList<qint64> clAll;
  for (int iHour = 0; iHour < 2; ++iHour)
  {
    const qint64 tHour = tStart + iHour * 3600000;
    // The order matters: the loop below reads the assignment at index 3, and the writer takes the
    // header from the front.
    File clFile = {Header(0xA1 + iHour, ulLocation, tHour, "Roof"), RecordCfg(5), SdrInfo(0x77),
                   AssignRecord(ulJob, ulLocation, 5, 0x77)};
    for (int i = 0; i < 10; ++i)
    {
      Record pRecord = Measurement(tHour + i * 1000, ulJob);
      // Receiver and stream are copied from the assignment so that the measurement belongs to it.
      pRecord->stMeasurement.ucSdrReceiver = clFile[3]->stAssignRecord.SdrReceiver;
      pRecord->stMeasurement.ucSdrStream = clFile[3]->stAssignRecord.SdrStream;
      StructMeasurementSpectrum &st = pRecord->stMeasurement.stSpectrum;
      st.ulValueCount = ulBins;
      // A small ripple between -95 and -94 dB that repeats every five bins, the same in each
      // measurement. The planted one has bins 30 to 33 at -40 dB, more than 50 dB above it.
      for (quint32 b = 0; b < ulBins; ++b)
        st.afValues[b] = -95.0f + float(b % 5) * 0.25f;
      if (tHour + i * 1000 == tPlanted)
        for (quint32 b = 30; b < 34; ++b)
          st.afValues[b] = -40.0f;
      clAll.append(tHour + i * 1000);
      clFile.push_back(pRecord);
    }
    const QString clstrPath =
        clDir.filePath(QStringLiteral("2024-06-20_%1.00_Roof.mf").arg(10 + iHour, 2, 10, QLatin1Char('0')));
    CCardevoFileFormat clWriter;
    ASSERT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS), QString());
    // Starts at 1 because Open_Write has already been given the header.
    for (size_t i = 1; i < clFile.size(); ++i)
      ASSERT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    clFiles.append(clstrPath);
  }
  // The tree is open before the import, so it has to follow the new data while it is visible.
  CWidgetLocationTime clTreePanel(nullptr, Qt::WindowFlags(), pDoc.get());
  clTreePanel.resize(400, 700);
  clTreePanel.show();
  SqlViewTest::ImportFiles(*pDoc, clFiles);
  pDoc->Slot_ToolBox_Changed(1);
  ASSERT_EQ(pDoc->m_ulSelectedSqlLocation, ulLocation);
  ASSERT_EQ(pDoc->m_ulSelectedSqlRecord, ulJob);
  ASSERT_EQ(pDoc->Raw_Show_SqlMeasurement(ulLocation, ulJob, clAll.first(), true), QString());
  pDoc->Slot_Search_Start();
  ASSERT_TRUE(pDoc->Data()->bSearchActive);

  QToolBar clBar;
  // The bar owns the panel from addWidget on. It is declared after the document and so is
  // destroyed before it.
  auto *pclPanel = new QWidgetSearch(pDoc.get());
  clBar.addWidget(pclPanel);
  clBar.show();
  const auto fnWidget = [&](int iSlot) { return qobject_cast<QWidget *>(pclPanel->Widget(iSlot)); };
  // A selection of the editing controls, which must be locked while a search runs.
  const QList<int> clEditing = {QWidgetSearch::SearchSlot_Event,      QWidgetSearch::SearchSlot_EventSave,
                                QWidgetSearch::SearchSlot_UpperCheck, QWidgetSearch::SearchSlot_UpperLevel,
                                QWidgetSearch::SearchSlot_UpperFreq,  QWidgetSearch::SearchSlot_LowerCheck};
  const auto fnExpectSearching = [&](bool bSearching)
  {
    EXPECT_EQ(fnWidget(QWidgetSearch::SearchSlot_Forward)->isVisible(), !bSearching);
    EXPECT_EQ(fnWidget(QWidgetSearch::SearchSlot_Backward)->isVisible(), !bSearching);
    EXPECT_EQ(fnWidget(QWidgetSearch::SearchSlot_Stop)->isVisible(), bSearching);
    for (const int iSlot : clEditing)
      EXPECT_EQ(fnWidget(iSlot)->isEnabled(), !bSearching) << iSlot;
  };
  fnExpectSearching(false);
  QSignalSpy clStatus(pDoc.get(), StatusMessage);
  QSignalSpy clSearching(pDoc.get(), &COndavisDoc::Signal_SearchThread_Status);
  CTreeViewLocationTime *pclTree = clTreePanel.TreeView();
  // The current index may lie in the Info column, so column 0 of its row is read. The measurements
  // fall on whole seconds, one in each, so the time of a second node equals the measurement's
  // time. -1 means that no node with a time is selected.
  const auto fnTreeTime = [&]()
  {
    const QDateTime clTime = pclTree->currentIndex().siblingAtColumn(0).data(SqlRole_Time).toDateTime();
    return clTime.isValid() ? clTime.toMSecsSinceEpoch() : -1;
  };
  const QString clstrFound = QStringLiteral("Found measurement at %1")
                                 .arg(QDateTime::fromMSecsSinceEpoch(tPlanted, Qt::UTC)
                                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));

  // ">" starts at the first measurement, 10:00:00, and "<" at the last, 11:00:09, so the planted
  // one at 11:00:05 lies ahead in both directions.
  const struct
  {
    const char *pszName;
    qint64 tFrom;
    bool bForward;
  } astSteps[] = {{">", clAll.first(), true}, {"<", clAll.last(), false}};
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.pszName);
    pDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(pDoc->Raw_Show_SqlMeasurement(ulLocation, ulJob, stStep.tFrom, true), QString());
    ASSERT_EQ(fnTreeTime(), stStep.tFrom);
    // Cleared after the start position is shown, so that entry 0 of the search spy is the start of
    // this search.
    clStatus.clear();
    clSearching.clear();
    qobject_cast<QPushButton *>(fnWidget(stStep.bForward ? QWidgetSearch::SearchSlot_Forward
                                                         : QWidgetSearch::SearchSlot_Backward))
        ->click();
    // No events are processed between the click and this check, so the start must be reported
    // within the click itself.
    ASSERT_GE(clSearching.count(), 1);
    ASSERT_TRUE(clSearching.at(0).at(0).toBool()) << qPrintable(pDoc->Data()->clSearchThread.MessageText());
    // Checked before the wait, while the end of the thread has not yet been handled.
    fnExpectSearching(true);
    // The second status is the end of the search. The wait gives up after 120 seconds.
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clSearching.count() >= 2; }, 120000));
    fnExpectSearching(false);
    EXPECT_EQ(pDoc->Data()->astView[0].stItem.MeasureTime, tPlanted);
    EXPECT_EQ(fnTreeTime(), tPlanted);
    ASSERT_FALSE(clStatus.isEmpty());
    // Compares the beginning, so further text after the time is allowed.
    EXPECT_TRUE(clStatus.last().at(0).toString().startsWith(clstrFound)) << qPrintable(clStatus.last().at(0).toString());
  }

  // Stopped at once: the panel comes back when the thread reports its end.
  pDoc->m_tSelectedSqlTime = -1;
  ASSERT_EQ(pDoc->Raw_Show_SqlMeasurement(ulLocation, ulJob, clAll.first(), true), QString());
  clSearching.clear();
  qobject_cast<QPushButton *>(fnWidget(QWidgetSearch::SearchSlot_Forward))->click();
  ASSERT_GE(clSearching.count(), 1);
  // The stop is tried only if the search reported a start; the check that the panel is unlocked
  // follows in both cases.
  if (clSearching.at(0).at(0).toBool())
  {
    fnExpectSearching(true);
    qobject_cast<QPushButton *>(fnWidget(QWidgetSearch::SearchSlot_Stop))->click();
    // Waits on the latest status instead of a count, so it does not matter how many reports come
    // before the end.
    ASSERT_TRUE(DocTest::WaitFor([&]() { return !clSearching.last().at(0).toBool(); }, 120000));
  }
  fnExpectSearching(false);
  pDoc->Raw_Stop_Replay();
}
} // namespace
} // namespace widget_search_cpp
