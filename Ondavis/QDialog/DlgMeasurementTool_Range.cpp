/*
 * Builds its controls on the first show from the public fields, which the caller fills after
 * construction, and writes them back when "Start" passes its checks. Raw_CreateGui files the
 * widgets under slot numbers, and the handlers find them again through Raw_Slot by number and
 * type. Preset buttons carry their number as object name, so one handler serves a whole row
 * through Raw_SenderNumber. The start time is held to the data limits by its editor's range or,
 * where that range was widened for typing, by a delayed check. Raw_Button_Ok gathers plain values,
 * Raw_Check judges them, and a refused input changes no field.
 */
#include "DlgMeasurementTool_Range.h"

#include "CDialogSeam.h"
#include "QWidget/HzSpinBox.h"
#include "QWidget/ShownSpinBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Wait after the last change of the start time before Raw_CheckDateTime pulls it back inside the
// data limits.
constexpr int CHECK_DELAY_MS = 3000;
constexpr qint64 HOUR_MS = 3600000;
constexpr qint64 DAY_MS = 86400000;

// One preset button of the duration row or the shift row. The tables' order is the order on screen
// and of the slots counted up from RangeSlot_FastFirst and RangeSlot_ShiftFirst, so a new entry
// needs the loop bounds and the slot numbers changed too.
struct StructRangeButton
{
  // Untranslated: the table macro only marks the text, and Raw_CreateGui passes it through tr().
  // The context given in the table has to stay the class name or the lookup finds no translation.
  const char *pszCaption;
  const char *pszToolTip; // null: none
  int iSeconds;           // also the button's object name
};

// Duration presets; "24h" is one second short of a day, as the duration
// editor ends at 23:59:59.
const StructRangeButton astFastRange[8] = {
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1m"), QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 minute"),
     60},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "5m"), QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "5 minutes"),
     300},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "10m"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "10 minutes"), 600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "30m"), nullptr, 1800},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1h"), QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "one hour"),
     3600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "6h"), QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "six hours"),
     21600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "12h"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "twelf hours"), 43200},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "24h"), QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "one day"),
     86399},
};

// Shifts of the start time in seconds, negative for back. The five backward ones come first, as
// Raw_CreateGui puts a gap before index 5.
const StructRangeButton astShift[10] = {
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "<-1d"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 day back"), -86400},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "<-1h"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 hor back"), -3600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "<-30m"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "30 minutes back"), -1800},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "<-10m"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "10 minutes back"), -600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "<-1m"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 minute back"), -60},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1m ->"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 minute forward"), 60},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "10m ->"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "10 minutes forward"), 600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "30m ->"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "30 minutes forward"), 1800},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1h ->"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 hor forward"), 3600},
    {QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1d ->"),
     QT_TRANSLATE_NOOP("CDlgMeasurementTool_Range", "1 day forward"), 86400},
};

// Step sizes in Hz. Raw_Combo_SpinStep reads the chosen text back as a number, so each entry must
// be plain digits.
const char *const apszSteps[] = {"25000", "16000", "12500", "8000", "6250", "4000",
                                 "3125",  "2000",  "1000",  "500",  "250",  "125"};
// Counted from 0. It has to name the same step that Raw_CreateGui gives the editors at first, so
// inserting an entry above it means moving this too.
constexpr int STEP_DEFAULT_INDEX = 8; // "1000"

// The zone is passed explicitly because the call without one yields local time, while the start
// editor works in UTC.
QDateTime Raw_Utc(qint64 tMs)
{
  return QDateTime::fromMSecsSinceEpoch(tMs, QTimeZone::utc());
}
} // namespace

// Makes only the timer; the controls wait for showEvent. The timer has no parent, as the
// unique_ptr owns it.
CDlgMeasurementTool_Range::CDlgMeasurementTool_Range() : QDialog(nullptr), m_pclCheckTimer(std::make_unique<QTimer>())
{
  // Single shot, so a burst of changes that keeps restarting it ends in one check.
  m_pclCheckTimer->setSingleShot(true);
  m_pclCheckTimer->setInterval(CHECK_DELAY_MS);
  m_pclCheckTimer->setTimerType(Qt::VeryCoarseTimer);
  connect(m_pclCheckTimer.get(), &QTimer::timeout, this, &CDlgMeasurementTool_Range::Raw_CheckDateTime);
}

