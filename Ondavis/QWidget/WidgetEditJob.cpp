/*
 * Builds the job editor's widgets and wires them to the slots that react to the operator. The
 * constructor sets up the edit data and the links to the document; the widgets themselves come
 * into being at the first show. Raw_CreateGui puts them into a slot table indexed by EnumEditSlot,
 * which the rest of the editor reaches through Widget, lays them out for the current orientation,
 * and then passes the data to the widgets and back once. m_bUpdating is true during that build, so
 * that the centre field's text handler does not take it for typing. Layouts and containers are
 * noted in lists, because a rebuild has to clear them before it starts again.
 */
#include "WidgetEditJob.h"

#include "CDialogSeam.h"
#include "FrequencySpinBox.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDialog/DlgRecordExtra.h"
#include "QVirtualDeviceInstance.h"
#include "RecordTexts.h"
#include "SlotPanelParts.h"
#include "WrapLineLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace
{
// Our own 24 x 24 state icons: one green bar (fits), three bars (segments),
// a red cross (unusable).
QIcon DrawStateIcon(EnumEditJobIcon eIcon)
{
  // A new QImage holds undefined pixels, so it is filled with transparency before anything is
  // painted on it.
  QImage clImage(24, 24, QImage::Format_ARGB32_Premultiplied);
  clImage.fill(Qt::transparent);
  QPainter p(&clImage);
  p.setRenderHint(QPainter::Antialiasing);
  switch (eIcon)
  {
  case EditJobIcon_Fits:
    p.fillRect(QRectF(3, 9, 18, 6), QColor(0x2E, 0xA0, 0x3C));
    break;
  case EditJobIcon_Segmented:
    // Three squares 6 pixels wide start at x = 2, 9 and 16, which leaves a gap of one pixel
    // between them and ends at 22, inside the 24 pixel image.
    p.fillRect(QRectF(2, 9, 6, 6), QColor(0x2E, 0xA0, 0x3C));
    p.fillRect(QRectF(9, 9, 6, 6), QColor(0x2C, 0x6F, 0xB7));
    p.fillRect(QRectF(16, 9, 6, 6), QColor(0x8E, 0x3C, 0xB0));
    break;
  case EditJobIcon_Unusable:
    p.setPen(QPen(QColor(0xD0, 0x2A, 0x20), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(19, 19));
    p.drawLine(QPointF(19, 5), QPointF(5, 19));
    break;
  }
  // The painter has to release the image before it is copied into the pixmap; its destructor would
  // run only after the return expression.
  p.end();
  return QIcon(QPixmap::fromImage(clImage));
}

} // namespace

// Works without a document: the connections to it and the taking of its presets are then skipped,
// and the rest of the setup is the same.
QWidgetEditJob::QWidgetEditJob(COndavisDoc *pclDoc) : QWidget(nullptr), m_pclDoc(pclDoc)
{
  m_pstData = new StructEditJobData;
  m_pstData->aclIcons[EditJobIcon_Fits] = DrawStateIcon(EditJobIcon_Fits);
  m_pstData->aclIcons[EditJobIcon_Segmented] = DrawStateIcon(EditJobIcon_Segmented);
  m_pstData->aclIcons[EditJobIcon_Unusable] = DrawStateIcon(EditJobIcon_Unusable);
  m_eScheme = m_clScheme.Current();
  // The table gets its full length now, because Raw_CreateGui assigns by index and does not
  // append. Until then Widget returns null for every slot.
  for (int i = 0; i < EditSlot_Count; ++i)
    m_clSlots.append(nullptr);
  connect(&m_clScheme, &CColorScheme::Signal_SchemeChanged, this, &QWidgetEditJob::Slot_Raw_colorSchemeChanged);
  // As long as the link waits for the recorder's answer to an upload.
  m_clSaveLimit.setSingleShot(true);
  // 30 seconds, given in milliseconds. As the timer is single shot, one start gives at most one
  // expiry.
  m_clSaveLimit.setInterval(30000);
  connect(&m_clSaveLimit, &QTimer::timeout, this,
          [this]()
          {
            // The save may have been settled before the timeout is delivered; without this test an
            // expiry would answer a save that no longer exists.
            if (m_stSave.bActive)
              Raw_Save_Answered(true);
          });
  if (m_pclDoc)
  {
    connect(m_pclDoc, &COndavisDoc::Signal_EditJob_SetBySdr, this, &QWidgetEditJob::Slot_Set_Job_Default);
    connect(m_pclDoc, &COndavisDoc::Signal_EditJob, this, &QWidgetEditJob::Slot_Set_Job);
    // The one link that runs from the editor to the document: it reports the end of the edit,
    // while the others bring orders and changes from the document.
    connect(this, &QWidgetEditJob::Signal_EditJob_End, m_pclDoc, &COndavisDoc::Slot_EditJob_End);
    connect(m_pclDoc, &COndavisDoc::Signal_Stop_Edit, this, &QWidgetEditJob::Slot_Stop_Edit);
    connect(m_pclDoc, &COndavisDoc::Signal_HelpOptionChanged, this, &QWidgetEditJob::Slot_Raw_UpdateColor);
    // Has to be in place before the first show, since Raw_CreateGui looks up the matching preset's
    // name in this list.
    m_pstData->clPresets = m_pclDoc->Data()->clRecordPresets;
  }
}

// The edit data is a plain owning pointer and is freed here. The child widgets are deleted later,
// by the QWidget base.
QWidgetEditJob::~QWidgetEditJob()
{
  delete m_pstData;
  m_pstData = nullptr;
}

// A slot out of range, such as -1 or 20, gives null just as an unbuilt one does. The entries are
// QPointers, so a widget deleted elsewhere also reads as null and not as a dangling pointer.
QObject *QWidgetEditJob::Widget(int iSlot) const
{
  if (iSlot < 0 || iSlot >= m_clSlots.size())
    return nullptr;
  return m_clSlots[iSlot].data();
}

void QWidgetEditJob::showEvent(QShowEvent *pclEvent)
{
  // The main layout doubles as the mark that the widgets exist: the first show builds them, later
  // shows keep them with their contents.
  if (!m_pclMainLayout)
    Raw_CreateGui();
  QWidget::showEvent(pclEvent);
}

// ---- building ------------------------------------------------------------------

void QWidgetEditJob::Raw_CreateGui()
{
  // The former value is put back at the end, not plain false, so that a rebuild inside another
  // update does not end that update early.
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  SlotPanel_Clear(m_clSlots, EditSlot_Count, m_clRows, m_clGroups, m_clContainers);
  // A QWidget accepts one layout only. The old one must be gone before the new one is created on
  // this widget, or Qt would refuse the new one. On the first build the pointer is null and the
  // delete does nothing.
  delete m_pclMainLayout;
  m_pclMainLayout = new QVBoxLayout(this);

  const bool bHorizontal = m_eOrientation == Qt::Horizontal;
  // Creates a combo box, fills it and enters it in its slot. Callers connect the signals after it
  // returns, so that choosing the first item here calls no handler. An empty list leaves the index
  // at -1.
  const auto fnCombo = [this](int iSlot, const QStringList &clItems, const QString &clstrTip, bool bEditable)
  {
    auto *pclBox = new QComboBox(this);
    pclBox->setEditable(bEditable);
    pclBox->addItems(clItems);
    pclBox->setMaxVisibleItems(32);
    pclBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pclBox->setCurrentIndex(clItems.isEmpty() ? -1 : 0);
    pclBox->setToolTip(clstrTip);
    m_clSlots[iSlot] = pclBox;
    return pclBox;
  };
  const auto fnButton = [this](int iSlot, const QString &clstrText, const QString &clstrTip)
  {
    auto *pclButton = new QPushButton(clstrText, this);
    pclButton->setToolTip(clstrTip);
    m_clSlots[iSlot] = pclButton;
    return pclButton;
  };

  // Left empty here: its entries are filled in at the end of the build, when it is known which
  // preset equals the settings.
  QComboBox *pclPreset = fnCombo(EditSlot_Preset, {}, tr("Preset"), false);
  connect(pclPreset, &QComboBox::currentIndexChanged, this, &QWidgetEditJob::Slot_Raw_Combo_Preset);
  connect(fnButton(EditSlot_PresetSave, tr("Save Preset"), tr("Save current setting as preset")), &QPushButton::clicked,
          this, &QWidgetEditJob::Slot_Raw_Button_Preset_Save);
  connect(fnButton(EditSlot_PresetDelete, tr("Delete Preset"), tr("Delete selected preset")), &QPushButton::clicked,
          this, &QWidgetEditJob::Slot_Raw_Button_Preset_Delete);
  QComboBox *pclBandwidth =
      fnCombo(EditSlot_Bandwidth, {tr("BW: 1 MHz"), tr("BW: 5 MHz"), tr("BW: User defined")}, tr("Bandwidth"), true);
  // An editable box changes in two ways, by picking an item and by typing, so both signals are
  // connected. The handlers share one name, and qOverload selects the one that fits the signal's
  // argument.
  connect(pclBandwidth, qOverload<int>(&QComboBox::currentIndexChanged), this,
          qOverload<int>(&QWidgetEditJob::Slot_Raw_Combo_Bandwidth));
  connect(pclBandwidth, &QComboBox::currentTextChanged, this,
          qOverload<const QString &>(&QWidgetEditJob::Slot_Raw_Combo_Bandwidth));
  QComboBox *pclFft = fnCombo(EditSlot_Fft, {tr("FFT: 100Hz"), tr("FFT: 200 Hz"), tr("FFT: 3125"), tr("FFT: 6250")},
                              tr("Spectrum Bandwidth resolution"), false);
  connect(pclFft, &QComboBox::currentIndexChanged, this, &QWidgetEditJob::Slot_Raw_Combo_Fft);
  // Their lists follow the receiver, the centre and each other: sized to
  // their items, the two boxes (and the message beside them) would move
  // whenever a list gets a longer or shorter text. They keep the width of the
  // longest text a bandwidth or resolution takes ("12.451172 MHz").
  for (QComboBox *pclBox : {pclBandwidth, pclFft})
  {
    pclBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // "12.451172 MHz" has 13 characters: nine for the number, one blank and three for the unit.
    // The size policy above adds room for the state icon.
    pclBox->setMinimumContentsLength(13);
  }
  auto *pclMessage = new QLabel(this);
  pclMessage->setAlignment(Qt::AlignVCenter);
  m_clSlots[EditSlot_Message] = pclMessage;

  auto *pclBack = new QToolButton(this);
  pclBack->setToolTip(tr("Step back"));
  pclBack->setArrowType(bHorizontal ? Qt::LeftArrow : Qt::UpArrow);
  m_clSlots[EditSlot_StepBack] = pclBack;
  connect(pclBack, &QToolButton::clicked, this, &QWidgetEditJob::Slot_Raw_Button_Step_Minus);

  auto *pclCentre = new QFrequencySpinBox(this);
  pclCentre->setToolTip(tr("Center frequency"));
  pclCentre->setReadOnly(false);
  // The field works in MHz: 100000 is 100 GHz, the step of 0.1 is 100 kHz, and six decimals
  // resolve 1 Hz. The range has to precede setValue, because a QDoubleSpinBox starts with a
  // maximum of 99.99 and would cut 392.5 down to it.
  pclCentre->setRange(0.0, 100000.0);
  pclCentre->setSingleStep(0.1);
  pclCentre->setDecimals(6);
  pclCentre->setValue(392.5);
  pclCentre->setAccelerated(true);
  pclCentre->setGroupSeparatorShown(false);
  pclCentre->setSuffix(tr("MHz"));
  pclCentre->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  pclCentre->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  pclCentre->setStepType(QAbstractSpinBox::DefaultStepType);
  QFont clFont = pclCentre->font();
  // Scaled from the field's own font, so it follows the user's text size: 10 points become 23 in
  // the horizontal layout and 17 in the narrower vertical one.
  clFont.setPointSizeF(clFont.pointSizeF() * (bHorizontal ? 2.3 : 1.7));
  pclCentre->setFont(clFont);
  m_clSlots[EditSlot_Centre] = pclCentre;
  // Connected after setValue, so the starting value does not count as an input.
  connect(pclCentre, &QDoubleSpinBox::valueChanged, this, &QWidgetEditJob::Slot_Raw_SpinBox_Frequency_valueChanged);
  // A text that is no value changes no value: the check follows the text
  // into and out of its error.
  connect(pclCentre->findChild<QLineEdit *>(), &QLineEdit::textChanged, this,
          [this, pclCentre]()
          {
            // The check runs when the text enters an error, changes within it or leaves it; the
            // remembered state is what reveals the leaving. During an update no check is started,
            // but the state is still noted, so that the next typed character is compared with the
            // right one.
            const bool bInError = pclCentre->Raw_InError();
            if (!m_bUpdating && (bInError || m_bCentreInError))
              Raw_Gui_To_Data();
            m_bCentreInError = bInError;
          });

  auto *pclForward = new QToolButton(this);
  pclForward->setToolTip(tr("Step forward"));
  pclForward->setArrowType(bHorizontal ? Qt::RightArrow : Qt::DownArrow);
  m_clSlots[EditSlot_StepForward] = pclForward;
  connect(pclForward, &QToolButton::clicked, this, &QWidgetEditJob::Slot_Raw_Button_Step_Plus);

  m_clSlots[EditSlot_GainLabel] = new QLabel(tr("Gain:"), this);
  QComboBox *pclGain = fnCombo(EditSlot_Gain, {tr("0"), tr("10"), tr("20"), tr("28")}, tr("Gain level"), true);
  connect(pclGain, qOverload<int>(&QComboBox::currentIndexChanged), this,
          qOverload<int>(&QWidgetEditJob::Slot_Raw_Combo_Gain));
  connect(pclGain, &QComboBox::currentTextChanged, this,
          qOverload<const QString &>(&QWidgetEditJob::Slot_Raw_Combo_Gain));
  m_clSlots[EditSlot_AttenuatorLabel] = new QLabel(tr("Attn:"), this);
  QComboBox *pclAtt = fnCombo(EditSlot_Attenuator, {tr("0"), tr("10"), tr("20"), tr("30")}, tr("Attenuator"), true);
  connect(pclAtt, qOverload<int>(&QComboBox::currentIndexChanged), this,
          qOverload<int>(&QWidgetEditJob::Slot_Raw_Combo_Attenuator));
  connect(pclAtt, &QComboBox::currentTextChanged, this,
          qOverload<const QString &>(&QWidgetEditJob::Slot_Raw_Combo_Attenuator));

  auto *pclReliability = new QCheckBox(tr("View reliability range"), this);
  pclReliability->setToolTip(tr("Show reliability range in diagram plane"));
  // Bit 0 of the view options holds this choice. It is set before the connection below, so
  // restoring it does not look like a click.
  pclReliability->setChecked((m_pstData->ulViewOptions & 1) != 0);
  m_clSlots[EditSlot_Reliability] = pclReliability;
  connect(pclReliability, &QCheckBox::stateChanged, this, &QWidgetEditJob::Slot_Raw_Combo_ViewDynamic);
  auto *pclHdr = new QCheckBox(tr("HDR mode"), this);
  pclHdr->setToolTip(tr("Use HDR mode"));
  m_clSlots[EditSlot_Hdr] = pclHdr;
  connect(pclHdr, &QCheckBox::stateChanged, this, &QWidgetEditJob::Slot_Raw_Combo_HdrMode);

  connect(fnButton(EditSlot_Extra, tr("..."), tr("Extra settings")), &QPushButton::clicked, this,
          &QWidgetEditJob::Slot_Raw_Button_Extra);
  QPushButton *pclHelp = fnButton(EditSlot_Help, tr("?"), tr("Show help"));
  {
    const QFontMetrics clMetrics = pclHelp->fontMetrics();
    const QMargins clMargins = pclHelp->contentsMargins();
    // Keeps the layout from stretching a button with one character. With a hint height of 24, a
    // text width of 7 and no margins the limit is 2 * 24 + 7 = 55 pixels.
    pclHelp->setMaximumWidth(2 * pclHelp->sizeHint().height() + clMetrics.boundingRect(pclHelp->text()).width() +
                             clMargins.left() + clMargins.right());
  }
  connect(pclHelp, &QPushButton::clicked, this, &QWidgetEditJob::Slot_Show_Help);
  connect(fnButton(EditSlot_Cancel, tr("Cancel"), tr("Discard current settings")), &QPushButton::clicked, this,
          &QWidgetEditJob::Slot_Raw_Button_Cancel);
  connect(fnButton(EditSlot_Save, tr("Save Job"), tr("Save current settings")), &QPushButton::clicked, this,
          &QWidgetEditJob::Slot_Raw_Button_Save);

  // Rows fetch their widgets from the slot table, so they can be laid out only after the widgets
  // they name have been created above.
  const auto fnW = [this](int iSlot) { return qobject_cast<QWidget *>(Widget(iSlot)); };
  // A row of widgets; -1 a stretch, -2 a spacing of 5, -3 of 25 pixels.
  const auto fnRow = [&](QBoxLayout *pclInto, std::initializer_list<int> clSlots)
  {
    auto *pclRow = new QHBoxLayout();
    // Noted for two later uses: the margins are cleared through this list below, and the next
    // rebuild hands it to SlotPanel_Clear.
    m_clRows.append(pclRow);
    for (const int iSlot : clSlots)
    {
      if (iSlot == -1)
        pclRow->addStretch();
      else if (iSlot == -2)
        pclRow->addSpacing(5);
      else
        pclRow->addWidget(fnW(iSlot));
    }
    pclInto->addLayout(pclRow);
    return pclRow;
  };
  if (bHorizontal)
  {
    // The groups continue on a second line in a narrow window; Save and
    // Cancel stay at the right end of the first.
    auto *pclLine = new CWrapLineLayout();
    pclLine->setObjectName(QStringLiteral("Edit_Line"));
    m_pclMainLayout->addLayout(pclLine);
    const auto fnGroup = [&](std::initializer_list<std::initializer_list<int>> clLines)
    {
      // A group is one widget with its own layout, so its lines stay together when the surrounding
      // line wraps.
      auto *pclGroup = new QWidget(this);
      m_clContainers.append(pclGroup);
      auto *pclLayout = new QVBoxLayout(pclGroup);
      m_clGroups.append(pclLayout);
      auto *pclEmpty = new QHBoxLayout();
      m_clRows.append(pclEmpty);
      pclLayout->addLayout(pclEmpty);
      for (const auto &clLine : clLines)
        fnRow(pclLayout, clLine);
      return pclGroup;
    };
    pclLine->addWidget(fnGroup({{EditSlot_Preset}, {EditSlot_PresetSave, EditSlot_PresetDelete}}));
    pclLine->addWidget(fnGroup({{EditSlot_Bandwidth}, {EditSlot_Fft}}));
    // Message and centre field stand on the line by themselves, without a group around them.
    pclLine->addWidget(pclMessage);
    pclLine->addWidget(pclCentre);
    pclLine->addWidget(fnGroup({{EditSlot_Hdr, EditSlot_GainLabel, EditSlot_Gain, EditSlot_AttenuatorLabel,
                                 EditSlot_Attenuator, EditSlot_Reliability},
                                {EditSlot_StepBack, EditSlot_StepForward, -1, EditSlot_Extra, EditSlot_Help}}));
    pclLine->SetTrailingWidget(fnGroup({{EditSlot_Save}, {EditSlot_Cancel}}));
  }
  else
  {
    QVBoxLayout *m = m_pclMainLayout;
    // In the vertical layout the rows go straight into the main layout, so this branch adds
    // nothing to the group and container lists.
    fnRow(m, {EditSlot_Preset});
    fnRow(m, {EditSlot_PresetSave, EditSlot_PresetDelete});
    fnRow(m, {EditSlot_Centre});
    fnRow(m, {EditSlot_StepBack, EditSlot_StepForward, -2, EditSlot_Hdr});
    m->addSpacing(5);
    fnRow(m, {EditSlot_Bandwidth});
    fnRow(m, {EditSlot_Fft});
    fnRow(m, {-1, EditSlot_Message, -1});
    m->addSpacing(5);
    fnRow(m, {EditSlot_GainLabel, EditSlot_Gain, EditSlot_Reliability});
    fnRow(m, {EditSlot_AttenuatorLabel, EditSlot_Attenuator});
    fnRow(m, {EditSlot_Extra, EditSlot_Help});
    m->addSpacing(5);
    // The stretch takes up the spare height and so pushes Save and Cancel to the lower end.
    m->addStretch();
    fnRow(m, {EditSlot_Save});
    fnRow(m, {EditSlot_Cancel});
  }

  Slot_Raw_UpdateColor();
  // Nested layouts would each add the style's default margins, so they are cleared on the main
  // layout, the rows, the groups and the containers alike.
  m_pclMainLayout->setContentsMargins(0, 0, 0, 0);
  for (QBoxLayout *pclRow : std::as_const(m_clRows))
    pclRow->setContentsMargins(0, 0, 0, 0);
  for (QBoxLayout *pclGroup : std::as_const(m_clGroups))
    pclGroup->setContentsMargins(0, 0, 0, 0);
  for (QWidget *pclContainer : std::as_const(m_clContainers))
    pclContainer->setContentsMargins(0, 0, 0, 0);

  // Data goes to the widgets first and is then read back through the check, so that the presets
  // are compared with what the boxes really hold. If the check fails there is nothing to compare,
  // and the preset box is filled without a name to select.
  Raw_Data_To_Gui();
  const int iPreset = Raw_Gui_To_Data() ? Raw_FirstEqualPreset() : -1;
  Raw_Fill_PresetCombo(iPreset >= 0 ? QString::fromUtf8(m_pstData->clPresets[iPreset].szName) : QString());
  m_bUpdating = bWasUpdating;
}
