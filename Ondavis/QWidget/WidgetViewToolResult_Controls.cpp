// The result tool view's operator controls: the toolbar's waterfall colour
// range (or density size and dynamic range), its input dialogs, the context
// menu and the two range tools.
#include "CDialogSeam.h"
#include "OndavisDocData.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QDialog/DlgNumber.h"
#include "QWidget/ShownSpinBox.h"
#include "QWidget/WidgetDensityXy.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetViewToolResult.h"
#include "QWidget/WidgetWaterFall.h"
#include "QWidget/WidgetXy.h"
#include "SpectrumAction.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QSlider>
#include <QTimeZone>
#include <QToolBar>

namespace
{
constexpr int START_MIN = -167;
constexpr int START_MAX = 84;
constexpr int RANGE_MIN = 3;
constexpr int RANGE_MAX = 250;
constexpr int DENSITY_SIZE_MAX = 20;

// Pads to three characters, which helps the read-outs keep their width: 5 gets two leading spaces,
// -20 fits exactly, and -120 takes four characters since nothing is cut.
QString Raw_Number(int lValue)
{
  return QStringLiteral("%1").arg(lValue, 3, 10, QLatin1Char(' '));
}
} // namespace

// Finds the toolbar's children by object name, so the strings used here must match those given to
// AddSlider. A missing toolbar or name gives null, which the callers test. The template body lies
// in this source file, so it can be used from here only.
template <class T> T *CWidgetViewToolResult::Raw_Find(const char *pszName) const
{
  return m_pclToolBar ? m_pclToolBar->findChild<T *>(QLatin1String(pszName)) : nullptr;
}

// ---- toolbar -----------------------------------------------------------------------

void CWidgetViewToolResult::FillMainToolBar(QToolBar *pclToolBar)
{
  if (!pclToolBar)
    return;
  m_pclToolBar = pclToolBar;
  Slot_SetType(0);
  for (QAction *pclAction : std::as_const(m_clActions))
    if (pclAction)
      pclAction->setEnabled(false);
}

// Rebuilds the bar from scratch for the mode. The action list is refilled with a null for each
// item number before the early return, so it can be indexed even when no item is made. Slider
// positions come from the stored entry of the held result's record.
void CWidgetViewToolResult::Raw_Build_ToolBar(int lMode)
{
  if (!m_pclToolBar)
    return;
  m_pclToolBar->clear();
  m_clActions.clear();
  for (int i = 0; i < ToolResultItem_Count; ++i)
    m_clActions.append(nullptr);
  if ((lMode != 0 && lMode != 1) || !m_pclDoc || !m_pclDoc->Data())
    return;
  const StructWaterFallJobCfg *pstEntry = m_pclDoc->Raw_Get_WaterFallJobCfg(m_pstResult->stItem.AssignRecordNr);
  const qint32 lStart = pstEntry->lContrast;
  const qint32 lRange = pstEntry->lDynamic;

  if (lMode == 0)
    m_clActions[ToolResultItem_Separator] = m_pclToolBar->addSeparator();

  // Each slider gets its value before it is connected: building calls no slot.
  const auto AddSlider = [this](int iItem, const char *pszSlider, const char *pszLabel, int iMin, int iMax, int iValue,
                                const QString &clstrTip, const QString &clstrText) -> QSlider *
  {
    auto *pclBox = new QWidget();
    pclBox->setObjectName(QStringLiteral("Widget_%1").arg(iItem));
    auto *pclLayout = new QHBoxLayout(pclBox);
    pclLayout->setContentsMargins(0, 0, 0, 0);
    auto *pclSlider = new QSlider(m_pclToolBar->orientation(), pclBox);
    pclSlider->setObjectName(QLatin1String(pszSlider));
    pclSlider->setRange(iMin, iMax);
    pclSlider->setTickPosition(QSlider::TicksBelow);
    pclSlider->setTickInterval(10);
    pclSlider->setToolTip(clstrTip);
    // The range must be set before the value: a fresh slider runs from 0 to 99 and would turn a
    // start of -100 into 0.
    pclSlider->setValue(iValue);
    connect(m_pclToolBar, &QToolBar::orientationChanged, pclSlider, &QSlider::setOrientation);
    auto *pclLabel = new QLabel(clstrText, pclBox);
    pclLabel->setObjectName(QLatin1String(pszLabel));
    pclLayout->addWidget(pclSlider);
    pclLayout->addWidget(pclLabel);
    // The action is kept rather than the box, since a widget in a toolbar is shown and hidden
    // through its action.
    QAction *pclAction = m_pclToolBar->addWidget(pclBox);
    pclAction->setObjectName(QStringLiteral("Action_%1").arg(iItem));
    pclAction->setData(iItem);
    m_clActions[iItem] = pclAction;
    return pclSlider;
  };
  // The label built next says dB. Clearing the flag lets Raw_Sync_WaterFall notice the mismatch
  // when the levels are in dBm.
  m_bStartLabelDbm = false;
  QSlider *pclStart =
      AddSlider(ToolResultItem_Start, "WaterFall_Contrast_Slider", "WaterFall_Contrast_Label", START_MIN, START_MAX,
                lStart, tr("lowest start level to show waterfall"), tr("Start: %1 dB ").arg(Raw_Number(lStart)));
  connect(pclStart, &QSlider::valueChanged, this, &CWidgetViewToolResult::WaterFall_Contrast);
  m_clActions[ToolResultItem_Separator2] = m_pclToolBar->addSeparator();
  QSlider *pclRange =
      AddSlider(ToolResultItem_Range, "WaterFall_Contrast_Range", "WaterFall_Dynamic_Label", RANGE_MIN, RANGE_MAX,
                lRange, tr("waterfall range in dB"), tr("Range:%1 dB").arg(Raw_Number(lRange)));
  if (lMode == 0)
    if (auto *pclLabel = Raw_Find<QLabel>("WaterFall_Dynamic_Label"))
      pclLabel->setToolTip(tr("level range of waterfall display"));
  connect(pclRange, &QSlider::valueChanged, this, &CWidgetViewToolResult::WaterFall_ViewRange);
}

