/*
 * Holds the factory defaults of the settings record and the dialog that edits a copy of it in
 * stSettings. The caller fills stSettings before the first show, which creates the controls and
 * then loads them from the record. Ok reads the controls back and accepts only if each value could
 * be read; the caller then takes stSettings. The factory buttons change their own page's fields in
 * stSettings and write the whole record to the controls again. Widgets are reached through
 * numbered slots, so loading and reading depend on the same slot numbers as the creation code.
 */
#include "DlgSettings.h"

#include "CDialogSeam.h"
#include "QWidget/ShownSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

// Raw_InitSettingsData copies this table with the byte size of the target's aulColor, so it must
// not have fewer entries than that array.
const quint32 WaterFallJobColours[WATERFALL_JOB_COLOURS] = {
    0x202020, 0x000000, 0x000000, 0x000000, 0x000000, 0x444098,
    0x326A8B, 0xCECDF4, 0xFFE9A2, 0xFFDF78, 0xDA5E47, 0xECBB4B,
};

// Overwrites the whole record in place, so the pointer must not be null; Q_ASSERT checks that only
// in builds with assertions enabled. A field added to the record needs its default here, because
// the constructor and the factory buttons both take their values from this method.
void QDlgSettings::Raw_InitSettingsData(StructSettingsData *pstSettings)
{
  Q_ASSERT(pstSettings);
  StructSettingsData &st = *pstSettings;

  // Only the first power job gets values of its own; the others stay all zero. The waterfall jobs
  // below are handled the same way.
  std::memset(st.stPowerJob, 0, sizeof(st.stPowerJob));
  st.stPowerJob[0] = {SETTINGS_NO_JOB, -130, -50};
  st.fFontSize = 7.0f;
  // The value is a set of two bits: 1 turns on the range next to the Y-axis and leaves the one in
  // the diagram plane (bit 2) off.
  st.ucShowSdrArea = 1;
  st.ucShowNoiseLevel = 1;
  FillDefaultColorTable(st.aulSpectrumColor);

  static const quint32 aulXyDefault[SETTINGS_XY_COLOURS] = {
      0x000000, 0x000000, 0x000000, 0xA0A0A0, 0x000000, 0xFFFFFF,
      0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9, 0x202020, 0x000000,
  };
  std::memcpy(st.aulXyColor, aulXyDefault, sizeof(st.aulXyColor));

  std::memset(st.stWaterFallJob, 0, sizeof(st.stWaterFallJob));
  StructWaterFallJobCfg &stFirst = st.stWaterFallJob[0];
  stFirst.ulJob = SETTINGS_NO_JOB;
  stFirst.lView = 0;
  stFirst.bFollow = 1;
  stFirst.lContrast = -120;
  stFirst.lDynamic = 50;
  std::memcpy(stFirst.aulColor, WaterFallJobColours, sizeof(stFirst.aulColor));

  st.stDensity = {0, 1, 1, -128, -50};
  std::memset(st.aulDensityColor, 0, sizeof(st.aulDensityColor));

  st.lSpectrumStyle = 0;
  st.lActiveTool = 1;
  st.bAvgMinMax = 0;
  st.lAvgTime = 0;
  st.bMinMaxHold = 0;
  st.lMinMaxHoldTime = 0;
  st.lPeakFinder = 0;
  st.lPeakMinSnr = 10;
  st.lPeakMinBw = 10000;
  // Both carrier thresholds start at the lowest value their control can show, 3 dB and 1 Hz.
  st.lCarrierMinSnr = 3;
  st.lCarrierMinBandwidth = 1;

  // The line set's own defaults (visible colours, width 1): a zeroed set
  // would draw every auxiliary line invisible.
  st.stLineSet = StructSpectrumLineSet();
  st.stSearch = StructSearchEventData();

  st.lListSelectFromResultTool = 0;
  st.bExtendedKeyUpDown = 1;
}

namespace
{
// Positions of the three numbers in "00 MHz 000 kHz 000 Hz".
constexpr int BandwidthTextLength = 21;
} // namespace

// Creates no controls, so the caller can still replace stSettings before the first show loads it.
QDlgSettings::QDlgSettings(QWidget *pclParent, Qt::WindowFlags eFlags) : QDialog(pclParent, eFlags)
{
  // The caller fills the record; defaults keep an unfilled one from showing garbage.
  Raw_InitSettingsData(&stSettings);
  setWindowTitle(tr("Settings"));
}

