// The measurement view: construction, the update from the document's view
// set, the command codes, the option slots, freeze and stepping.
#include "WidgetViewMeasurement.h"

#include "CDialogSeam.h"
#include "CModalSeam.h"
#include "DockWidgetFitted.h"
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"
#include "RecordTexts.h"
#include "ShownNumbers.h"
#include "ShownSpinBox.h"
#include "WidgetConstellation.h"
#include "WidgetDevice.h"
#include "WidgetSpectrum.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <limits>

// Builds the view with all of its pictures, texts and banners hidden; Raw_Update_View decides
// later which are shown. Without a document the layout is still made and only the document's
// connections are left out.
CWidgetViewMeasurement::CWidgetViewMeasurement(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc), m_pstShownRecord(std::make_unique<StructMonitorFileFormat>())
{
  // The record is zeroed because the banner checks and the tool slot can read it before the first
  // measurement has been copied in.
  std::memset(static_cast<void *>(m_pstShownRecord.get()), 0, sizeof(StructMonitorFileFormat));
  m_eScheme = m_clScheme.Current();

  m_pclMainLayout = new QVBoxLayout(this);
  auto *pclRow1 = new QHBoxLayout();
  m_pclLabel = new QLabel(this);
  pclRow1->addStretch();
  pclRow1->addWidget(m_pclLabel);
  pclRow1->addStretch();
  auto *pclRow2 = new QHBoxLayout();
  // Created without a parent: both widgets become children of this view when their row is added to
  // the main layout.
  m_pclSpectrum = new CWidgetSpectrum(Qt::WindowFlags(), m_pclDoc);
  m_pclConstellation = new CWidgetConstellation(nullptr, Qt::WindowFlags(), m_pclDoc);
  pclRow2->addWidget(m_pclSpectrum);
  pclRow2->addWidget(m_pclConstellation);
  m_pclStale = new QLabel(this);
  m_pclStale->setObjectName(QStringLiteral("Label_Stale"));
  m_pclStale->setAlignment(Qt::AlignCenter);
  m_pclStale->setAutoFillBackground(true);
  m_pclStale->setMargin(2);
  m_pclMainLayout->addWidget(m_pclStale);
  m_pclOverload = new QLabel(this);
  m_pclOverload->setObjectName(QStringLiteral("Label_Overload"));
  m_pclOverload->setAlignment(Qt::AlignCenter);
  m_pclOverload->setAutoFillBackground(true);
  m_pclOverload->setMargin(2);
  m_pclOverload->hide();
  m_pclMainLayout->addWidget(m_pclOverload);
  m_pclMainLayout->addLayout(pclRow1);
  // The stretch of 1 gives spare height to the pictures, so the banners and the text row keep
  // their own height.
  m_pclMainLayout->addLayout(pclRow2, 1);
  m_pclStale->hide();
  m_pclStaleTimer = new QTimer(this);
  // The check runs once a second because silence sends no signal: only a clock can notice that
  // data stopped coming.
  m_pclStaleTimer->setInterval(1000);
  connect(m_pclStaleTimer, &QTimer::timeout, this, &CWidgetViewMeasurement::Slot_Raw_CheckStale);
  m_pclLabel->hide();
  m_pclSpectrum->hide();
  m_pclConstellation->hide();

  if (m_pclDoc)
  {
    // Queued, so the update runs from the event loop after the sender has returned, and reads the
    // view set as it is by then.
    connect(m_pclDoc, &COndavisDoc::Signal_ViewMeasurement_Update, this,
            &CWidgetViewMeasurement::Slot_UpdateMeasurement, Qt::QueuedConnection);
    connect(m_pclDoc, &COndavisDoc::Signal_ViewMeasurement_SetTyp, this, &CWidgetViewMeasurement::Slot_SetType);
    connect(this, &CWidgetViewMeasurement::Signal_ViewMeasurement_Tool_Change, m_pclDoc,
            &COndavisDoc::Slot_Device_Tool_Change);
    connect(m_pclDoc, &COndavisDoc::Signal_OptionChanged, this, &CWidgetViewMeasurement::Slot_OptionChanged);
    // A link's state change reaches the selected location's panel this way.
    connect(m_pclDoc, &COndavisDoc::Signal_Device_WidgetUpdate, this, &CWidgetViewMeasurement::Slot_Raw_CheckStale,
            Qt::QueuedConnection);
    connect(m_pclDoc, &COndavisDoc::Signal_Connect_Status, this, &CWidgetViewMeasurement::Slot_Raw_CheckStale,
            Qt::QueuedConnection);
    connect(m_pclDoc, &COndavisDoc::Signal_Spectrum_Action, this, &CWidgetViewMeasurement::Slot_Spectrum_Action);
    connect(m_pclDoc, &COndavisDoc::Signal_HelpOptionChanged, this, &CWidgetViewMeasurement::Slot_Raw_UpdateColor);
    connect(m_pclDoc, &COndavisDoc::Signal_Help_MeasurementWidget, this, &CWidgetViewMeasurement::Slot_Show_Help);
  }
  connect(&m_clScheme, &CColorScheme::Signal_SchemeChanged, this, &CWidgetViewMeasurement::Slot_Raw_colorSchemeChanged);
  connect(this, &CWidgetViewMeasurement::Signal_XYView_SetType, m_pclSpectrum, &CWidgetSpectrum::Slot_SetType);
}

CWidgetViewMeasurement::~CWidgetViewMeasurement() = default;

