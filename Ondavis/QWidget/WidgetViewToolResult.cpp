/*
 * Copies the document's current tool result into m_pstResult and shows it in the child view that
 * suits its kind. Slot_SetType picks database or live mode and rebuilds the toolbar;
 * UpdateMeasurement then sends the result down the path of that mode. For a result that is
 * present, both paths compare it with the held copy, overwrite the copy, hand it to a child and
 * finish in Raw_Visibility_Pass, which settles what is visible. The comparison must come before
 * the copy, and the copy before the waterfall's controls are synchronised, because the toolbar
 * slots act on the kind held in m_pstResult.
 */
#include "WidgetViewToolResult.h"

#include "OndavisDocData.h"
#include "QWidget/WidgetDensityXy.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetWaterFall.h"
#include "QWidget/WidgetXy.h"
#include "WidgetSplitterMeasure.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
constexpr quint8 RESULT_FLAG_DBM = 0x02; // payload flag: levels in dBm

// Sets one bit per item number, so that several toolbar items travel in one argument to
// Raw_Visibility_Pass. The numbers 7, 8, 9 and 10 give 0x780, and 8 and 10 give 0x500. Numbers
// must stay below 32, the width of the mask.
constexpr quint32 Items(std::initializer_list<int> clItems)
{
  quint32 ulMask = 0;
  for (int i : clItems)
    ulMask |= 1u << i;
  return ulMask;
}
} // namespace