// Writes to the settings in memory only; each caller follows it with Raw_Save_Settings. The fields
// must match those of Raw_Take_Density, or an option would be reset with the next density result.
void CWidgetViewToolResult::Raw_Store_Density()
{
  CWidgetDensityXy *pclDensity = Density();
  if (!pclDensity || !m_pclDoc || !m_pclDoc->Data())
    return;
  StructDensityOptions &stDensity = m_pclDoc->Settings().stDensity;
  stDensity.iTimeRange = pclDensity->lTimeRange;
  stDensity.bFollow = pclDensity->bFollow ? 1 : 0;
  stDensity.ucPenSize = pclDensity->ucSize;
  stDensity.cLevelFrom = pclDensity->cDynamicLow;
  stDensity.cLevelTo = pclDensity->cDynamicHigh;
}

void CWidgetViewToolResult::Raw_Sync_Density()
{
  CWidgetDensityXy *pclDensity = Density();
  if (!pclDensity)
    return;
  // setValue calls the connected slots at once, and those would store and save the values being
  // displayed. The flag makes them return. The old state is put back rather than false, so a
  // caller that had set it keeps it.
  const bool bUpdating = m_bUpdating;
  m_bUpdating = true;
  if (auto *pclSlider = Raw_Find<QSlider>("WaterFall_Contrast_Slider"))
    pclSlider->setValue(qBound(1, int(pclDensity->ucSize), DENSITY_SIZE_MAX));
  if (auto *pclLabel = Raw_Find<QLabel>("WaterFall_Contrast_Label"))
    pclLabel->setText(tr("Size: %1").arg(Raw_Number(qBound(1, int(pclDensity->ucSize), DENSITY_SIZE_MAX))));
  // The read-out and the slider tell the level axis the view draws.
  if (auto *pclSlider = Raw_Find<QSlider>("WaterFall_Contrast_Range"))
    pclSlider->setValue(pclDensity->LevelMax() - pclDensity->LevelMin());
  if (auto *pclLabel = Raw_Find<QLabel>("WaterFall_Dynamic_Label"))
    pclLabel->setText(
        tr("Dynamic:%1 to %2 dB").arg(Raw_Number(pclDensity->LevelMin()), Raw_Number(pclDensity->LevelMax())));
  m_bUpdating = bUpdating;
}

// lSetting refers to a field of clWaterFall, so once it is assigned the call to Raw_Set_WaterFall
// passes the new value together with the unchanged others. The old value is kept for the
// comparison: only a real change reaches the document, which lets Raw_Sync_WaterFall send stored
// values through here to move the controls without writing them back.
void CWidgetViewToolResult::Raw_Set_WaterFall_Value(CWidgetWaterFall &clWaterFall, qint32 &lSetting, int lValue,
                                                    QSlider *pclSlider, QLabel *pclLabel, const QString &clstrText)
{
  const qint32 lOld = lSetting;
  lSetting = lValue;
  m_bUpdating = true;
  if (pclSlider)
    pclSlider->setValue(lValue);
  if (pclLabel)
    pclLabel->setText(clstrText);
  m_bUpdating = false;
  if (lValue != lOld)
  {
    m_pclDoc->Raw_Set_WaterFall(m_pstResult->stItem.AssignRecordNr, clWaterFall.bFollow, clWaterFall.lContrast,
                                clWaterFall.lDynamic);
    update();
  }
}