// The layout is also a child of the dialog; deleting it here takes it off the child list, so the
// base class does not delete it again. It is null if the dialog was never shown, and the delete
// then does nothing.
CDlgMeasurementTool_Range::~CDlgMeasurementTool_Range()
{
  m_clSlots.Raw_Reset();
  delete m_pclLayout;
}

// ---- pure rules -------------------------------------------------------------------

QTime CDlgMeasurementTool_Range::Raw_SpanToTime(qint64 llSpanMs)
{
  // QTime ends before 24:00, so 86400000 ms and more become 23:59:59. What remains is below a day
  // and fits the int cast; -5 ms becomes 00:00:00.
  if (llSpanMs >= DAY_MS)
    return QTime(23, 59, 59);
  return QTime::fromMSecsSinceStartOfDay(int(qMax<qint64>(0, llSpanMs)));
}

bool CDlgMeasurementTool_Range::Raw_StartLimits(const QDateTime &clFirst, const QDateTime &clLast, QDateTime &clMin,
                                                QDateTime &clMax)
{
  // The plain limits are set first, so both outputs are filled on each path that returns false,
  // with invalid times passed on as they are.
  clMin = clFirst;
  clMax = clLast;
  if (!clFirst.isValid() || !clLast.isValid())
    return false;
  const QDateTime clFirstUtc = clFirst.toUTC();
  const QDateTime clLastUtc = clLast.toUTC();
  // Within one hour, or over a span of an hour or more, the limits stay as they are. Data from
  // 10:50 to 11:10 is widened: changing the hour of 10:55 to 11 gives 11:55 for a moment, which a
  // limit of 11:10 would not let through.
  if (clFirstUtc.msecsTo(clLastUtc) >= HOUR_MS || clFirstUtc.time().hour() == clLastUtc.time().hour())
    return false;
  // In the example the limits become 10:00:00 and 11:59:59. Raw_CheckDateTime later applies the
  // real ones, 10:50 and 11:10.
  clMin = QDateTime(clFirstUtc.date(), QTime(clFirstUtc.time().hour(), 0, 0), QTimeZone::utc());
  clMax = QDateTime(clLastUtc.date(), QTime(clLastUtc.time().hour(), 59, 59), QTimeZone::utc());
  return true;
}

// Works on plain values without touching a widget. The first failure returns at once, and clChoice
// is written only after the last check.
QString CDlgMeasurementTool_Range::Raw_Check(const StructRangeToolInput &stInput, StructRangeToolChoice &clChoice)
{
  // A default QTime is invalid, so a duration editor that could not be read ends here as well.
  if (!stInput.clTimeRange.isValid())
    return tr("Range is invalid!");
  if (!stInput.clStartTime.isValid())
    return tr("Start time is invalid!");
  // Both stay 0 in mode 0, which parses no frequency; an accepted dialog then hands back 0 for
  // both.
  quint64 a = 0;
  quint64 b = 0;
  // Both ends belong to the allowed range.
  const auto Inside = [&stInput](quint64 ullValue)
  { return ullValue >= stInput.ullFrequencyMin && ullValue <= stInput.ullFrequencyMax; };
  if (stInput.lFrequencyMode == 1)
  {
    if (!QHzSpinBox::Raw_Parse(stInput.clstrStart, a))
      return tr("Start frequency is invalid!");
    if (!QHzSpinBox::Raw_Parse(stInput.clstrStop, b))
      return tr("Stop frequency is invalid!");
    if (!Inside(a))
      return tr("Start frequency not in allowed range!");
    if (!Inside(b))
      return tr("Stop frequency not in allowed range!");
    // Refused unless the caller permits a range of zero width.
    if (a == b && !stInput.bAllowEqualFrequency)
      return tr("Equal frequency!");
  }
  else if (stInput.lFrequencyMode == 2)
  {
    if (!QHzSpinBox::Raw_Parse(stInput.clstrStart, a))
      return tr("Center-frequency is invalid!");
    if (!Inside(a))
      return tr("Center-frequency not in allowed range!");
  }
  // Whole seconds count: 999 ms divides to 0 and is refused, 1000 ms passes.
  if (stInput.clTimeRange.msecsSinceStartOfDay() / 1000 < 1)
    return tr("Range is null!");
  clChoice.clTimeRange = stInput.clTimeRange;
  clChoice.clStartTime = stInput.clStartTime;
  // In mode 1 the two may be entered in either order: 7100000 and 7000000 come back as start
  // 7000000 and stop 7100000.
  clChoice.ullFrequencyStart = qMin(a, b);
  clChoice.ullFrequencyStop = qMax(a, b);
  return QString();
}