// ---- toolbar items -------------------------------------------------------------

QAction *CWidgetViewMeasurement::Raw_ItemAction(int iItem) const
{
  return QWidgetDevice::Raw_FindAction(m_pclToolBar, QStringLiteral("Action_%1").arg(iItem));
}

// Items are found by object name, so the code that fills the toolbar must name item 7 "Widget_7"
// or "Action_7". The result is null without a toolbar or without such an item, and callers have to
// test it.
QWidget *CWidgetViewMeasurement::Raw_ItemWidget(int iItem) const
{
  if (!m_pclToolBar)
    return nullptr;
  return m_pclToolBar->findChild<QWidget *>(QStringLiteral("Widget_%1").arg(iItem));
}

// A missing item counts as unchecked, so the slots that store an option from it would store it as
// off.
bool CWidgetViewMeasurement::Raw_ItemChecked(int iItem) const
{
  const QAction *pclAction = Raw_ItemAction(iItem);
  return pclAction && pclAction->isChecked();
}

void CWidgetViewMeasurement::Raw_SetItemChecked(int iItem, bool bChecked)
{
  if (QAction *pclAction = Raw_ItemAction(iItem))
    pclAction->setChecked(bChecked);
}

void CWidgetViewMeasurement::Raw_InvertItem(int iItem)
{
  Raw_SetItemChecked(iItem, !Raw_ItemChecked(iItem));
}

// An item may be an action or a plain widget; the action is tried first and an unknown number is
// skipped.
void CWidgetViewMeasurement::Raw_EnableItems(std::initializer_list<int> clItems, bool bEnable)
{
  for (const int iItem : clItems)
  {
    if (QAction *pclAction = Raw_ItemAction(iItem))
      pclAction->setEnabled(bEnable);
    else if (QWidget *pclWidget = Raw_ItemWidget(iItem))
      pclWidget->setEnabled(bEnable);
  }
}

// ---- update ----------------------------------------------------------------------

quint32 CWidgetViewMeasurement::Raw_EnableMask(int lToolBarType, const StructMonitorFileFormat &stRecord,
                                               const StructSettingsData &stOptions, bool bHelp)
{
  // Bit n of the result stands for item n, so item numbers must stay below 32. Toolbar 1 with a
  // find spectrum and no option or help on gives items 0, 1, 6, 7, 8, 12 and 16, which is 0x111C3.
  // A record that is not a measurement enables nothing, not even help.
  if (stRecord.eKind != MonitorFileFormat_Measurement)
    return 0;
  quint32 ulMask = 0;
  const auto fnAdd = [&ulMask](std::initializer_list<int> clItems)
  {
    for (const int iItem : clItems)
      ulMask |= 1u << iItem;
  };
  if (lToolBarType == 0)
    fnAdd({2, 3, 4, 5});
  else if (lToolBarType == 1)
    fnAdd({0, 1});
  const quint8 ucSubKind = stRecord.stMeasurement.ucSubKind;
  // The controls that belong to averaging, peaks and min/max hold are added only while their own
  // option is on; the basic items come with any spectrum of this range.
  if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumHdr)
  {
    fnAdd({6, 7, 8, 12, 16});
    if (stOptions.bAvgMinMax)
      fnAdd({13, 14, 15});
    if (stOptions.lPeakFinder)
      fnAdd({17, 18, 19, 20});
    if (stOptions.bMinMaxHold)
      fnAdd({9, 10, 11});
  }
  else if (ucSubKind == MeasurementSubKind_SpectrumFind || ucSubKind == MeasurementSubKind_Carrier)
  {
    // These two sub kinds get fewer controls: where the range above gets 13 to 15 for averaging,
    // only 14 is added here.
    fnAdd({6, 7, 8, 12, 16});
    if (stOptions.bAvgMinMax)
      fnAdd({14});
    if (stOptions.lPeakFinder)
      fnAdd({18, 19});
    if (stOptions.bMinMaxHold)
      fnAdd({10});
  }
  if (bHelp)
    fnAdd({MeasureItem_Help});
  return ulMask;
}

void CWidgetViewMeasurement::Slot_UpdateMeasurement()
{
  // Until Slot_SetType has chosen toolbar 0 or 1, updates from the document are ignored.
  if (m_pclDoc && (m_lToolBarType == 0 || m_lToolBarType == 1))
    Raw_Update_View();
}