// The first slider has two roles, chosen by the kind of the held result: start level for a
// waterfall, size for a density. For other kinds it does nothing. Raw_Sync_WaterFall also calls it
// directly, to bring slider and label in line.
void CWidgetViewToolResult::WaterFall_Contrast(int lValue)
{
  if (m_bUpdating || !m_pclDoc || !m_pclDoc->Data())
    return;
  auto *pclLabel = Raw_Find<QLabel>("WaterFall_Contrast_Label");
  auto *pclSlider = Raw_Find<QSlider>("WaterFall_Contrast_Slider");
  CWidgetWaterFall *pclWaterFall = WaterFall();
  CWidgetDensityXy *pclDensity = Density();
  if (m_pstResult->lKind == MeasResult_WaterFall && pclWaterFall)
  {
    m_bStartLabelDbm = Raw_Is_Dbm();
    Raw_Set_WaterFall_Value(*pclWaterFall, pclWaterFall->lContrast, lValue, pclSlider, pclLabel,
                            (m_bStartLabelDbm ? tr("Start: %1 dBm ") : tr("Start: %1 dB ")).arg(Raw_Number(lValue)));
  }
  else if (m_pstResult->lKind == MeasResult_Density && pclDensity)
  {
    // The slider still runs from -167 to 84, so the size is clamped: -30 gives 1, 12 stays 12, and
    // 45 gives 20.
    pclDensity->ucSize = quint8(qBound(1, lValue, DENSITY_SIZE_MAX));
    if (pclLabel)
      pclLabel->setText(tr("Size: %1").arg(Raw_Number(pclDensity->ucSize)));
    Raw_Store_Density();
    m_pclDoc->Raw_Save_Settings(m_pclDoc->SettingsStore(), SettingsGroup_All, SettingsSave_Deferred);
    pclDensity->update();
    update();
  }
}

// Sets the waterfall's range, or the top of the density's levels measured from its bottom. With a
// bottom of -120, a value of 100 puts the top at -20; with a bottom of 0, a value of 250 stops at
// 127.
void CWidgetViewToolResult::WaterFall_ViewRange(int lValue)
{
  if (m_bUpdating || !m_pclDoc || !m_pclDoc->Data())
    return;
  auto *pclLabel = Raw_Find<QLabel>("WaterFall_Dynamic_Label");
  auto *pclSlider = Raw_Find<QSlider>("WaterFall_Contrast_Range");
  CWidgetWaterFall *pclWaterFall = WaterFall();
  CWidgetDensityXy *pclDensity = Density();
  if (m_pstResult->lKind == MeasResult_WaterFall && pclWaterFall)
    Raw_Set_WaterFall_Value(*pclWaterFall, pclWaterFall->lDynamic, lValue, pclSlider, pclLabel,
                            tr("Range:%1 dB").arg(Raw_Number(lValue)));
  else if (m_pstResult->lKind == MeasResult_Density && pclDensity)
  {
    // The top stays a signed 8-bit level: a sum beyond it is held at 127
    // rather than wrapping round below the bottom.
    pclDensity->cDynamicHigh = qint8(qBound(-128, int(pclDensity->cDynamicLow) + lValue, 127));
    Raw_Store_Density();
    m_pclDoc->Raw_Save_Settings(m_pclDoc->SettingsStore(), SettingsGroup_All, SettingsSave_Deferred);
    // The span sets the axis drawn, and the read-out shows that axis.
    pclDensity->SetLevelSpan(lValue);
    if (pclLabel)
      pclLabel->setText(
          tr("Dynamic:%1 to %2 dB").arg(Raw_Number(pclDensity->LevelMin()), Raw_Number(pclDensity->LevelMax())));
    pclDensity->update();
    update();
  }
}

void CWidgetViewToolResult::WaterFall_FollowSelection(Qt::CheckState eValue)
{
  if (m_bUpdating || !m_pclDoc || !m_pclDoc->Data())
    return;
  // A partly checked box counts as not following.
  const bool bFollow = eValue == Qt::Checked;
  CWidgetWaterFall *pclWaterFall = WaterFall();
  CWidgetDensityXy *pclDensity = Density();
  if (m_pstResult->lKind == MeasResult_WaterFall && pclWaterFall)
  {
    const bool bOld = pclWaterFall->bFollow;
    pclWaterFall->bFollow = bFollow;
    if (auto *pclBox = Raw_Find<QCheckBox>("WaterFall_Follow_CheckBox"))
    {
      m_bUpdating = true;
      pclBox->setChecked(bFollow);
      m_bUpdating = false;
    }
    if (bFollow != bOld)
      m_pclDoc->Raw_Set_WaterFall(m_pstResult->stItem.AssignRecordNr, pclWaterFall->bFollow, pclWaterFall->lContrast,
                                  pclWaterFall->lDynamic);
  }
  else if (m_pstResult->lKind == MeasResult_Density && pclDensity)
  {
    pclDensity->bFollow = bFollow;
    Raw_Store_Density();
    m_pclDoc->Raw_Save_Settings(m_pclDoc->SettingsStore(), SettingsGroup_All, SettingsSave_Deferred);
  }
}