// Deleting the layout also detaches it from the dialog, so the base class does not delete it a
// second time. The widgets are not owned by the layout; they go with their parent widgets. Before
// the first show the pointer is null and the delete does nothing.
QDlgSettings::~QDlgSettings()
{
  delete m_pclMainLayout;
}

// Returns a separate record, so a button can pick single defaults while the rest of stSettings
// stays untouched.
StructSettingsData QDlgSettings::Raw_FactorySettings()
{
  StructSettingsData stFactory;
  Raw_InitSettingsData(&stFactory);
  return stFactory;
}

// Splits the value into groups of three digits: 12345678 becomes "12 MHz 345 kHz 678 Hz". The
// limits keep the MHz part at two digits, so the text keeps a fixed length. A translation must
// keep the length and the digit positions too, since Raw_ParseBandwidth reads at fixed offsets.
QString QDlgSettings::FormatBandwidth(int iBandwidth)
{
  const int iValue = iBandwidth < 1 ? 1 : qMin(iBandwidth, MaxBandwidth);
  return tr("%1 MHz %2 kHz %3 Hz")
      .arg(iValue / 1000000, 2, 10, QLatin1Char('0'))
      .arg((iValue % 1000000) / 1000, 3, 10, QLatin1Char('0'))
      .arg(iValue % 1000, 3, 10, QLatin1Char('0'));
}

// Reads the digit groups at offsets 0, 7 and 15; the unit texts between them are not compared.
// lBandwidth is written only on success. The largest text gives 99999999, which fits an int.
bool QDlgSettings::Raw_ParseBandwidth(const QString &clstrText, qint32 &lBandwidth)
{
  // An input mask leaves empty places out of the text, so any gap shortens it.
  if (clstrText.size() != BandwidthTextLength)
    return false;
  // Each character is tested because toInt alone would also accept a sign or surrounding blanks,
  // such as "+12".
  const auto fnDigits = [&clstrText](int iFrom, int iCount, int &iValue)
  {
    const QString clstrPart = clstrText.mid(iFrom, iCount);
    for (const QChar cDigit : clstrPart)
      if (cDigit < QLatin1Char('0') || cDigit > QLatin1Char('9'))
        return false;
    iValue = clstrPart.toInt();
    return true;
  };
  int iMHz = 0, iKHz = 0, iHz = 0;
  if (!fnDigits(0, 2, iMHz) || !fnDigits(7, 3, iKHz) || !fnDigits(15, 3, iHz))
    return false;
  // All zeros would give 0 Hz; the lower limit turns that into 1, the same minimum FormatBandwidth
  // shows.
  lBandwidth = qMax(1, iMHz * 1000000 + iKHz * 1000 + iHz);
  return true;
}

// The new row becomes the target of each following Raw_AddToRow call. The page layout owns it;
// m_clRows only keeps a pointer.
QHBoxLayout *QDlgSettings::Raw_NewRow(QVBoxLayout *pclPage)
{
  auto *pclRow = new QHBoxLayout;
  pclPage->addLayout(pclRow);
  m_clRows.append(pclRow);
  return pclRow;
}

// Needs at least one earlier Raw_NewRow, because it takes the last row of a list that must not be
// empty.
void QDlgSettings::Raw_AddToRow(int iSlot, QWidget *pclWidget)
{
  m_clSlots.Set_Widget(iSlot, pclWidget);
  m_clRows.last()->addWidget(pclWidget);
}