// Brings title, picture, banners and toolbar in line with the document's active view. The order
// counts: the shown record is copied and the widgets are shown or hidden before the two banner
// checks, which read both.
void CWidgetViewMeasurement::Raw_Update_View()
{
  if (!m_pclDoc || !m_pclDoc->Data())
    return;
  StructDocData &d = *m_pclDoc->Data();
  const StructViewData &stSet = d.astView[m_pclDoc->ActiveView()];
  const StructSettingsData &stOptions = d.stSettings;
  QDockWidget *pclDock = nullptr;
  // The dock need not be the direct parent, so the search goes up until it finds one; without a
  // dock no title is set.
  for (QWidget *pclUp = parentWidget(); pclUp && !pclDock; pclUp = pclUp->parentWidget())
    pclDock = qobject_cast<QDockWidget *>(pclUp);

  bool bLabel = false;
  bool bSpectrum = false;
  bool bConstellation = false;
  QString clstrLabel;
  quint32 ulMask = 0;
  if (stSet.stRecord.eKind != MonitorFileFormat_Measurement)
  {
    clstrLabel = tr("No data selected...");
    bLabel = true;
    if (pclDock && pclDock->windowTitle() != tr("Measure Information"))
      pclDock->setWindowTitle(tr("Measure Information"));
  }
  else
  {
    const StructMonitorMeasurement &stM = stSet.stRecord.stMeasurement;
    const quint8 ucSubKind = stM.ucSubKind;
    if (pclDock)
    {
      // A record without points has no resolution: the missing-value marker.
      float fResolution = MONITOR_LEVEL_MISSING;
      // The count is tested first because it is the divisor: 500000 Hz over 128 points give
      // 3906.25 Hz. The frequencies are made signed so that their difference can't wrap.
      if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind &&
          stM.stSpectrum.ulValueCount != 0)
        fResolution = float(double(qint64(stM.ullFreqStop) - qint64(stM.ullFreqStart)) / stM.stSpectrum.ulValueCount);
      const QString clstrSpectrum =
          Record_Text_RecordCfg_Spectrum(ucSubKind, stM.ullFreqStart, stM.ullFreqStop, fResolution);
      // A title too long for its bar leaves out words, never the resolution
      // (the description's last part when it has one).
      if (auto *pclFitted = qobject_cast<CDockWidgetFitted *>(pclDock))
      {
        // The kept part is what follows the last comma and blank. With no resolution, or no comma,
        // an empty text is passed and nothing is kept.
        const qsizetype iLast = clstrSpectrum.lastIndexOf(QStringLiteral(", "));
        pclFitted->SetKeptPart(fResolution == MONITOR_LEVEL_MISSING || iLast < 0 ? QString()
                                                                                 : clstrSpectrum.mid(iLast + 2));
      }
      const QString clstrTitle =
          // A frozen live view (also by the search) says so first: its
          // picture no longer follows the recorder.
          (Raw_LiveViewFrozen() ? tr("Frozen: ") : QString()) + clstrSpectrum +
          // The text doubles its ampersand for menus; a title shows it once.
          tr("   (Date&&Time: %1")
              .replace(QStringLiteral("&&"), QStringLiteral("&"))
              .arg(QDateTime::fromMSecsSinceEpoch(stM.tMeasureTime, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss'%1'zzz").arg(Shown_DecimalPoint()))) +
          tr(", Duration: %1 ms").arg(stM.ulDuration) + QStringLiteral(")");
      // The title is set only when it differs, as updates come with each measurement.
      if (pclDock->windowTitle() != clstrTitle)
        pclDock->setWindowTitle(clstrTitle);
    }
    // Stepping starts from this item, and the stale check takes its job number from it, so it has
    // to change together with the record.
    m_stShownItem = stSet.stItem;
    *m_pstShownRecord = stSet.stRecord;
    m_clstrShownText = stSet.clstrText;
    // A text of the view set is shown above the picture, not in place of it.
    if (!stSet.clstrText.isEmpty())
    {
      clstrLabel = stSet.clstrText;
      bLabel = true;
    }
    if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumHdr)
    {
      bSpectrum = true;
      const StructMeasResult &stStatistic = stSet.astResult[VIEW_DATA_SPECTRUM];
      // Average and hold curves exist only in a statistic result. Without one the plain record is
      // shown and the average mark is taken off, even if the options are on.
      if (stStatistic.lKind == MeasResult_Spectrum)
      {
        const StructMeasResultSpectrum &stHold = stStatistic.uPayload.stSpectrum;
        // Averaging chooses which curve is the current one, and hold adds the minimum and maximum
        // around it; the two options work independently.
        const StructMonitorFileFormat *pstShown = stOptions.bAvgMinMax ? &stHold.stShown : &stSet.stRecord;
        m_pclSpectrum->Set_ShownAverage(stOptions.bAvgMinMax != 0);
        if (stOptions.bMinMaxHold)
          m_pclSpectrum->SetData_MinMaxHold(&stHold.stMinHold, &stHold.stMaxHold, pstShown, nullptr);
        else
          m_pclSpectrum->SetData_Measurement(pstShown, nullptr);
      }
      else
      {
        m_pclSpectrum->Set_ShownAverage(false);
        m_pclSpectrum->SetData_Measurement(&stSet.stRecord, nullptr);
      }
    }
    else if (ucSubKind == MeasurementSubKind_SpectrumFind || ucSubKind == MeasurementSubKind_Carrier)
    {
      bSpectrum = true;
      m_pclSpectrum->Set_ShownAverage(false);
      m_pclSpectrum->SetData_Measurement(&stSet.stRecord, nullptr);
    }
    else if (ucSubKind == MeasurementSubKind_Tetra)
    {
      bConstellation = true;
      m_pclConstellation->Raw_Set_Data(&stSet.stRecord);
    }
    else
    {
      // For an unknown sub kind this replaces the view set's own text.
      clstrLabel = tr("No valid data present...");
      bLabel = true;
    }
    ulMask = Raw_EnableMask(m_lToolBarType, stSet.stRecord, stOptions, m_pclDoc->Raw_Get_ShowInitialHelp());
  }
  if (bLabel && m_pclLabel->text() != clstrLabel)
    m_pclLabel->setText(clstrLabel);

  // isVisibleTo asks whether the widget would show once its parent does. isVisible would be false
  // for all of them while the window is hidden, and the comparison would then be wrong.
  const auto fnShow = [](QWidget *pclWidget, bool bVisible)
  {
    if (pclWidget->isVisibleTo(pclWidget->parentWidget()) != bVisible)
      pclWidget->setVisible(bVisible);
  };
  fnShow(m_pclLabel, bLabel);
  fnShow(m_pclSpectrum, bSpectrum);
  fnShow(m_pclConstellation, bConstellation);
  Raw_Show_Overload(bSpectrum);
  // Called directly, so the banner and its clock follow the new record at once and not only at the
  // next tick.
  Slot_Raw_CheckStale();

  // The mask is kept and then applied to each item; after a record that is no measurement it is 0
  // and the whole toolbar is disabled.
  m_ulEnableMask = ulMask;
  for (int i = 0; i < MeasureItem_Count; ++i)
  {
    const bool bEnable = (ulMask >> i) & 1u;
    if (QAction *pclAction = Raw_ItemAction(i))
      pclAction->setEnabled(bEnable);
    else if (QWidget *pclWidget = Raw_ItemWidget(i))
      pclWidget->setEnabled(bEnable);
  }
}