// For a waterfall the value stays in the child only: Raw_Set_WaterFall is not given it, and the
// next Raw_Sync_WaterFall puts it back to 0. A density's value is stored with its other options.
void CWidgetViewToolResult::WaterFall_TimeRange(int lValue)
{
  if (m_bUpdating || !m_pclDoc || !m_pclDoc->Data())
    return;
  CWidgetWaterFall *pclWaterFall = WaterFall();
  CWidgetDensityXy *pclDensity = Density();
  if (m_pstResult->lKind == MeasResult_WaterFall && pclWaterFall)
  {
    pclWaterFall->lTimeRange = lValue;
    m_pclDoc->Raw_Set_WaterFall(m_pstResult->stItem.AssignRecordNr, pclWaterFall->bFollow, pclWaterFall->lContrast,
                                pclWaterFall->lDynamic);
  }
  else if (m_pstResult->lKind == MeasResult_Density && pclDensity)
  {
    pclDensity->lTimeRange = lValue;
    Raw_Store_Density();
    m_pclDoc->Raw_Save_Settings(m_pclDoc->SettingsStore(), SettingsGroup_All, SettingsSave_Deferred);
  }
  else
    return;
  // The request covers the whole time of the result and its record's frequencies; lValue is not
  // part of it. Other kinds have returned above and keep the previous request.
  const StructMeasPayloadHead &stHead = m_pstResult->uPayload.stHead;
  Raw_Fill_Request(m_pstResult->stItem.MeasureFreq1, m_pstResult->stItem.MeasureFreq2, stHead.tFirst, stHead.tLast);
}

// Asks for one of the two slider values by number. Any other action leaves the name null and ends
// at the test for a slider, which also covers a toolbar that has not been built. That matters
// because Raw_Popup_Freeze emits the very signal this slot is connected to.
void CWidgetViewToolResult::Slot_Spectrum_Action(int lType)
{
  const char *pszSlider = nullptr;
  QString clstrTitle;
  QString clstrLabel;
  if (lType == SpectrumAction_WaterFall_Start)
  {
    pszSlider = "WaterFall_Contrast_Slider";
    clstrTitle = tr("Waterfall: Dynamic range start RSSI");
    clstrLabel = tr("Set start RSSI of the blue-colored dynamic range:");
  }
  else if (lType == SpectrumAction_WaterFall_Range)
  {
    pszSlider = "WaterFall_Contrast_Range";
    clstrTitle = tr("Waterfall: Dynamic range in dB");
    clstrLabel = tr("Set the range in dB until red end is reached:");
  }
  auto *pclSlider = pszSlider ? Raw_Find<QSlider>(pszSlider) : nullptr;
  if (!pclSlider)
    return;
  QDlgNumber clDialog(this, clstrTitle, clstrLabel, pclSlider->minimum(), pclSlider->maximum(), pclSlider->value());
  // Only the slider is set; its valueChanged signal runs WaterFall_Contrast or
  // WaterFall_ViewRange, which store the value and update the label. An unchanged number emits
  // nothing.
  if (CDialogSeam::Exec(clDialog) == QDialog::Accepted && !Shown_NumberInError(clDialog.Field()))
    pclSlider->setValue(int(clDialog.Value()));
}

void CWidgetViewToolResult::Raw_Popup_WaterFall_Start()
{
  Slot_Spectrum_Action(SpectrumAction_WaterFall_Start);
}

void CWidgetViewToolResult::Raw_Popup_WaterFall_Range()
{
  Slot_Spectrum_Action(SpectrumAction_WaterFall_Range);
}

// ---- context menu and live commands ------------------------------------------------