// Can also rebuild an existing dialog: it drops the old layout, rows and slots first. The new
// controls hold only their start values until ApplySettingsToWidgets runs.
void QDlgSettings::CreateWidgets()
{
  // The old layout has to go first, since Qt refuses a second layout on a widget that already has
  // one. Its nested rows are deleted with it, so the pointers in m_clRows must be cleared as well.
  delete m_pclMainLayout;
  m_pclMainLayout = nullptr;
  m_clRows.clear();
  m_clSlots.Raw_Reset();

  // Controls are created as children of the dialog; adding them to a row inside a tab page moves
  // them to that page.
  const auto fnLabel = [this](int iSlot, const QString &clstrText)
  { Raw_AddToRow(iSlot, new QLabel(clstrText, this)); };
  const auto fnCheck = [this](int iSlot, const QString &clstrTip)
  {
    auto *pclCheck = new QCheckBox(this);
    pclCheck->setToolTip(clstrTip);
    connect(pclCheck, &QCheckBox::stateChanged, this, &QDlgSettings::Raw_Check_Dummy);
    Raw_AddToRow(iSlot, pclCheck);
  };
  const auto fnDefault = [this](int iSlot, void (QDlgSettings::*pfnSlot)())
  {
    auto *pclButton = new QPushButton(tr("Factory default"), this);
    pclButton->setToolTip(tr("Set settings back to factory default"));
    // Push buttons in a dialog are auto-default by default, so Enter in an entry field could press
    // one. For that reason it is switched off for the Ok and Cancel buttons too.
    pclButton->setAutoDefault(false);
    connect(pclButton, &QPushButton::clicked, this, pfnSlot);
    Raw_AddToRow(iSlot, pclButton);
  };

  m_pclMainLayout = new QVBoxLayout;
  Raw_NewRow(m_pclMainLayout);
  auto *pclTabs = new QTabWidget(this);
  pclTabs->setToolTip(tr("Settings"));
  Raw_AddToRow(Slot_Tabs, pclTabs);
  const auto fnPage = [pclTabs](const QString &clstrTitle)
  {
    auto *pclPage = new QWidget(pclTabs);
    auto *pclLayout = new QVBoxLayout(pclPage);
    pclTabs->addTab(pclPage, clstrTitle);
    return pclLayout;
  };

  // General
  QVBoxLayout *pclGeneral = fnPage(tr("General"));
  Raw_NewRow(pclGeneral);
  fnLabel(Slot_FontLabel, tr("Font size:"));
  auto *pclFont = new QShownDoubleSpinBox(this);
  pclFont->setToolTip(tr("Font size"));
  // A stored size outside 1 to 160 is moved to the nearest limit when it is loaded, and Ok then
  // stores that limit.
  pclFont->setRange(1, 160);
  pclFont->setSingleStep(1);
  pclFont->setValue(7);
  pclFont->setSuffix(tr(" pt"));
  Raw_AddToRow(Slot_FontSize, pclFont);
  pclGeneral->addSpacing(10);
  pclGeneral->addStretch(1);
  Raw_NewRow(pclGeneral);
  fnDefault(Slot_GeneralDefault, &QDlgSettings::Raw_General_Default_Button);

  // Spectrum
  QVBoxLayout *pclSpectrum = fnPage(tr("Spectrum"));
  Raw_NewRow(pclSpectrum);
  fnLabel(Slot_NoiseLabel, tr("Show marking of the determined noise level:"));
  fnCheck(Slot_NoiseLevel, tr("Show marking of the determined noise level"));
  Raw_NewRow(pclSpectrum);
  fnLabel(Slot_SdrAxisLabel, tr("Show reliability range next to the Y-axis:"));
  fnCheck(Slot_SdrAxis, tr("Show reliability range next to the Y-axis"));
  Raw_NewRow(pclSpectrum);
  fnLabel(Slot_SdrPlaneLabel, tr("Show reliability range in diagram plane:"));
  fnCheck(Slot_SdrPlane, tr("Show reliability range in diagram plane"));
  pclSpectrum->addSpacing(10);
  Raw_NewRow(pclSpectrum);
  fnLabel(Slot_CarrierLabel, tr("Double-click for carrier detection:"));
  fnLabel(Slot_SnrLabel, tr("SNR:"));
  auto *pclSnr = new QShownSpinBox(this);
  pclSnr->setToolTip(tr("Minimum Signal to Noise Ratio"));
  pclSnr->setRange(3, 60);
  pclSnr->setSingleStep(1);
  pclSnr->setValue(3);
  pclSnr->setSuffix(tr(" dB"));
  Raw_AddToRow(Slot_CarrierSnr, pclSnr);
  fnLabel(Slot_BandwidthLabel, tr("Bandwidth:"));
  auto *pclBandwidth = new QLineEdit(this);
  pclBandwidth->setToolTip(tr("Minimum signal bandwidth"));
  pclBandwidth->setAlignment(Qt::AlignHCenter);
  // H is itself a mask character (a hexadecimal digit), so it is escaped to appear as a plain
  // letter. The digit places must line up with the text from FormatBandwidth.
  const QString clstrMask = tr("99 M\\Hz 999 k\\Hz 999 \\Hz");
  pclBandwidth->setInputMask(clstrMask);
  Shown_TakeDecimalMarkInGroups(pclBandwidth);
  // The mask's backslashes are measured but never displayed, which leaves the entry a little wider
  // than its text.
  pclBandwidth->setMinimumWidth(pclBandwidth->fontMetrics().horizontalAdvance(clstrMask) + 10);
  pclBandwidth->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  Raw_AddToRow(Slot_CarrierBandwidth, pclBandwidth);
  pclSpectrum->addSpacing(10);
  pclSpectrum->addStretch(1);
  Raw_NewRow(pclSpectrum);
  fnDefault(Slot_SpectrumDefault, &QDlgSettings::Raw_Spectrum_Default_Button);

  // Sql List
  QVBoxLayout *pclSqlList = fnPage(tr("Sql List"));
  Raw_NewRow(pclSqlList);
  fnLabel(Slot_ListSelectLabel, tr("When choosing the measurement from the results tool:"));
  auto *pclCombo = new QComboBox(this);
  pclCombo->setToolTip(tr("How does the display of the SQL list with measurements change when a measurement is "
                          "selected from the result tool?"));
  pclCombo->setEditable(false);
  // The item's position is the value stored in lListSelectFromResultTool, so inserting or
  // reordering items would change the meaning of saved settings. New items belong at the end.
  pclCombo->addItems({tr("Collapse redudant list items and center measurement"), tr("Center measurement"),
                      tr("Ensures that the measurement is visible")});
  pclCombo->setMaxVisibleItems(3);
  pclCombo->setCurrentIndex(0);
  connect(pclCombo, &QComboBox::currentIndexChanged, this, &QDlgSettings::Raw_Combo_Dummy);
  Raw_AddToRow(Slot_ListSelect, pclCombo);
  Raw_NewRow(pclSqlList);
  fnLabel(Slot_UpDownLabel, tr("Selects with up/down key the next/last measurement:"));
  fnCheck(Slot_UpDown, tr("When this option is activated, the selection of the next/last source node is avoided and "
                          "instead the measurement behind it is selected.\nUsing the Shift key for the up/down keys "
                          "restores normal behavior."));
  m_clRows.last()->addStretch(1);
  pclSqlList->addSpacing(10);
  Raw_NewRow(pclSqlList);
  fnDefault(Slot_SqlListDefault, &QDlgSettings::Raw_SqlLIst_Default_Button);

  // Ok / Cancel
  m_pclMainLayout->addSpacing(20);
  Raw_NewRow(m_pclMainLayout);
  auto *pclOk = new QPushButton(tr("Ok"), this);
  pclOk->setToolTip(tr("Accept and use the new setting."));
  pclOk->setDefault(false);
  pclOk->setAutoDefault(false);
  connect(pclOk, &QPushButton::clicked, this, &QDlgSettings::Raw_Button_Ok);
  Raw_AddToRow(Slot_Ok, pclOk);
  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Cancel current settings"));
  pclCancel->setAutoDefault(false);
  connect(pclCancel, &QPushButton::clicked, this, &QDialog::reject);
  Raw_AddToRow(Slot_Cancel, pclCancel);

  m_clSlots.Raw_SetLabelColumn({Slot_FontLabel});
  m_clSlots.Raw_SetLabelColumn({Slot_NoiseLabel, Slot_SdrAxisLabel, Slot_SdrPlaneLabel, Slot_CarrierLabel});
  m_clSlots.Raw_SetLabelColumn({Slot_ListSelectLabel, Slot_UpDownLabel});

  setLayout(m_pclMainLayout);
}