// ---- set-up -----------------------------------------------------------------------

void CDlgMeasurementTool_Range::showEvent(QShowEvent *pclEvent)
{
  // Remembered before the build, because Raw_CreateGui sets m_pclLayout. A later show keeps the
  // existing controls and does not read the public fields into them again.
  const bool bBuild = m_pclLayout == nullptr;
  if (bBuild)
    Raw_CreateGui();
  QDialog::showEvent(pclEvent);
  if (bBuild)
  {
    // Widgets made while the dialog is being shown would appear only later;
    // the hidden ones of the frequency mode stay hidden.
    for (int i = 0; i < RangeSlot_Count; ++i)
      if (auto *pclWidget = Raw_Slot<QWidget>(i);
          pclWidget && !pclWidget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        pclWidget->show();
  }
  adjustSize();
}

// Appends an empty row below the earlier ones, so the order of calls is the order on screen. The
// main layout must exist already and takes ownership of the row.
QHBoxLayout *CDlgMeasurementTool_Range::Raw_NewRow()
{
  auto *pclRow = new QHBoxLayout();
  m_clRows.append(pclRow);
  m_pclLayout->addLayout(pclRow);
  return pclRow;
}

void CDlgMeasurementTool_Range::Raw_CreateGui()
{
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();
  m_clRows.clear();
  // Installs itself as the dialog's layout. From here on the pointer is not null, which keeps
  // showEvent from building twice.
  m_pclLayout = new QVBoxLayout(this);
  if (!clstrTitle.isEmpty())
    setWindowTitle(clstrTitle);

  // Rows 1 and 2: the header and the frequencies.
  auto *pclInfo = new QLabel(clstrInfo, this);
  m_clSlots.Set_Widget(RangeSlot_Info, pclInfo);
  Raw_NewRow()->addWidget(pclInfo);

  QHBoxLayout *pclRow = Raw_NewRow();
  auto *pclStartLabel = new QLabel(this);
  m_clSlots.Set_Widget(RangeSlot_StartLabel, pclStartLabel);
  pclRow->addWidget(pclStartLabel);
  QHzSpinBox *apclEditor[2] = {};
  QLabel *apclUnit[2] = {};
  const char *apszEditorTip[2] = {QT_TR_NOOP("Action Start frequency"), QT_TR_NOOP("Action Stop frequency")};
  for (int i = 0; i < 2; ++i)
  {
    if (i == 1)
    {
      auto *pclStopLabel = new QLabel(this);
      m_clSlots.Set_Widget(RangeSlot_StopLabel, pclStopLabel);
      pclRow->addWidget(pclStopLabel);
    }
    apclEditor[i] = new QHzSpinBox(this);
    apclEditor[i]->setToolTip(tr(apszEditorTip[i]));
    apclEditor[i]->setRange(ullFrequencyMin, ullFrequencyMax);
    // Matches the default entry of the step list. The list's signal is connected only after its
    // index is set, so Raw_Combo_SpinStep does not run during the build.
    apclEditor[i]->setSingleStep(1000);
    apclEditor[i]->setValue(0);
    m_clSlots.Set_Widget(i == 0 ? RangeSlot_Start : RangeSlot_Stop, apclEditor[i]);
    pclRow->addWidget(apclEditor[i]);
    apclUnit[i] = new QLabel(tr("Hz"), this);
    pclRow->addWidget(apclUnit[i]);
    pclRow->addSpacing(10);
  }
  auto *pclStep = new QComboBox(this);
  pclStep->setToolTip(tr("Step size of spin buttons"));
  pclStep->setEditable(false);
  pclStep->setMaxVisibleItems(10);
  for (const char *pszStep : apszSteps)
    pclStep->addItem(QLatin1String(pszStep));
  pclStep->setCurrentIndex(STEP_DEFAULT_INDEX);
  m_clSlots.Set_Widget(RangeSlot_Step, pclStep);
  pclRow->addWidget(pclStep);
  pclRow->addSpacing(20);
  connect(pclStep, &QComboBox::currentIndexChanged, this, &CDlgMeasurementTool_Range::Raw_Combo_SpinStep);

  auto *pclRecord = new QPushButton(tr("Record range"), this);
  pclRecord->setToolTip(tr("Set full record frequency range"));
  // The object names "1" and "2" are what Raw_Button_Range_Frequency tells the two buttons apart
  // by.
  pclRecord->setObjectName(QStringLiteral("1"));
  auto *pclSelected = new QPushButton(tr("Selected"), this);
  pclSelected->setToolTip(tr("Set selected record frequency range"));
  pclSelected->setObjectName(QStringLiteral("2"));
  // A frequency of 0 on either side means nothing is selected.
  pclSelected->setEnabled(ullSelectedStart != 0 && ullSelectedStop != 0);
  for (QPushButton *pclButton : {pclRecord, pclSelected})
  {
    connect(pclButton, &QPushButton::clicked, this, &CDlgMeasurementTool_Range::Raw_Button_Range_Frequency);
    pclRow->addWidget(pclButton);
  }
  m_clSlots.Set_Widget(RangeSlot_RecordRange, pclRecord);
  m_clSlots.Set_Widget(RangeSlot_Selected, pclSelected);

  // The frequency mode.
  switch (lFrequencyMode)
  {
  case 0:
    // Relies on the slots from StartLabel to Step being consecutive and all filled by now, as the
    // lookup is used without a null check. The unit labels have no slot and are hidden on their
    // own.
    for (int i = RangeSlot_StartLabel; i <= RangeSlot_Step; ++i)
      Raw_Slot<QWidget>(i)->hide();
    for (QLabel *pclUnit : apclUnit)
      pclUnit->hide();
    break;
  case 1:
    pclStartLabel->setText(tr("Start frequency"));
    apclEditor[0]->setValue(ullFrequencyStart);
    Raw_Slot<QLabel>(RangeSlot_StopLabel)->setText(tr("Stop frequency"));
    apclEditor[1]->setValue(ullFrequencyStop);
    break;
  case 2:
    pclStartLabel->setText(tr("Center frequency"));
    apclEditor[0]->setValue(ullFrequencyStart);
    Raw_Slot<QWidget>(RangeSlot_StopLabel)->hide();
    apclEditor[1]->hide();
    apclUnit[1]->hide();
    break;
  default:
    break;
  }

  // Rows 3 and 4: the duration.
  m_pclLayout->addSpacing(10);
  pclRow = Raw_NewRow();
  for (int i = 0; i < 8; ++i)
  {
    auto *pclButton = new QPushButton(tr(astFastRange[i].pszCaption), this);
    if (astFastRange[i].pszToolTip)
      pclButton->setToolTip(tr(astFastRange[i].pszToolTip));
    pclButton->setObjectName(QString::number(astFastRange[i].iSeconds));
    connect(pclButton, &QPushButton::clicked, this, &CDlgMeasurementTool_Range::Raw_Button_Range_FastAccess);
    m_clSlots.Set_Widget(RangeSlot_FastFirst + i, pclButton);
    pclRow->addWidget(pclButton);
  }
  pclRow = Raw_NewRow();
  auto *pclDurationLabel = new QLabel(tr("Time range hh:mm:ss"), this);
  m_clSlots.Set_Widget(RangeSlot_DurationLabel, pclDurationLabel);
  pclRow->addWidget(pclDurationLabel);
  auto *pclDuration = new QTimeEdit(this);
  pclDuration->setToolTip(tr("Range in hours:minutes (hh:mm:ss)"));
  pclDuration->setDisplayFormat(QStringLiteral("hh:mm:ss"));
  // An unset duration shows as 00:00:00, which Raw_Check refuses until the user picks one.
  pclDuration->setTime(clTimeRange.isValid() ? clTimeRange : QTime(0, 0, 0));
  m_clSlots.Set_Widget(RangeSlot_Duration, pclDuration);
  pclRow->addWidget(pclDuration);

  // Row 5: the start.
  m_pclLayout->addSpacing(10);
  pclRow = Raw_NewRow();
  auto *pclStartTimeLabel = new QLabel(tr("Start data & time YYYY-MM-DD hh:mm:ss"), this);
  m_clSlots.Set_Widget(RangeSlot_StartTimeLabel, pclStartTimeLabel);
  pclRow->addWidget(pclStartTimeLabel);
  auto *pclStart = new QDateTimeEdit(this);
  pclStart->setToolTip(tr("Start date time (YYYY-MM-DD hh:mm:ss)"));
  pclStart->setTimeSpec(Qt::UTC);
  pclStart->setDateTime(clStartTime);
  QDateTime clMin;
  QDateTime clMax;
  // Only widened limits need the later check; otherwise the editor's own range, set below, holds
  // the start.
  if (Raw_StartLimits(clDataStart, clDataEnd, clMin, clMax))
  {
    // Typing needs room: the limits are pulled in again after the change.
    connect(pclStart, &QDateTimeEdit::dateTimeChanged, this, &CDlgMeasurementTool_Range::Raw_dateTimeChanged);
    connect(pclStart, &QDateTimeEdit::editingFinished, this, &CDlgMeasurementTool_Range::Raw_CheckDateTime);
  }
  // Without data limits the editor keeps its default range.
  if (clMin.isValid() && clMax.isValid())
    pclStart->setDateTimeRange(clMin.toUTC(), clMax.toUTC());
  // Set once more now that the range stands, so a start outside it is moved to the nearer limit.
  pclStart->setDateTime(clStartTime.toUTC());
  pclStart->setDisplayFormat(tr("yyyy-MM-dd hh:mm:ss"));
  m_clSlots.Set_Widget(RangeSlot_StartTime, pclStart);
  pclRow->addWidget(pclStart);

  // Row 6: shifting the start.
  pclRow = Raw_NewRow();
  for (int i = 0; i < 10; ++i)
  {
    if (i == 5)
      pclRow->addSpacing(30);
    auto *pclButton = new QPushButton(tr(astShift[i].pszCaption), this);
    pclButton->setToolTip(tr(astShift[i].pszToolTip));
    pclButton->setObjectName(QString::number(astShift[i].iSeconds));
    connect(pclButton, &QPushButton::clicked, this, &CDlgMeasurementTool_Range::Raw_Button_RangeStartTime_FastAccess);
    m_clSlots.Set_Widget(RangeSlot_ShiftFirst + i, pclButton);
    pclRow->addWidget(pclButton);
  }

  // Row 7.
  m_pclLayout->addSpacing(10);
  pclRow = Raw_NewRow();
  auto *pclOk = new QPushButton(tr("Start"), this);
  pclOk->setToolTip(tr("Start to generate new summary"));
  connect(pclOk, &QPushButton::clicked, this, &CDlgMeasurementTool_Range::Raw_Button_Ok);
  m_clSlots.Set_Widget(RangeSlot_Ok, pclOk);
  pclRow->addWidget(pclOk);
  pclRow->addSpacing(30);
  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Stop here"));
  connect(pclCancel, &QPushButton::clicked, this, &CDlgMeasurementTool_Range::reject);
  m_clSlots.Set_Widget(RangeSlot_Cancel, pclCancel);
  pclRow->addWidget(pclCancel);

  m_clSlots.Set_Building(false);
  // Runs once control is back in the event loop, when the show event that called this build has
  // finished.
  QTimer::singleShot(0, this, &CDlgMeasurementTool_Range::Raw_SetFocus);
}

// ---- slots ------------------------------------------------------------------------

bool CDlgMeasurementTool_Range::Raw_SenderNumber(qint64 &llNumber) const
{
  // sender() is null when a slot is called directly instead of through a signal; the handlers then
  // do nothing. llNumber is left untouched on failure.
  const auto *pclButton = qobject_cast<const QPushButton *>(sender());
  if (!pclButton)
    return false;
  bool bOk = false;
  const qint64 llRead = pclButton->objectName().toLongLong(&bOk, 10);
  if (!bOk)
    return false;
  llNumber = llRead;
  return true;
}

void CDlgMeasurementTool_Range::Raw_Button_Range_FastAccess()
{
  qint64 llSeconds = 0;
  auto *pclDuration = Raw_Slot<QTimeEdit>(RangeSlot_Duration);
  if (!Raw_SenderNumber(llSeconds) || !pclDuration || llSeconds < 0)
    return;
  // Splits into hours and minutes and sets the seconds to 0: 1800 gives 00:30:00, 21600 gives
  // 06:00:00. The hour is capped at 23 because QTime is invalid from 24 on.
  pclDuration->setTime(QTime(int(qMin<qint64>(llSeconds / 3600, 23)), int((llSeconds % 3600) / 60), 0));
}

void CDlgMeasurementTool_Range::Raw_Button_RangeStartTime_FastAccess()
{
  qint64 llSeconds = 0;
  auto *pclStart = Raw_Slot<QDateTimeEdit>(RangeSlot_StartTime);
  // Without data limits there is nowhere to move to.
  if (!Raw_SenderNumber(llSeconds) || !pclStart || !clDataStart.isValid() || !clDataEnd.isValid())
    return;
  // The shift starts from what the editor shows, not from clStartTime, so repeated clicks add up.
  QDateTime clTime = pclStart->dateTime().toUTC().addSecs(llSeconds);
  // Held to the data limits themselves, not to the widened ones. With data ending at 12:00, one
  // hour forward from 11:30 gives 12:30 and is set to 12:00.
  if (clTime < clDataStart)
    clTime = clDataStart;
  else if (clTime > clDataEnd)
    clTime = clDataEnd;
  pclStart->setDateTime(clTime.toUTC());
}

void CDlgMeasurementTool_Range::Raw_Button_Range_Frequency()
{
  qint64 llWhich = 0;
  auto *pclStart = Raw_Slot<QHzSpinBox>(RangeSlot_Start);
  auto *pclStop = Raw_Slot<QHzSpinBox>(RangeSlot_Stop);
  if (!Raw_SenderNumber(llWhich) || !pclStart || !pclStop)
    return;
  if (llWhich == 1)
  {
    pclStart->setValue(ullFrequencyMin);
    pclStop->setValue(ullFrequencyMax);
  }
  else if (llWhich == 2)
  {
    pclStart->setValue(ullSelectedStart);
    pclStop->setValue(ullSelectedStop);
  }
}

void CDlgMeasurementTool_Range::Raw_Combo_SpinStep(int lIndex)
{
  Q_UNUSED(lIndex);
  auto *pclStep = Raw_Slot<QComboBox>(RangeSlot_Step);
  bool bOk = false;
  // Without the list the flag stays false, and the editors keep their step.
  const quint64 ullStep = pclStep ? pclStep->currentText().toULongLong(&bOk) : 0;
  if (!bOk)
    return;
  for (int iSlot : {int(RangeSlot_Start), int(RangeSlot_Stop)})
    if (auto *pclEditor = Raw_Slot<QHzSpinBox>(iSlot))
      pclEditor->setSingleStep(ullStep);
}

void CDlgMeasurementTool_Range::Raw_SetFocus()
{
  // Compares the fields as the caller filled them, not the editors, to focus the button that
  // matches the range given.
  const int iSlot = ullFrequencyStart == ullSelectedStart && ullFrequencyStop == ullSelectedStop
                        ? RangeSlot_Selected
                        : RangeSlot_RecordRange;
  if (auto *pclButton = Raw_Slot<QWidget>(iSlot))
    pclButton->setFocus(Qt::OtherFocusReason);
}

void CDlgMeasurementTool_Range::Raw_dateTimeChanged(QDateTime datetime)
{
  Q_UNUSED(datetime);
  // Starting a running timer begins the wait anew, so the check comes 3 seconds after the last
  // change and not in the middle of typing. Leaving the editor or pressing Enter runs it at once
  // through editingFinished.
  m_pclCheckTimer->start();
}

void CDlgMeasurementTool_Range::Raw_CheckDateTime()
{
  auto *pclStart = Raw_Slot<QDateTimeEdit>(RangeSlot_StartTime);
  if (pclStart && clDataStart.isValid() && clDataEnd.isValid())
  {
    const QDateTime clTime = pclStart->dateTime();
    if (clTime < clDataStart)
      pclStart->setDateTime(clDataStart.toUTC());
    else if (clTime > clDataEnd)
      pclStart->setDateTime(clDataEnd.toUTC());
  }
  // Must come last: setDateTime above emits dateTimeChanged, which starts the timer again through
  // Raw_dateTimeChanged, and a stop placed before it would leave a needless second check pending.
  m_pclCheckTimer->stop();
}

// Takes new data limits in ms since the epoch, also while the dialog is open; a start outside them
// is then moved by the editor. Before the first show only the fields change, and Raw_CreateGui
// uses them later.
void CDlgMeasurementTool_Range::Update_NewLocation_Time(uint ulLocationNumber, qlonglong tTimeStart, qlonglong tTimeEnd)
{
  Q_UNUSED(ulLocationNumber);
  clDataStart = Raw_Utc(tTimeStart);
  clDataEnd = Raw_Utc(tTimeEnd);
  if (auto *pclStart = Raw_Slot<QDateTimeEdit>(RangeSlot_StartTime))
    pclStart->setDateTimeRange(clDataStart, clDataEnd);
}

void CDlgMeasurementTool_Range::Raw_Button_Ok()
{
  // The dialog stays open while a number box is in error.
  if (Shown_RefuseNumbersInError(this))
    return;
  StructRangeToolInput stInput;
  if (auto *pclDuration = Raw_Slot<QTimeEdit>(RangeSlot_Duration))
    stInput.clTimeRange = pclDuration->time();
  if (auto *pclStart = Raw_Slot<QDateTimeEdit>(RangeSlot_StartTime))
    stInput.clStartTime = pclStart->dateTime().toUTC();
  stInput.lFrequencyMode = lFrequencyMode;
  // The text is passed on, not the value, as Raw_Check does the parsing and reports unreadable
  // input itself.
  if (auto *pclStart = Raw_Slot<QHzSpinBox>(RangeSlot_Start))
    stInput.clstrStart = pclStart->text();
  if (auto *pclStop = Raw_Slot<QHzSpinBox>(RangeSlot_Stop))
    stInput.clstrStop = pclStop->text();
  stInput.ullFrequencyMin = ullFrequencyMin;
  stInput.ullFrequencyMax = ullFrequencyMax;
  stInput.bAllowEqualFrequency = bAllowEqualFrequency;
  StructRangeToolChoice stChoice;
  const QString clstrError = Raw_Check(stInput, stChoice);
  if (!clstrError.isEmpty())
  {
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), clstrError, QMessageBox::Ok);
    return;
  }
  // Reached only when all checks passed, so the caller's fields change together or not at all.
  // accept() comes last because the caller reads them once it ends the modal run.
  clTimeRange = stChoice.clTimeRange;
  clStartTime = stChoice.clStartTime;
  ullFrequencyStart = stChoice.ullFrequencyStart;
  ullFrequencyStop = stChoice.ullFrequencyStop;
  accept();
}