void CWidgetViewToolResult::contextMenuEvent(QContextMenuEvent *pclEvent)
{
  // popup returns while the menu is still open, so the menu must outlive this function. It is kept
  // in m_pclMenu and deleted when the next one is asked for. The pointer is cleared right away, so
  // the early return leaves no dangling one.
  delete m_pclMenu;
  m_pclMenu = nullptr;
  const qint32 lKind = m_pstResult->lKind;
  if (lKind == MeasResult_None || (lKind == MeasResult_RssiTime && Xy() && Xy()->IsRightDragged()))
    return;
  m_pclMenu = new QMenu(this);
  m_bUpdating = true;
  const auto AddEntry = [this](QMenu *pclMenu, const QString &clstrText, const QString &clstrTip,
                               const QKeySequence &clKey, void (CWidgetViewToolResult::*pfnSlot)())
  {
    auto *pclAction = new QAction(clstrText, pclMenu);
    if (!clstrTip.isEmpty())
      pclAction->setStatusTip(clstrTip);
    pclAction->setShortcut(clKey);
    connect(pclAction, &QAction::triggered, this, pfnSlot);
    pclMenu->addAction(pclAction);
  };
  AddEntry(m_pclMenu, tr("Freeze/Resume"), tr("Freeze or resume the realtime view."),
           QKeySequence(Qt::CTRL | Qt::Key_T), &CWidgetViewToolResult::Raw_Popup_Freeze);
  AddEntry(m_pclMenu, tr("Clear cache"), tr("Clears the 60-second cache of the real-time view."),
           QKeySequence(Qt::CTRL | Qt::Key_D), &CWidgetViewToolResult::Raw_ViewJob_Clear);
  if (lKind == MeasResult_WaterFall)
  {
    m_pclMenu->addSeparator();
    QMenu *pclWaterFall = m_pclMenu->addMenu(tr("Waterfall"));
    AddEntry(pclWaterFall, tr("Start of the dynamic range..."),
             tr("Defines the start RSSI of the blue-colored dynamic range."), QKeySequence(Qt::CTRL | Qt::Key_W),
             &CWidgetViewToolResult::Raw_Popup_WaterFall_Start);
    AddEntry(pclWaterFall, tr("Range of the dynamic range..."), tr("Sets the range in dB until red end is reached."),
             QKeySequence(Qt::ALT | Qt::Key_W), &CWidgetViewToolResult::Raw_Popup_WaterFall_Range);
  }
  if (m_lMode == 0)
  {
    // Summaries are built from the stored measurements of the shown job.
    m_pclMenu->addSeparator();
    // Asked once for both range tools. An empty answer enables them; otherwise both are disabled
    // and carry the reason as their tooltip.
    const QString clstrBlocked = RangeToolBlocked();
    const auto AddTool = [&](const QString &clstrText, const QString &clstrTip,
                             void (CWidgetViewToolResult::*pfnSlot)(), bool bEnabled, const QString &clstrWhyNot)
    {
      auto *pclAction = new QAction(clstrText, m_pclMenu);
      pclAction->setStatusTip(clstrTip);
      pclAction->setToolTip(bEnabled ? clstrTip : clstrWhyNot);
      pclAction->setEnabled(bEnabled);
      connect(pclAction, &QAction::triggered, this, pfnSlot);
      m_pclMenu->addAction(pclAction);
    };
    AddTool(tr("Spectrum Power Min/Max hold..."), tr("Minimum, maximum and average of a chosen range of stored data."),
            &CWidgetViewToolResult::Raw_Tool_Range, clstrBlocked.isEmpty(), clstrBlocked);
    AddTool(tr("RSSI Min/Max/Avg over time..."), tr("Levels over time of a chosen range of stored data."),
            &CWidgetViewToolResult::Raw_Tool_ToXy, clstrBlocked.isEmpty(), clstrBlocked);
    // A kind of 0 means that there is no summary to show differently. Otherwise the entry of the
    // kind on view is disabled: with a density shown, hold and level over time can be chosen.
    const qint32 lShown = m_pclDoc ? m_pclDoc->SummaryKind() : 0;
    if (lShown != 0)
    {
      const QString clstrSame = tr("The summary is shown so already.");
      AddTool(tr("Summary as Min/Max hold"), tr("Shows the summary as minimum, maximum and average hold."),
              &CWidgetViewToolResult::Raw_Summary_AsHold, lShown != MeasResult_Spectrum, clstrSame);
      AddTool(tr("Summary as RSSI over time"), tr("Shows the summary as levels over time."),
              &CWidgetViewToolResult::Raw_Summary_AsLevelOverTime, lShown != MeasResult_RssiTime, clstrSame);
      AddTool(tr("Summary as level density"), tr("Shows how often the summary's spectra passed each level."),
              &CWidgetViewToolResult::Raw_Summary_AsDensity, lShown != MeasResult_Density, clstrSame);
    }
  }
  // Raw_Popup_Freeze returns while the flag is set, so it has to be cleared before the menu can
  // trigger anything.
  m_bUpdating = false;
  m_pclMenu->popup(pclEvent->globalPos());
  pclEvent->accept();
}