// Copies stSettings into the controls and replaces whatever the user has typed. Needs the controls
// from CreateWidgets.
void QDlgSettings::ApplySettingsToWidgets()
{
  m_clSlots.Set_Building(true);
  // Font size keeps its fraction: the integer path would round it away.
  if (auto *pclFont = qobject_cast<QDoubleSpinBox *>(Widget(Slot_FontSize)))
    pclFont->setValue(stSettings.fFontSize);
  else
    m_clSlots.Raw_SetWidgetValue(Slot_FontSize, int(stSettings.fFontSize));
  m_clSlots.Raw_SetWidgetValue(Slot_NoiseLevel, int(stSettings.ucShowNoiseLevel));
  // The two boxes share one field: the value 3 ticks both, 2 only the one for the diagram plane.
  m_clSlots.Raw_SetWidgetValue(Slot_SdrAxis, (stSettings.ucShowSdrArea & 0x01) != 0);
  m_clSlots.Raw_SetWidgetValue(Slot_SdrPlane, (stSettings.ucShowSdrArea & 0x02) != 0);
  m_clSlots.Raw_SetWidgetValue(Slot_CarrierSnr, int(stSettings.lCarrierMinSnr));
  // A stored value below 1 appears as 1 Hz, and Ok then saves it as 1.
  m_clSlots.Raw_SetWidgetValue(Slot_CarrierBandwidth, FormatBandwidth(stSettings.lCarrierMinBandwidth));
  if (auto *pclCombo = qobject_cast<QComboBox *>(Widget(Slot_ListSelect)))
    pclCombo->setCurrentIndex(stSettings.lListSelectFromResultTool);
  else
    m_clSlots.Raw_SetWidgetValue(Slot_ListSelect, int(stSettings.lListSelectFromResultTool));
  m_clSlots.Raw_SetWidgetValue(Slot_UpDown, int(stSettings.bExtendedKeyUpDown));
  // The controls now hold values from the record, so a mark left by an earlier failed read no
  // longer applies.
  for (int iSlot : {Slot_FontSize, Slot_NoiseLevel, Slot_SdrAxis, Slot_SdrPlane, Slot_CarrierSnr, Slot_CarrierBandwidth,
                    Slot_ListSelect, Slot_UpDown})
    m_clSlots.Raw_MarkValue(iSlot, true);
  m_clSlots.Set_Building(false);
}