void CWidgetViewMeasurement::Slot_Raw_CheckStale()
{
  // Only live pictures go stale; a stored measurement is as old as it says.
  bool bStale = false;
  bool bLive = false;
  bool bHeld = false;
  // Only view 1 with its spectrum showing can be live. isVisibleTo keeps the check going while the
  // window itself is hidden.
  if (m_pclDoc && m_pclDoc->Data() && m_pclDoc->ActiveView() == 1 && m_pclSpectrum->isVisibleTo(this))
  {
    QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(m_pclDoc->m_ulSelectedDevice);
    bLive = pclInstance && pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Live;
    // A lost or stale link marks the picture at once, without waiting for the time limit below.
    bStale = bLive && (!pclInstance->Is_Connected() || pclInstance->Is_Stale());
    // A picture the operator holds still is not stale for want of new data.
    bHeld = bLive && pclInstance->Is_JobFrozen(m_stShownItem.AssignRecordNr);
  }
  if (bLive)
  {
    // The job's own data: no new measurement for longer than a few of its
    // periods (at least StaleLimitMs) marks the picture too, as a job that
    // failed or is held stops sending while its link stays up.
    constexpr qint64 StaleLimitMs = 5000;
    const qint64 tShown = m_pstShownRecord->stMeasurement.tMeasureTime;
    const quint32 ulJob = m_stShownItem.AssignRecordNr;
    // Another job, a first picture or a hold starts the clock anew and forgets the spacing. During
    // a hold this happens at each check, so the silence is counted from the end of the hold.
    if (ulJob != m_ulStaleJob || !m_clSinceNewData.isValid() || bHeld)
    {
      m_ulStaleJob = ulJob;
      m_tStaleLast = tShown;
      m_llStaleSpacing = 0;
      m_bStaleAfterHold = bHeld;
      m_clSinceNewData.start();
    }
    else if (tShown != m_tStaleLast)
    {
      // The first picture after a hold is as far from the held one as the
      // hold lasted: that says nothing of the job's pace.
      m_llStaleSpacing = tShown > m_tStaleLast && !m_bStaleAfterHold ? tShown - m_tStaleLast : 0;
      m_bStaleAfterHold = false;
      m_tStaleLast = tShown;
      m_clSinceNewData.start();
    }
    // The job's set period is used only if it runs periodically and is the job on display;
    // otherwise it would set a limit for some other job.
    const StructMonitorAssignRecord &stAssign = m_pclDoc->Data()->astJobCopy[1].stJobCfg.stCfg.stAssignRecord;
    const bool bPeriodic =
        (stAssign.ucRunType & AssignRunType_ScheduleMask) == AssignRunType_Periodic && stAssign.AssignRecordNr == ulJob;
    const qint64 llPeriod = std::max({m_llStaleSpacing, qint64(m_pstShownRecord->stMeasurement.ulDuration),
                                      bPeriodic ? qMax<qint64>(0, stAssign.tPeriod) : qint64(0)});
    // Three periods may pass, but never less than 5 seconds: a period of 1000 ms gives a limit of
    // 5000 ms, one of 4000 ms gives 12000 ms.
    const qint64 llLimit = qMax(StaleLimitMs, 3 * llPeriod);
    m_llStaleLimit = llLimit;
    // Job number 0 stands for no job, so time alone can't make such a picture stale.
    bStale = bStale || (ulJob != 0 && m_clSinceNewData.elapsed() > llLimit);
    if (!m_pclStaleTimer->isActive())
      m_pclStaleTimer->start();
  }
  else
  {
    m_pclStaleTimer->stop();
    // An invalid clock makes the next live picture start over instead of counting the time spent
    // in another view.
    m_clSinceNewData.invalidate();
  }
  if (bStale)
  {
    const qint64 tLast = m_pstShownRecord->stMeasurement.tMeasureTime;
    const QString clstrText =
        tr("No new data since %1: the picture is stale")
            .arg(QDateTime::fromMSecsSinceEpoch(tLast, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (m_pclStale->text() != clstrText)
      m_pclStale->setText(clstrText);
    // The colours are set again at each check while the banner is due, so a changed colour scheme
    // reaches it with the next tick.
    QPalette clPalette = m_pclStale->palette();
    clPalette.setColor(QPalette::Window,
                       m_eScheme == CColorScheme::Scheme_Dark ? QColor(0x8a, 0x5a, 0x00) : QColor(0xff, 0xd8, 0x66));
    clPalette.setColor(QPalette::WindowText, m_eScheme == CColorScheme::Scheme_Dark ? Qt::white : Qt::black);
    m_pclStale->setPalette(clPalette);
  }
  if (m_pclStale->isVisibleTo(this) != bStale)
    m_pclStale->setVisible(bStale);
}

void CWidgetViewMeasurement::Raw_Show_Overload(bool bSpectrum)
{
  // The receiver said its input went beyond its range while it measured the
  // shown spectrum: its levels are not valid, wherever it was measured.
  const StructMonitorMeasurement &stM = m_pstShownRecord->stMeasurement;
  // bSpectrum is tested first, so the spectrum flags of a record shown as something else don't
  // count.
  const bool bOverload = bSpectrum && (stM.stSpectrum.ulFlags & MEASUREMENT_FLAG_OVERLOAD) != 0;
  if (bOverload)
  {
    const QString clstrText = tr("Overload: the receiver's input went beyond its range, the levels of this "
                                 "measurement are not valid");
    if (m_pclOverload->text() != clstrText)
      m_pclOverload->setText(clstrText);
    QPalette clPalette = m_pclOverload->palette();
    clPalette.setColor(QPalette::Window,
                       m_eScheme == CColorScheme::Scheme_Dark ? QColor(0x9a, 0x1c, 0x1c) : QColor(0xff, 0xa8, 0xa0));
    clPalette.setColor(QPalette::WindowText, m_eScheme == CColorScheme::Scheme_Dark ? Qt::white : Qt::black);
    m_pclOverload->setPalette(clPalette);
  }
  if (m_pclOverload->isVisibleTo(this) != bOverload)
    m_pclOverload->setVisible(bOverload);
}

// ---- types and command codes --------------------------------------------------------

void CWidgetViewMeasurement::Slot_SetType(int lType)
{
  if (lType == m_lToolBarType)
    return;
  m_lToolBarType = lType;
  // The toolbar is filled before the update, since the update sets the enabled state of the items
  // and has to find the new ones.
  Raw_Fill_ToolBar(lType);
  Raw_Update_View();
}

// Without such a combo box in the toolbar the command has no effect.
void CWidgetViewMeasurement::Raw_SetSelector(int iItem, int iIndex)
{
  if (auto *pclCombo = Raw_Item<QComboBox>(iItem))
    pclCombo->setCurrentIndex(iIndex);
}

// Sorts the command codes: those outside 14 to 29 go on to the spectrum widget, 15 clears the view
// even without a toolbar, and 28 and 29 are ignored here. The rest act on toolbar items and need
// the toolbar.
void CWidgetViewMeasurement::Slot_Spectrum_Action(int lType)
{
  if (lType < 14 || lType > 29)
  {
    m_pclSpectrum->Slot_Spectrum_Action(lType);
    return;
  }
  if (lType == 28 || lType == 29)
    return;
  if (lType == 15)
  {
    Raw_ViewJob_Clear();
    return;
  }
  if (!m_pclToolBar)
    return;
  switch (lType)
  {
  case 14:
    // The button is flipped first because the slots called after it read its checked state as the
    // wanted value; the same holds for codes 16, 19 and 21.
    Raw_InvertItem(MeasureItem_Freeze);
    if (m_lToolBarType == 1)
      Raw_ViewJob_Freeze();
    break;
  case 16:
    Raw_InvertItem(MeasureItem_Peak);
    Raw_ViewJob_Peak();
    break;
  case 17:
    Raw_Dialog_Snr();
    break;
  case 18:
    Raw_Dialog_Bandwidth();
    break;
  case 19:
    Raw_InvertItem(MeasureItem_Hold);
    Raw_ViewJob_ShowMinMaxHold();
    break;
  case 20:
    Raw_Dialog_Time(MeasureItem_HoldSlider, 610, tr("Min/Max hold: Time for gathering data"),
                    tr("Specify the time from when the values are to be used:"));
    break;
  case 21:
    Raw_InvertItem(MeasureItem_Avg);
    Raw_ViewJob_ShowAvg();
    break;
  case 22:
    Raw_Dialog_Time(MeasureItem_AvgSlider, 600, tr("Average spectrum: Time for averaging"),
                    tr("Set the time for how long the values are to be averaged:"));
    break;
  case 23:
    Raw_SetSelector(MeasureItem_Style, 1);
    break;
  case 24:
    Raw_SetSelector(MeasureItem_Style, 0);
    break;
  case 25:
  case 26:
  case 27:
    // Codes 25, 26 and 27 become the selector's entries 0, 1 and 2.
    Raw_SetSelector(MeasureItem_Tool, lType - 25);
    break;
  default:
    break;
  }
}

// ---- option slots -------------------------------------------------------------------

void CWidgetViewMeasurement::Raw_Store_Options(const StructSettingsData &s)
{
  // The document takes all view options in one call, so callers change one field in a copy of the
  // current settings and pass the whole copy. The caller must have tested the document.
  m_pclDoc->Raw_Set_ViewOptions(s.lSpectrumStyle, s.lActiveTool, s.bMinMaxHold != 0, s.lMinMaxHoldTime,
                                s.bAvgMinMax != 0, s.lAvgTime, s.lPeakFinder != 0, s.lPeakMinSnr, s.lPeakMinBw);
}

void CWidgetViewMeasurement::Raw_ViewJob_Style(int lIndex)
{
  // m_bUpdating is set while this class changes a control itself; returning here keeps such a
  // change from being taken for the operator's. The other option slots test it for the same
  // reason.
  if (m_bUpdating || !m_pclDoc)
    return;
  StructSettingsData s = m_pclDoc->Settings();
  s.lSpectrumStyle = lIndex;
  Raw_Store_Options(s);
  // Sent after storing, so a receiver that looks into the document finds the new style.
  emit Signal_XYView_SetType(lIndex);
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Raw_ViewJob_Tool(int lIndex)
{
  if (m_bUpdating || !m_pclDoc)
    return;
  // A record that is no measurement counts as sub kind 0. The tool can be changed only while a
  // spectrum is shown, and an index other than 1 or 2 means no tool.
  const quint8 ucSubKind =
      m_pstShownRecord->eKind == MonitorFileFormat_Measurement ? m_pstShownRecord->stMeasurement.ucSubKind : quint8(0);
  if (ucSubKind < MeasurementSubKind_SpectrumAvg || ucSubKind > MeasurementSubKind_SpectrumFind)
    return;
  emit Signal_ViewMeasurement_Tool_Change(lIndex == 1 || lIndex == 2 ? lIndex : 0);
  emit Signal_Update_Menu();
}

// Shared by the three sliders: the member pointer names the setting, and pfnText makes the text of
// the label beside the slider. An unchanged value returns early, so nothing is stored again and
// the label stays as it is.
void CWidgetViewMeasurement::Raw_Store_Value(qint32 StructSettingsData::*pField, int lValue, int iLabel,
                                             QString (*pfnText)(int))
{
  if (m_bUpdating || !m_pclDoc)
    return;
  StructSettingsData s = m_pclDoc->Settings();
  if (s.*pField == lValue)
    return;
  s.*pField = lValue;
  Raw_Store_Options(s);
  if (auto *pclLabel = Raw_Item<QLabel>(iLabel))
    pclLabel->setText(pfnText(lValue));
}

void CWidgetViewMeasurement::Raw_ViewJob_MinMaxHold(int lValue)
{
  Raw_Store_Value(&StructSettingsData::lMinMaxHoldTime, lValue, MeasureItem_HoldLabel, &Raw_HoldLabelText);
}

void CWidgetViewMeasurement::Raw_ViewJob_Avg(int lValue)
{
  Raw_Store_Value(&StructSettingsData::lAvgTime, lValue, MeasureItem_AvgLabel, &Raw_AvgLabelText);
}

void CWidgetViewMeasurement::Raw_ViewJob_Peak_Snr(int lValue)
{
  Raw_Store_Value(&StructSettingsData::lPeakMinSnr, lValue, MeasureItem_SnrLabel, &Raw_SnrText);
}

void CWidgetViewMeasurement::Raw_ViewJob_Peak_BanwWidth(QString clstrText)
{
  if (!m_pclDoc)
    return;
  // Not while the field shows a fraction of a Hz in error.
  const qint32 lBandwidth = Raw_BandwidthFromText(clstrText);
  if (lBandwidth < 1 || Shown_GroupsInError(Raw_Item<QLineEdit>(MeasureItem_Bandwidth)))
    return;
  StructSettingsData s = m_pclDoc->Settings();
  // Setting the field from the stored value ends here, as nothing has changed.
  if (s.lPeakMinBw == lBandwidth)
    return;
  s.lPeakMinBw = lBandwidth;
  Raw_Store_Options(s);
}

void CWidgetViewMeasurement::Raw_ViewJob_ShowMinMaxHold()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  StructSettingsData s = m_pclDoc->Settings();
  s.bMinMaxHold = Raw_ItemChecked(MeasureItem_Hold) ? 1 : 0;
  Raw_Store_Options(s);
  // The hold controls can be used only while hold is on. The slider is then set from the document,
  // so it shows the time that is really kept there.
  Raw_EnableItems({MeasureItem_HoldBox, MeasureItem_HoldSlider, MeasureItem_HoldLabel}, s.bMinMaxHold != 0);
  if (auto *pclSlider = Raw_Item<QAbstractSlider>(MeasureItem_HoldSlider))
    pclSlider->setValue(m_pclDoc->Settings().lMinMaxHoldTime);
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Raw_ViewJob_ShowAvg()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  StructSettingsData s = m_pclDoc->Settings();
  s.bAvgMinMax = Raw_ItemChecked(MeasureItem_Avg) ? 1 : 0;
  Raw_Store_Options(s);
  // Same order as for hold: store, enable, then show the stored time.
  Raw_EnableItems({MeasureItem_AvgBox, MeasureItem_AvgSlider, MeasureItem_AvgLabel}, s.bAvgMinMax != 0);
  if (auto *pclSlider = Raw_Item<QAbstractSlider>(MeasureItem_AvgSlider))
    pclSlider->setValue(m_pclDoc->Settings().lAvgTime);
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Raw_ViewJob_Peak()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  StructSettingsData s = m_pclDoc->Settings();
  s.lPeakFinder = Raw_ItemChecked(MeasureItem_Peak) ? 1 : 0;
  Raw_Store_Options(s);
  Raw_EnableItems({MeasureItem_PeakBox, MeasureItem_SnrSlider, MeasureItem_Bandwidth}, s.lPeakFinder != 0);
  if (auto *pclSlider = Raw_Item<QAbstractSlider>(MeasureItem_SnrSlider))
    pclSlider->setValue(m_pclDoc->Settings().lPeakMinSnr);
  // Text and slider are both filled from the stored settings, which replaces an entry in the field
  // that was never accepted.
  if (auto *pclEdit = Raw_Item<QLineEdit>(MeasureItem_Bandwidth))
    pclEdit->setText(Raw_BandwidthText(m_pclDoc->Settings().lPeakMinBw));
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Raw_ViewJob_Freeze()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  m_pclDoc->Raw_Set_Freeze(Raw_ItemChecked(MeasureItem_Freeze) ? 1 : 0);
  // The button shows what was asked for, not what the device did. Slot_OptionChanged asks the
  // device and sets button, icon and title from its answer.
  Slot_OptionChanged();
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Raw_ViewJob_Clear()
{
  if (m_bUpdating || !m_pclDoc)
    return;
  m_pclDoc->Slot_ViewMeasurement_Clear(0, 0);
}

// A device or job number of 0 means that there is no live job, and a device that can't be found
// counts as not frozen.
bool CWidgetViewMeasurement::Raw_LiveViewFrozen() const
{
  if (!m_pclDoc || m_pclDoc->ActiveView() != 1)
    return false;
  quint32 ulDeviceNr = 0;
  quint32 ulJobNr = 0;
  m_pclDoc->Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
  QVirtualDeviceInstance *pclInstance = ulDeviceNr != 0 ? m_pclDoc->Raw_Get_Device(ulDeviceNr) : nullptr;
  return pclInstance && ulJobNr != 0 && pclInstance->Is_JobFrozen(ulJobNr);
}

void CWidgetViewMeasurement::Slot_OptionChanged()
{
  QAction *pclAction = Raw_ItemAction(MeasureItem_Freeze);
  if (!m_pclDoc || !pclAction)
    return;
  // Keeps the setChecked below from being taken for a click, which would send another freeze
  // request. It must be cleared again before the slot ends, or all option slots would stay deaf.
  m_bUpdating = true;
  quint32 ulDeviceNr = 0;
  quint32 ulJobNr = 0;
  m_pclDoc->Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
  QVirtualDeviceInstance *pclInstance = ulDeviceNr != 0 ? m_pclDoc->Raw_Get_Device(ulDeviceNr) : nullptr;
  const bool bFrozen = pclInstance && ulJobNr != 0 && pclInstance->Is_JobFrozen(ulJobNr);
  pclAction->setToolTip(bFrozen ? tr("Resume") : tr("Freeze"));
  if (m_bIconsBuilt)
  {
    // Icon and text show the action a click would take: a frozen view offers "Resume". Without
    // built icons the text stands in for them.
    pclAction->setIcon(m_aclIcon[bFrozen ? 1 : 0]);
    pclAction->setIconText(QString());
  }
  else
  {
    pclAction->setIcon(QIcon());
    pclAction->setIconText(bFrozen ? tr("Resume") : tr("Freeze"));
  }
  pclAction->setChecked(bFrozen);
  m_bUpdating = false;
  // The title tells a frozen view.
  if (m_lToolBarType == 0 || m_lToolBarType == 1)
    Raw_Update_View();
}

// ---- stepping -------------------------------------------------------------------------

void CWidgetViewMeasurement::Raw_Step_Measure(qint64 llOffset, bool bForward)
{
  if (!m_pclDoc)
    return;
  // The search starts from the shown item. The offset is in milliseconds, and 0 asks for the
  // neighbour in the given direction. An empty text means success; the new picture comes by way of
  // the document's update, not from here.
  const QString clstrError = m_pclDoc->Raw_Get_NextMeasurement(m_stShownItem, llOffset, bForward ? 1 : 0, 0, nullptr);
  if (!clstrError.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
}

namespace
{
// A marker no real offset can reach. Start and End both pass it, and only the direction tells them
// apart.
constexpr qint64 StepToEnd = std::numeric_limits<qint64>::min();
}

void CWidgetViewMeasurement::Raw_Step_Measure_Last()
{
  Raw_Step_Measure(0, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next()
{
  Raw_Step_Measure(0, true);
}
// Steps back pass a negative offset with bForward false, steps ahead a positive one with true; the
// two must agree. 5 minutes are 5 * 60 * 1000 = 300000.
void CWidgetViewMeasurement::Raw_Step_Measure_Last_10s()
{
  Raw_Step_Measure(-10000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Last_30s()
{
  Raw_Step_Measure(-30000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Last_60s()
{
  Raw_Step_Measure(-60000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Last_5m()
{
  Raw_Step_Measure(-300000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Last_10m()
{
  Raw_Step_Measure(-600000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Last_30m()
{
  Raw_Step_Measure(-1800000, false);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Start()
{
  Raw_Step_Measure(StepToEnd, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_10s()
{
  Raw_Step_Measure(10000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_30s()
{
  Raw_Step_Measure(30000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_60s()
{
  Raw_Step_Measure(60000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_5m()
{
  Raw_Step_Measure(300000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_10m()
{
  Raw_Step_Measure(600000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_Next_30m()
{
  Raw_Step_Measure(1800000, true);
}
void CWidgetViewMeasurement::Raw_Step_Measure_End()
{
  Raw_Step_Measure(StepToEnd, false);
}

// ---- popup slots ------------------------------------------------------------------------

void CWidgetViewMeasurement::Raw_Popup_Freeze()
{
  // The menu entry has no state of its own: it flips the toolbar's button, and the freeze slot
  // reads that.
  Raw_InvertItem(MeasureItem_Freeze);
  Raw_ViewJob_Freeze();
}

void CWidgetViewMeasurement::Raw_Popup_Csv_Export()
{
  if (!m_bUpdating && m_pclDoc)
    emit m_pclDoc->Signal_Export_Spectrum();
}

void CWidgetViewMeasurement::Raw_Popup_Search()
{
  if (!m_bUpdating && m_pclDoc)
    m_pclDoc->Slot_Search_Start();
}

// The menu slots from here on send command codes to Slot_Spectrum_Action, so a menu entry and the
// document's signal take the same path and the same checks.
void CWidgetViewMeasurement::Raw_Popup_Tool_None()
{
  Slot_Spectrum_Action(25);
}
void CWidgetViewMeasurement::Raw_Popup_Tool_WaterFall()
{
  Slot_Spectrum_Action(26);
}
void CWidgetViewMeasurement::Raw_Popup_Tool_RssiTime()
{
  Slot_Spectrum_Action(27);
}
void CWidgetViewMeasurement::Raw_Popup_PeakFinder()
{
  Slot_Spectrum_Action(16);
}
void CWidgetViewMeasurement::Raw_Popup_PeakFinder_SNR()
{
  Slot_Spectrum_Action(17);
}
void CWidgetViewMeasurement::Raw_Popup_PeakFinder_BW()
{
  Slot_Spectrum_Action(18);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_MinMaxHold_Togle()
{
  Slot_Spectrum_Action(19);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_MinMaxHold_Time()
{
  Slot_Spectrum_Action(20);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Average_Togle()
{
  Slot_Spectrum_Action(21);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Average_Time()
{
  Slot_Spectrum_Action(22);
}
// Codes 0 to 12 lie below the toolbar's range and are passed on to the spectrum widget, so these
// entries work without a toolbar.
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Add_V()
{
  Slot_Spectrum_Action(0);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Add_H()
{
  Slot_Spectrum_Action(1);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Next()
{
  Slot_Spectrum_Action(2);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Last()
{
  Slot_Spectrum_Action(3);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Cancel()
{
  Slot_Spectrum_Action(4);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Ok()
{
  Slot_Spectrum_Action(5);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Up()
{
  Slot_Spectrum_Action(6);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Down()
{
  Slot_Spectrum_Action(7);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Left()
{
  Slot_Spectrum_Action(8);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Right()
{
  Slot_Spectrum_Action(9);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Color_Next()
{
  Slot_Spectrum_Action(10);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Color_Last()
{
  Slot_Spectrum_Action(11);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Delete()
{
  Slot_Spectrum_Action(12);
}
// Style entry 1 is the line and entry 0 the filled curve, as codes 23 and 24 set them.
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Line()
{
  Slot_Spectrum_Action(23);
}
void CWidgetViewMeasurement::Raw_Popup_Spectrum_Filled()
{
  Slot_Spectrum_Action(24);
}

// ---- help and colours -----------------------------------------------------------------

// After the first saved job only: the bubble introduces the view, and
// covering the spectrum after every later job-editor session helps no one
// (the view's help button still shows it).
void CWidgetViewMeasurement::Slot_Show_Help()
{
  if (m_bSavedJobHelpShown || !m_pclDoc || !m_pclDoc->Raw_Get_ShowInitialHelp())
    return;
  // Set before the timer starts, so a second signal within the two seconds doesn't bring a second
  // bubble.
  m_bSavedJobHelpShown = true;
  QTimer::singleShot(2000, this, &CWidgetViewMeasurement::Slot_Raw_Show_Help);
}

void CWidgetViewMeasurement::Slot_Raw_Show_Help()
{
  // Asked again because help may have been switched off during the delay.
  if (m_pclDoc && m_pclDoc->Raw_Get_ShowInitialHelp())
    CDialogSeam::ShowWhatsThis(mapToGlobal(rect().center()), Raw_HelpText(), this);
}

void CWidgetViewMeasurement::Slot_Raw_UpdateColor()
{
  if (!m_pclToolBar)
    return;
  if (QWidget *pclButton = Raw_ItemWidget(MeasureItem_Help))
  {
    QPalette clPalette = pclButton->palette();
    clPalette.setColor(QPalette::Button,
                       QColor(m_eScheme == CColorScheme::Scheme_Dark ? QRgb(0x0082B9) : QRgb(0x9BC8E9)));
    pclButton->setPalette(clPalette);
    pclButton->update();
  }
  // A widget in a toolbar is shown or hidden through its action; hiding the button itself would
  // not last.
  if (QAction *pclAction = Raw_ItemAction(MeasureItem_Help))
    pclAction->setVisible(m_pclDoc && m_pclDoc->Raw_Get_ShowInitialHelp());
}

void CWidgetViewMeasurement::Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme)
{
  // Stored first because the colour slot reads it. That slot runs twice, now and 250 ms later, so
  // a palette change arriving in between is overwritten.
  m_eScheme = eScheme;
  Slot_Raw_UpdateColor();
  QTimer::singleShot(250, this, &CWidgetViewMeasurement::Slot_Raw_UpdateColor);
}

// A class derived from QWidget has to draw PE_Widget itself, or a style sheet's background and
// border would not appear.
void CWidgetViewMeasurement::paintEvent(QPaintEvent *pclEvent)
{
  Q_UNUSED(pclEvent);
  QStyleOption clOption;
  clOption.initFrom(this);
  QPainter clPainter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &clOption, &clPainter, this);
}