void CWidgetViewToolResult::Raw_ViewJob_Clear()
{
  if (m_pclDoc)
    m_pclDoc->Slot_ViewMeasurement_Clear(0, 0);
}

void CWidgetViewToolResult::Raw_Popup_Freeze()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  emit m_pclDoc->Signal_Spectrum_Action(SpectrumAction_Freeze_Togle);
}

void CWidgetViewToolResult::Raw_SqlData_Style(int lIndex)
{
  Q_UNUSED(lIndex);
}

void CWidgetViewToolResult::Raw_Step_Measure()
{
  const auto *pclAction = qobject_cast<const QAction *>(sender());
  bool bOk = false;
  const int iData = pclAction ? pclAction->data().toInt(&bOk) : 0;
  if (!bOk)
    return;
  const qint64 tSpan = m_pstResult->tWindowEnd - m_pstResult->tWindowStart;
  qint64 llStep = 0;
  switch (iData)
  {
  case 3:
    llStep = -60000;
    break;
  case 4:
    llStep = 60000;
    break;
  case 5:
    llStep = -tSpan;
    break;
  case 6:
    llStep = tSpan;
    break;
  default:
    return;
  }
  // No step of the result is wired yet: the value is only worked out.
  Q_UNUSED(llStep);
}

// ---- range tools -----------------------------------------------------------------------

void CWidgetViewToolResult::Raw_Tool_Range()
{
  Raw_Range_Tool(false);
}

void CWidgetViewToolResult::Raw_Tool_ToXy()
{
  Raw_Range_Tool(true);
}

// Keeps two frequency ranges apart: the header carries the record's full range, ullFreqFirst and
// ullFreqLast the range asked for. Fields are copied one by one onto a freshly reset request, so
// nothing of an earlier request remains.
void CWidgetViewToolResult::Raw_Fill_Request(quint64 ullFreqFirst, quint64 ullFreqLast, qint64 tStart, qint64 tEnd)
{
  StructToolRangeRequest &stRequest = *m_pstRequest;
  stRequest = StructToolRangeRequest();
  // The header up to the record frequency range; what follows it stays zero.
  const StructSqlMeasureItemNoBlob &stItem = m_pstResult->stItem;
  stRequest.stItem.MeasureTime = stItem.MeasureTime;
  stRequest.stItem.MeasureCounter = stItem.MeasureCounter;
  stRequest.stItem.LocationNr = stItem.LocationNr;
  stRequest.stItem.AssignRecordNr = stItem.AssignRecordNr;
  stRequest.stItem.FileNr = stItem.FileNr;
  stRequest.stItem.DeviceNr = stItem.DeviceNr;
  stRequest.stItem.SdrNr = stItem.SdrNr;
  stRequest.stItem.MeasureTemp = stItem.MeasureTemp;
  stRequest.stItem.RecordCfgType = stItem.RecordCfgType;
  stRequest.stItem.MeasureFreq1 = stItem.MeasureFreq1;
  stRequest.stItem.MeasureFreq2 = stItem.MeasureFreq2;
  stRequest.ullFreqFirst = ullFreqFirst;
  stRequest.ullFreqLast = ullFreqLast;
  stRequest.tStart = tStart;
  stRequest.tEnd = tEnd;
}

// Returns the first reason that applies. The order counts: Raw_Shown_Item goes through the
// document, so the test for a document and its data comes first. The context menu uses the text as
// an explanation, Raw_Range_Tool as a condition.
QString CWidgetViewToolResult::RangeToolBlocked() const
{
  if (!m_pclDoc || !m_pclDoc->Data())
    return tr("No document.");
  if (m_lMode != 0)
    return tr("Summaries are built from stored measurements: open the Measurement page and show a stored measurement.");
  if (m_pclDoc->SummaryRunning())
    return tr("A summary is being built.");
  const StructSqlMeasureItemNoBlob &stShown = Raw_Shown_Item();
  if (stShown.AssignRecordNr == 0 || stShown.LocationNr == 0)
    return tr("No stored measurement is shown.");
  const quint32 ulResultKind = m_pstResult->stItem.RecordCfgType;
  // Record types 1 to 5 are accepted. The type of the held result counts only while there is a
  // result: a shown type of 3 passes beside an empty result of type 0, but not beside a waterfall
  // of type 7.
  if (stShown.RecordCfgType < 1 || stShown.RecordCfgType > 5 ||
      (m_pstResult->lKind != MeasResult_None && (ulResultKind < 1 || ulResultKind > 5)))
    return tr("The shown measurement holds no spectrum.");
  return QString();
}