// Values go straight into stSettings, control by control. When the bandwidth is refused, the font
// size, display options and SNR before it have already been taken over.
bool QDlgSettings::ReadSettingsFromWidgets()
{
  // Each step reads one control; an unreadable one is marked and ends the
  // read, the later fields keep their values.
  const auto fnStep = [this](int iSlot, bool bRead)
  {
    m_clSlots.Raw_MarkValue(iSlot, bRead);
    return bRead;
  };
  int iValue = 0;

  stSettings.fFontSize = 0;
  if (auto *pclFont = qobject_cast<QDoubleSpinBox *>(Widget(Slot_FontSize)))
    stSettings.fFontSize = float(pclFont->value());
  else if (!fnStep(Slot_FontSize, m_clSlots.Raw_GetWidgetValue(Slot_FontSize, iValue)))
    return false;
  else
    stSettings.fFontSize = float(iValue);
  fnStep(Slot_FontSize, true);

  // The bits are only added below, so the field has to start from 0 or an unticked box could never
  // clear its bit.
  stSettings.ucShowSdrArea = 0;
  stSettings.ucShowNoiseLevel = 0;
  if (!fnStep(Slot_NoiseLevel, m_clSlots.Raw_GetWidgetValue(Slot_NoiseLevel, iValue)))
    return false;
  stSettings.ucShowNoiseLevel = iValue != 0 ? 1 : 0;
  if (!fnStep(Slot_SdrAxis, m_clSlots.Raw_GetWidgetValue(Slot_SdrAxis, iValue)))
    return false;
  if (iValue != 0)
    stSettings.ucShowSdrArea |= 0x01;
  if (!fnStep(Slot_SdrPlane, m_clSlots.Raw_GetWidgetValue(Slot_SdrPlane, iValue)))
    return false;
  if (iValue != 0)
    stSettings.ucShowSdrArea |= 0x02;

  stSettings.lCarrierMinSnr = 0;
  if (!fnStep(Slot_CarrierSnr, m_clSlots.Raw_GetWidgetValue(Slot_CarrierSnr, iValue)))
    return false;
  stSettings.lCarrierMinSnr = iValue;

  // A bandwidth with an empty place, or with a fraction of a Hz typed, is
  // refused rather than stored as a value nothing can use.
  QString clstrBandwidth;
  qint32 lBandwidth = 0;
  // The tests run from left to right and stop at the first failure, so only text that was read and
  // has no group error is parsed. The result goes to a local variable first; a refused entry
  // leaves lCarrierMinBandwidth as it was.
  if (!fnStep(Slot_CarrierBandwidth,
              m_clSlots.Raw_GetWidgetValue(Slot_CarrierBandwidth, clstrBandwidth) &&
                  !Shown_GroupsInError(qobject_cast<QLineEdit *>(Widget(Slot_CarrierBandwidth))) &&
                  Raw_ParseBandwidth(clstrBandwidth, lBandwidth)))
    return false;
  stSettings.lCarrierMinBandwidth = lBandwidth;

  stSettings.lListSelectFromResultTool = 0;
  stSettings.bExtendedKeyUpDown = 0;
  if (auto *pclCombo = qobject_cast<QComboBox *>(Widget(Slot_ListSelect)))
    iValue = pclCombo->currentIndex();
  else if (!m_clSlots.Raw_GetWidgetValue(Slot_ListSelect, iValue))
    return fnStep(Slot_ListSelect, false);
  fnStep(Slot_ListSelect, true);
  stSettings.lListSelectFromResultTool = iValue;

  if (!fnStep(Slot_UpDown, m_clSlots.Raw_GetWidgetValue(Slot_UpDown, iValue)))
    return false;
  stSettings.bExtendedKeyUpDown = iValue != 0 ? 1 : 0;
  return true;
}