CWidgetViewToolResult::CWidgetViewToolResult(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(nullptr, eFlags), m_pclDoc(pclDoc), m_pstResult(std::make_unique<StructMeasResult>()),
      m_pstRequest(std::make_unique<StructToolRangeRequest>())
{
  // The main window places the view itself.
  Q_UNUSED(pclParent);
  m_pclLayout = new QVBoxLayout();
  for (int i = 0; i < ToolResultChild_Count; ++i)
    m_clWidgets.append(nullptr);

  auto *pclRow = new QHBoxLayout();
  m_clRows.append(pclRow);
  m_pclLayout->addLayout(pclRow, 0);
  pclRow->addStretch(1);
  auto *pclStatus = new QLabel(QString(), this);
  m_clWidgets[ToolResultChild_Status] = pclStatus;
  pclRow->addWidget(pclStatus);
  pclRow->addStretch(1);

  pclRow = new QHBoxLayout();
  m_clRows.append(pclRow);
  m_pclLayout->addLayout(pclRow);
  auto *pclSpectrum = new CWidgetSpectrum(Qt::WindowFlags(), m_pclDoc);
  auto *pclXy = new CWidgetXy(nullptr, Qt::WindowFlags(), m_pclDoc);
  auto *pclWaterFall = new CWidgetWaterFall(nullptr, m_pclDoc);
  auto *pclDensity = new CWidgetDensityXy(nullptr, m_pclDoc);
  m_clWidgets[ToolResultChild_Spectrum] = pclSpectrum;
  m_clWidgets[ToolResultChild_Xy] = pclXy;
  m_clWidgets[ToolResultChild_WaterFall] = pclWaterFall;
  m_clWidgets[ToolResultChild_Density] = pclDensity;
  for (int i = ToolResultChild_Spectrum; i <= ToolResultChild_Density; ++i)
    pclRow->addWidget(m_clWidgets[i], 0);

  pclRow = new QHBoxLayout();
  m_clRows.append(pclRow);
  m_pclLayout->addLayout(pclRow);
  auto *pclText = new QLabel(QString(), this);
  // A summary's description is longer than a narrow view is wide: it wraps
  // rather than widening the view and squeezing the docks beside it.
  pclText->setWordWrap(true);
  pclText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_clWidgets[ToolResultChild_Text] = pclText;
  pclRow->addWidget(pclText);

  if (m_pclDoc)
  {
    connect(m_pclDoc, &COndavisDoc::Signal_ViewTool_Xy_ShowMarker, pclXy, &CWidgetXy::ShowMarker);
    connect(m_pclDoc, &COndavisDoc::Signal_ViewTool_Xy_ShowMarker, pclWaterFall, &CWidgetWaterFall::ShowMarker);
    connect(m_pclDoc, &COndavisDoc::Signal_ViewTool_Xy_ShowMarker, pclDensity, &CWidgetDensityXy::ShowMarker);
  }
  for (QWidget *pclChild : std::as_const(m_clWidgets))
    pclChild->hide();
  m_pclLayout->setSizeConstraint(QLayout::SetMaximumSize);
  setLayout(m_pclLayout);

  if (!m_pclDoc || !m_pclDoc->Data())
    return;
  // Queued, so the update runs later from this widget's event loop and not inside the emitting
  // call.
  connect(m_pclDoc, &COndavisDoc::Signal_ViewMeasurementResult_Update, this, &CWidgetViewToolResult::UpdateMeasurement,
          Qt::QueuedConnection);
  connect(m_pclDoc, &COndavisDoc::Signal_ViewMeasurement_SetTyp, this, &CWidgetViewToolResult::Slot_SetType);
  connect(m_pclDoc, &COndavisDoc::Signal_Spectrum_Action, this, &CWidgetViewToolResult::Slot_Spectrum_Action);
  connect(m_pclDoc, &COndavisDoc::Signal_Summary_Progress, this, &CWidgetViewToolResult::Raw_Summary_Progress);
  connect(m_pclDoc, &COndavisDoc::Signal_Summary_Ended, this, &CWidgetViewToolResult::Raw_Summary_Ended);
  const StructSettingsData &stSettings = m_pclDoc->Settings();
  const StructWaterFallJobCfg &stFront = stSettings.stWaterFallJob[0];
  // Entry 0 only supplies starting values; Raw_Sync_WaterFall replaces them with the entry of the
  // shown record once a waterfall arrives.
  pclWaterFall->lTimeRange = 0;
  pclWaterFall->bFollow = stFront.bFollow != 0;
  pclWaterFall->lContrast = stFront.lContrast;
  pclWaterFall->lDynamic = stFront.lDynamic;
  Raw_Take_Density();
}

// Copies the stored density options into the child, the reverse of Raw_Store_Density. It runs
// again for every density result, so a value changed only in the child is lost unless it was
// stored before.
void CWidgetViewToolResult::Raw_Take_Density()
{
  CWidgetDensityXy *pclDensity = Density();
  if (!pclDensity || !m_pclDoc || !m_pclDoc->Data())
    return;
  const StructDensityOptions &stDensity = m_pclDoc->Settings().stDensity;
  pclDensity->lTimeRange = stDensity.iTimeRange;
  pclDensity->bFollow = stDensity.bFollow != 0;
  pclDensity->ucSize = stDensity.ucPenSize;
  pclDensity->cDynamicLow = stDensity.cLevelFrom;
  pclDensity->cDynamicHigh = stDensity.cLevelTo;
}

// The children and the menu go with the widget, the layout with setLayout.
CWidgetViewToolResult::~CWidgetViewToolResult() = default;

// This getter and the three below give null when the slot is empty or holds another class, so
// callers test the pointer before using it.
CWidgetSpectrum *CWidgetViewToolResult::Spectrum() const
{
  return qobject_cast<CWidgetSpectrum *>(m_clWidgets.value(ToolResultChild_Spectrum));
}

CWidgetXy *CWidgetViewToolResult::Xy() const
{
  return qobject_cast<CWidgetXy *>(m_clWidgets.value(ToolResultChild_Xy));
}

CWidgetWaterFall *CWidgetViewToolResult::WaterFall() const
{
  return qobject_cast<CWidgetWaterFall *>(m_clWidgets.value(ToolResultChild_WaterFall));
}

CWidgetDensityXy *CWidgetViewToolResult::Density() const
{
  return qobject_cast<CWidgetDensityXy *>(m_clWidgets.value(ToolResultChild_Density));
}

bool CWidgetViewToolResult::Raw_Is_Dbm() const
{
  return (m_pstResult->uPayload.stHead.ucFlags & RESULT_FLAG_DBM) != 0;
}

// ---- mode and updates ---------------------------------------------------------------

void CWidgetViewToolResult::Slot_SetType(int lType)
{
  // m_lMode starts at -1, so the first call with 0 or 1 gets through and builds the toolbar. It is
  // set before UpdateMeasurement, which chooses its path by it.
  if (lType == m_lMode)
    return;
  m_lMode = lType;
  Raw_Build_ToolBar(m_lMode);
  UpdateMeasurement(false);
}

// A mode other than 0 or 1 leaves the view as it is. bClearOldSelection has an effect in the
// database view only.
void CWidgetViewToolResult::UpdateMeasurement(bool bClearOldSelection)
{
  if (!m_pclDoc || !m_pclDoc->Data())
    return;
  // Read without the document mutex: the view sets change on this thread only.
  const StructMeasResult &stSource = m_pclDoc->Data()->astView[m_pclDoc->ActiveView()].astResult[VIEW_DATA_TOOL];
  if (m_lMode == 0)
    Raw_Update_SqlData(stSource, bClearOldSelection);
  else if (m_lMode == 1)
    Raw_Update_RealTime(stSource);
}

// The exclusive or leaves the bits in which the two flag bytes differ, and the mask keeps the unit
// bit: a source of 0x03 against a held 0x01 leaves 0x02, a change to dBm. Call it before
// Raw_Take_Result; afterwards both sides are equal.
bool CWidgetViewToolResult::Raw_KindChanged(const StructMeasResult &stSource) const
{
  return stSource.lKind != m_pstResult->lKind ||
         ((stSource.uPayload.stHead.ucFlags ^ m_pstResult->uPayload.stHead.ucFlags) & RESULT_FLAG_DBM) != 0;
}

void CWidgetViewToolResult::Raw_Take_Result(const StructMeasResult &stSource)
{
  // The copy may be the document's own slot: a stale self-copy is harmless.
  if (&stSource != m_pstResult.get())
    *m_pstResult = stSource;
}

// Undoes what Raw_No_Result hid. Showing the widget may not be enough when the pane around it is
// closed, so the parents are searched upwards and the nearest QWidgetSplitterMeasure is told to
// open its lower pane.
void CWidgetViewToolResult::Raw_Show_ToolBarAndView()
{
  if (m_pclToolBar && m_pclToolBar->isHidden())
    m_pclToolBar->show();
  if (isHidden())
    show();
  for (QWidget *pclUp = parentWidget(); pclUp; pclUp = pclUp->parentWidget())
    if (auto *pclSplitter = qobject_cast<QWidgetSplitterMeasure *>(pclUp))
    {
      pclSplitter->Raw_OpenLowerPane();
      break;
    }
}

void CWidgetViewToolResult::Raw_Set_Status(const QString &clstrText)
{
  auto *pclStatus = qobject_cast<QLabel *>(m_clWidgets.value(ToolResultChild_Status));
  if (pclStatus && pclStatus->text() != clstrText)
    pclStatus->setText(clstrText);
}

void CWidgetViewToolResult::Raw_No_Result()
{
  Raw_Set_Status(tr("No data..."));
  if (m_pclToolBar && !m_pclToolBar->isHidden())
    m_pclToolBar->hide();
  if (!isHidden())
    hide();
  Raw_Visibility_Pass(ToolResultChild_Status, false, 0);
}

void CWidgetViewToolResult::Raw_Update_SqlData(const StructMeasResult &stSource, bool bClearOldSelection)
{
  if (stSource.lKind == MeasResult_None)
  {
    Raw_No_Result();
    return;
  }
  // The children are handed null before the held copy is overwritten; without the flag they go
  // straight from the old contents to the new.
  if (bClearOldSelection)
  {
    if (CWidgetSpectrum *pclSpectrum = Spectrum())
      pclSpectrum->SetData_Measurement(nullptr, nullptr);
    if (CWidgetXy *pclXy = Xy())
      pclXy->Raw_Set_Data(nullptr);
    if (CWidgetWaterFall *pclWaterFall = WaterFall())
      pclWaterFall->Raw_Set_Result(nullptr);
    if (CWidgetDensityXy *pclDensity = Density())
      pclDensity->Raw_Set_Result(nullptr);
  }
  Raw_Show_ToolBarAndView();
  const bool bChanged = Raw_KindChanged(stSource);
  Raw_Take_Result(stSource);

  // The status line is the fallback: a case replaces it only when its child exists, so an unknown
  // kind or an absent child ends at the message below.
  int iVisible = ToolResultChild_Status;
  quint32 ulItems = 0;
  switch (m_pstResult->lKind)
  {
  case MeasResult_Spectrum:
    if (CWidgetSpectrum *pclSpectrum = Spectrum())
    {
      const StructMeasResultSpectrum &stHold = m_pstResult->uPayload.stSpectrum;
      pclSpectrum->Slot_SetType(m_pclDoc->Settings().lSpectrumStyle);
      pclSpectrum->SetData_MinMaxHold(&stHold.stMinHold, &stHold.stMaxHold, &stHold.stShown, nullptr);
      iVisible = ToolResultChild_Spectrum;
    }
    break;
  case MeasResult_RssiTime:
    if (CWidgetXy *pclXy = Xy())
    {
      pclXy->Raw_Set_Data(m_pstResult.get());
      iVisible = ToolResultChild_Xy;
    }
    break;
  case MeasResult_WaterFall:
    if (CWidgetWaterFall *pclWaterFall = WaterFall())
    {
      Raw_Sync_WaterFall(bChanged);
      pclWaterFall->Raw_Set_Result(m_pstResult.get());
      iVisible = ToolResultChild_WaterFall;
      ulItems =
          Items({ToolResultItem_Separator, ToolResultItem_Start, ToolResultItem_Separator2, ToolResultItem_Range});
    }
    break;
  case MeasResult_Density:
    if (CWidgetDensityXy *pclDensity = Density())
    {
      pclDensity->Raw_Set_Result(m_pstResult.get(), m_pclDoc->SummaryLevels());
      // Order matters: the read-outs set in Raw_Sync_Density are taken from the child, so the
      // child must have its settings first.
      Raw_Take_Density();
      Raw_Sync_Density();
      iVisible = ToolResultChild_Density;
      // The start and range controls act as the density's size and dynamic range.
      ulItems =
          Items({ToolResultItem_Separator, ToolResultItem_Start, ToolResultItem_Separator2, ToolResultItem_Range});
    }
    break;
  default:
    break;
  }
  if (iVisible == ToolResultChild_Status)
    Raw_Set_Status(tr("No valid data present..."));

  bool bText = false;
  auto *pclText = qobject_cast<QLabel *>(m_clWidgets.value(ToolResultChild_Text));
  const QString clstrText = m_pstResult->clText.Text();
  if (pclText && !clstrText.isEmpty())
  {
    pclText->show();
    pclText->adjustSize();
    const int iLines = int(clstrText.count(QLatin1Char('\n'))) + 1;
    pclText->setMaximumHeight(iLines * QFontMetrics(pclText->font()).boundingRect(clstrText).height());
    pclText->setText(clstrText);
    // Measures the text the label holds, so it has to follow setText.
    Raw_Fit_Text();
    bText = true;
  }
  Raw_Visibility_Pass(iVisible, bText, ulItems);
  update();
}

// Takes the larger of two heights: text lines times the font's line height, and the height the
// label needs once wrapped at the available width. Two line breaks at 16 pixels a line give 48; if
// wrapping needs 80, the limit becomes 80. Without the second value the end of a long line would
// be cut off.
void CWidgetViewToolResult::Raw_Fit_Text()
{
  auto *pclText = qobject_cast<QLabel *>(m_clWidgets.value(ToolResultChild_Text));
  if (!pclText || pclText->text().isEmpty())
    return;
  const QString clstrText = pclText->text();
  const int iLines = int(clstrText.count(QLatin1Char('\n'))) + 1;
  int iHeight = iLines * QFontMetrics(pclText->font()).boundingRect(clstrText).height();
  // The line spans the view: its width is the view's, also before the
  // layout placed it.
  const QMargins clMargins = m_pclLayout ? m_pclLayout->contentsMargins() : QMargins();
  const int iWidth = width() - clMargins.left() - clMargins.right();
  if (iWidth > 0)
    iHeight = std::max(iHeight, pclText->heightForWidth(iWidth));
  pclText->setMaximumHeight(iHeight);
}

void CWidgetViewToolResult::resizeEvent(QResizeEvent *pclEvent)
{
  QWidget::resizeEvent(pclEvent);
  Raw_Fit_Text();
}

// The live path shows level over time or a waterfall and never the description line. The second
// separator is left out of its mask, so the two slider items stand without one.
void CWidgetViewToolResult::Raw_Update_RealTime(const StructMeasResult &stSource)
{
  if (stSource.lKind == MeasResult_None)
  {
    // Clearing the kind is enough: the toolbar slots and the context menu look at it and then do
    // nothing, though the old payload is still held.
    m_pstResult->lKind = MeasResult_None;
    Raw_No_Result();
    return;
  }
  const bool bChanged = Raw_KindChanged(stSource);
  Raw_Take_Result(stSource);
  Raw_Show_ToolBarAndView();

  int iVisible = ToolResultChild_Status;
  quint32 ulItems = 0;
  if (m_pstResult->lKind == MeasResult_RssiTime && Xy())
  {
    Xy()->Raw_Set_Data(m_pstResult.get());
    iVisible = ToolResultChild_Xy;
  }
  else if (m_pstResult->lKind == MeasResult_WaterFall && WaterFall())
  {
    Raw_Sync_WaterFall(bChanged);
    WaterFall()->Raw_Set_Result(m_pstResult.get());
    iVisible = ToolResultChild_WaterFall;
    ulItems = Items({ToolResultItem_Start, ToolResultItem_Range});
  }
  else
    Raw_Set_Status(tr("No valid data present..."));
  Raw_Visibility_Pass(iVisible, false, ulItems);
}

// Loads the record's stored colour range into the child and, only when something differs, brings
// the sliders, labels and document along. A changed unit counts too, since the start label names
// it. The early return keeps a stream of like results from refreshing all views each time.
void CWidgetViewToolResult::Raw_Sync_WaterFall(bool bChanged)
{
  CWidgetWaterFall *pclWaterFall = WaterFall();
  if (!pclWaterFall)
    return;
  const qint32 lOldTimeRange = pclWaterFall->lTimeRange;
  const bool bOldFollow = pclWaterFall->bFollow;
  const qint32 lOldContrast = pclWaterFall->lContrast;
  const qint32 lOldDynamic = pclWaterFall->lDynamic;
  const StructWaterFallJobCfg *pstEntry = m_pclDoc->Raw_Get_WaterFallJobCfg(m_pstResult->stItem.AssignRecordNr);
  pclWaterFall->lTimeRange = 0;
  pclWaterFall->bFollow = pstEntry->bFollow != 0;
  pclWaterFall->lContrast = pstEntry->lContrast;
  pclWaterFall->lDynamic = pstEntry->lDynamic;
  // Raw_Build_ToolBar clears m_bStartLabelDbm, so with dBm levels a rebuilt bar does not return
  // here and gets its label set anew.
  if (!bChanged && lOldTimeRange == 0 && bOldFollow == pclWaterFall->bFollow &&
      lOldContrast == pclWaterFall->lContrast && lOldDynamic == pclWaterFall->lDynamic &&
      m_bStartLabelDbm == Raw_Is_Dbm())
    return;
  m_bStartLabelDbm = Raw_Is_Dbm();
  // The values are stored already: the controls follow, nothing is written.
  WaterFall_FollowSelection(pclWaterFall->bFollow ? Qt::Checked : Qt::Unchecked);
  WaterFall_Contrast(pclWaterFall->lContrast);
  WaterFall_ViewRange(pclWaterFall->lDynamic);
  {
    // The document's mutex is held while the colour scale changes and released before the views
    // are refreshed. A start of -100 with a range of 60 spans -100 to -40.
    QMutexLocker clLock(&m_pclDoc->m_clMutex);
    m_pclDoc->Data()->stWaterFall.SetLevelRange(float(pclWaterFall->lContrast),
                                                float(pclWaterFall->lContrast) + float(pclWaterFall->lDynamic));
  }
  m_pclDoc->Raw_Update_Views(0, true, 0);
  update();
}

void CWidgetViewToolResult::Raw_Visibility_Pass(int iVisible, bool bText, quint32 ulItems)
{
  for (int i = 0; i < ToolResultChild_Count; ++i)
  {
    QWidget *pclChild = m_clWidgets.value(i);
    if (!pclChild)
      continue;
    const bool bShow = i == iVisible || (i == ToolResultChild_Text && bText);
    // isHidden tells the child's own state even while the view itself is hidden, when isVisible
    // would be false for every child.
    if (pclChild->isHidden() == bShow)
      pclChild->setVisible(bShow);
  }
  for (int i = 0; i < m_clActions.size(); ++i)
  {
    QAction *pclAction = m_clActions.at(i);
    if (!pclAction)
      continue;
    // Bit i belongs to item i: with 0x500, items 8 and 10 are on and 9 is off. Without a toolbar
    // the list is empty and the loop does not run.
    const bool bOn = (ulItems >> i) & 1u;
    if (pclAction->isEnabled() != bOn)
      pclAction->setEnabled(bOn);
    if (pclAction->isVisible() != bOn)
      pclAction->setVisible(bOn);
  }
}