// Gives a reference into the document or the held result, so its contents can change with either;
// Raw_Range_Tool takes a copy before opening its dialog. The document and its data must exist.
const StructSqlMeasureItemNoBlob &CWidgetViewToolResult::Raw_Shown_Item() const
{
  // The database view's shown measurement; without one, the result's own.
  const StructSqlMeasureItemNoBlob &stShown = m_pclDoc->Data()->astView[0].stItem;
  return stShown.AssignRecordNr != 0 ? stShown : m_pstResult->stItem;
}

// Presets a range dialog, runs it and starts the summary with the accepted range. Presets go from
// general to specific: first the record's full frequency range, then the time of the held result
// or the last hour, then a selection made in the diagrams. Later steps overwrite earlier ones, so
// their order decides what the dialog shows.
void CWidgetViewToolResult::Raw_Range_Tool(bool bToXy)
{
  if (!RangeToolBlocked().isEmpty())
    return;
  CDlgMeasurementTool_Range clDialog;
  const QMetaObject::Connection clConnection = connect(m_pclDoc, &COndavisDoc::Signal_Update_NewLocation_Time,
                                                       &clDialog, &CDlgMeasurementTool_Range::Update_NewLocation_Time);
  // The shown result when it belongs to the shown stored job, else the shown measurement alone.
  const StructSqlMeasureItemNoBlob stShown = Raw_Shown_Item();
  const StructMeasResult &stResult = *m_pstResult;
  const bool bResult = stResult.lKind != MeasResult_None && stResult.stItem.AssignRecordNr == stShown.AssignRecordNr &&
                       stResult.stItem.LocationNr == stShown.LocationNr;
  clDialog.clstrTitle = bToXy ? tr("RSSI Min/Max/Avg over time") : tr("Spectrum Power Min/Max hold");
  clDialog.clstrInfo = bToXy ? tr("Make coloured RSSI with min, max and average values")
                             : tr("Make coloured Spectrum with Min and Max Hold values");
  // Levels over time can be drawn for a single frequency; a spectrum needs a width.
  clDialog.bAllowEqualFrequency = bToXy;
  m_pclDoc->Raw_Get_RecordTimeRange(clDialog.clDataStart, clDialog.clDataEnd);
  clDialog.ullFrequencyMin = stShown.MeasureFreq1;
  clDialog.ullFrequencyMax = stShown.MeasureFreq2;
  clDialog.lFrequencyMode = 1;
  clDialog.ullFrequencyStart = stShown.MeasureFreq1;
  clDialog.ullFrequencyStop = stShown.MeasureFreq2;
  if (bResult)
  {
    const StructMeasPayloadHead &stHead = stResult.uPayload.stHead;
    // A span of a day or more is no time of day: the longest duration stands in.
    clDialog.clTimeRange = CDlgMeasurementTool_Range::Raw_SpanToTime(stHead.tLast - stHead.tFirst);
    clDialog.clStartTime = QDateTime::fromMSecsSinceEpoch(stHead.tFirst, QTimeZone::utc());
  }
  else if (clDialog.clDataStart.isValid() && clDialog.clDataEnd.isValid())
  {
    // The hour up to the shown measurement, or what there is of it.
    const qint64 tEnd = stShown.MeasureTime;
    // Times are milliseconds, so 3600000 is one hour. When the data began 20 minutes before the
    // shown measurement, the later of the two starts wins and the span becomes 20 minutes.
    const qint64 tStart = qMax(clDialog.clDataStart.toMSecsSinceEpoch(), tEnd - 3600000);
    clDialog.clTimeRange = CDlgMeasurementTool_Range::Raw_SpanToTime(tEnd - tStart);
    clDialog.clStartTime = QDateTime::fromMSecsSinceEpoch(tStart, QTimeZone::utc());
  }
  if (clDialog.clDataStart.isValid() && clDialog.clStartTime < clDialog.clDataStart)
    clDialog.clStartTime = clDialog.clDataStart;
  // For a waterfall the whole record range stays preset. For the other kinds a range selected in
  // the spectrum wins, and without one the frequencies of the result are taken.
  if (bResult && stResult.lKind != MeasResult_WaterFall)
  {
    quint64 ullLow = 0;
    quint64 ullHigh = 0;
    if (Spectrum() && Spectrum()->Raw_Get_SelectedRange(ullLow, ullHigh))
    {
      clDialog.ullFrequencyStart = clDialog.ullSelectedStart = ullLow;
      clDialog.ullFrequencyStop = clDialog.ullSelectedStop = ullHigh;
    }
    else
    {
      clDialog.ullFrequencyStart = stResult.ullFreqFirst;
      clDialog.ullFrequencyStop = stResult.ullFreqLast;
    }
    qint64 tSelStart = 0;
    qint64 tSelLength = 0;
    // Independent of the frequency selection: a stretch selected in the diagram replaces both the
    // start and the duration taken from the result.
    if (Xy() && Xy()->Raw_Get_SelectedTime(tSelStart, tSelLength))
    {
      clDialog.clStartTime = QDateTime::fromMSecsSinceEpoch(tSelStart, QTimeZone::utc());
      clDialog.clTimeRange = CDlgMeasurementTool_Range::Raw_SpanToTime(tSelLength);
    }
  }
  const bool bAccepted = CDialogSeam::Exec(clDialog) == QDialog::Accepted;
  disconnect(clConnection);
  if (!bAccepted)
    return;
  const qint64 tStart = clDialog.clStartTime.toMSecsSinceEpoch();
  // The duration is held as a time of day, so 00:30:00 adds 1800000 milliseconds and a range is
  // always shorter than 24 hours.
  const qint64 tEnd = tStart + clDialog.clTimeRange.msecsSinceStartOfDay();
  Raw_Fill_Request(clDialog.ullFrequencyStart, clDialog.ullFrequencyStop, tStart, tEnd);
  // An empty text means that the build has started; anything else is the reason it did not. The
  // request filled above is kept in either case.
  const QString clstrError = m_pclDoc->Raw_Start_Summary(clDialog.ullFrequencyStart, clDialog.ullFrequencyStop, tStart,
                                                         tEnd, bToXy ? MeasResult_RssiTime : MeasResult_Spectrum);
  if (!clstrError.isEmpty())
  {
    emit m_pclDoc->Signal_StatusBar_showMessage(clstrError, 10000);
    return;
  }
  delete m_pclProgress;
  m_pclProgress = new QProgressDialog(tr("Building the summary from the database..."), tr("Cancel"), 0, 1000, this);
  m_pclProgress->setWindowTitle(clDialog.windowTitle());
  m_pclProgress->setWindowModality(Qt::WindowModal);
  m_pclProgress->setMinimumDuration(300);
  // Closing and resetting at the end of the scale are switched off, so the dialog's removal is
  // left to Raw_Summary_Ended.
  m_pclProgress->setAutoClose(false);
  m_pclProgress->setAutoReset(false);
  m_pclProgress->setValue(0);
  connect(m_pclProgress, &QProgressDialog::canceled, m_pclDoc, &COndavisDoc::Raw_Cancel_Summary);
}