// The number check comes first, so when it refuses a field stSettings is not touched at all.
// Either failure ends in the same message and keeps the dialog open for a correction.
void QDlgSettings::Raw_Button_Ok()
{
  // A number field in error is refused first, brought forward with its tab.
  if (!Shown_RefuseNumbersInError(this) && ReadSettingsFromWidgets())
  {
    accept();
    return;
  }
  CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Please correct value!"), QMessageBox::Ok);
}

void QDlgSettings::Raw_Check_Dummy(int) {}

void QDlgSettings::Raw_Combo_Dummy(int) {}

// The order matters: reading the controls after setting the default would overwrite it with the
// old font size. The result of the read is ignored on purpose of the reset: a refused bandwidth
// keeps its stored value, which then replaces the bad text.
void QDlgSettings::Raw_General_Default_Button()
{
  const StructSettingsData stFactory = Raw_FactorySettings();
  ReadSettingsFromWidgets(); // keeps the other pages' unsaved changes
  stSettings.fFontSize = stFactory.fFontSize;
  ApplySettingsToWidgets();
}

// Follows the same read, replace and write-back order as the General button. Afterwards the noise
// level and the Y-axis range are ticked, the plane range is not, the SNR shows 3 dB and the
// bandwidth "00 MHz 000 kHz 001 Hz".
void QDlgSettings::Raw_Spectrum_Default_Button()
{
  const StructSettingsData stFactory = Raw_FactorySettings();
  ReadSettingsFromWidgets();
  stSettings.ucShowNoiseLevel = stFactory.ucShowNoiseLevel;
  stSettings.ucShowSdrArea = stFactory.ucShowSdrArea;
  stSettings.lCarrierMinSnr = stFactory.lCarrierMinSnr;
  stSettings.lCarrierMinBandwidth = stFactory.lCarrierMinBandwidth;
  ApplySettingsToWidgets();
}

void QDlgSettings::Raw_SqlLIst_Default_Button()
{
  // Reads nothing back: unsaved changes on every page return to stSettings.
  const StructSettingsData stFactory = Raw_FactorySettings();
  // The defaults select the first list item (index 0) and tick the up/down option.
  stSettings.lListSelectFromResultTool = stFactory.lListSelectFromResultTool;
  stSettings.bExtendedKeyUpDown = stFactory.bExtendedKeyUpDown;
  ApplySettingsToWidgets();
}

// Creation must come before loading, because loading looks the controls up in their slots. Later
// shows return early and leave the controls as they are.
void QDlgSettings::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  if (m_pclMainLayout != nullptr)
    return;
  CreateWidgets();
  ApplySettingsToWidgets();
  // Controls added to a shown dialog become visible only with the next
  // event pass; the size follows them then.
  QTimer::singleShot(0, this, &QWidget::adjustSize);
}