void CWidgetViewToolResult::Raw_Summary_Progress(int iPermille)
{
  // Held at 999 of 1000, so the bar does not look finished before the end is reported: 1000
  // becomes 999, and a negative value becomes 0.
  if (m_pclProgress)
    m_pclProgress->setValue(qBound(0, iPermille, 999));
}

// An empty message is not reported, and neither is one that follows a cancel, since the operator
// asked for that end. Without a dialog the title falls back to Summary, which gives a line such as
// "Summary: no data".
void CWidgetViewToolResult::Raw_Summary_Ended(const QString &clstrMessage)
{
  QString clstrTitle;
  if (m_pclProgress)
  {
    clstrTitle = m_pclProgress->windowTitle();
    const bool bCancelled = m_pclProgress->wasCanceled();
    // deleteLater keeps the dialog alive until control is back in the event loop, in case this
    // call comes out of its own canceled signal. The title and the cancel state are read before,
    // and the pointer is cleared so that later progress finds no dialog.
    m_pclProgress->deleteLater();
    m_pclProgress = nullptr;
    if (bCancelled)
      return;
  }
  if (!clstrMessage.isEmpty() && m_pclDoc)
    emit m_pclDoc->Signal_StatusBar_showMessage(
        QStringLiteral("%1: %2").arg(clstrTitle.isEmpty() ? tr("Summary") : clstrTitle, clstrMessage), 15000);
}

// This slot and the two after it ask the document to show its summary in another form; they do not
// touch the held copy themselves.
void CWidgetViewToolResult::Raw_Summary_AsHold()
{
  if (m_pclDoc)
    m_pclDoc->Raw_Show_Summary(MeasResult_Spectrum);
}

void CWidgetViewToolResult::Raw_Summary_AsLevelOverTime()
{
  if (m_pclDoc)
    m_pclDoc->Raw_Show_Summary(MeasResult_RssiTime);
}

void CWidgetViewToolResult::Raw_Summary_AsDensity()
{
  if (m_pclDoc)
    m_pclDoc->Raw_Show_Summary(MeasResult_Density);
}
