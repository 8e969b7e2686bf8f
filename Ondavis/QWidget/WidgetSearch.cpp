/*
 * Lets the operator set an upper and a lower tolerance line, store them as named events and search
 * the measurements with them. The widgets sit in a table of slots, and the criteria live in
 * m_pstData->stRecord. An operator's change runs in a circle: ReadSettingsFromWidgets fills the
 * record, the document receives it, and ApplySettingsToWidgets writes the record back to the
 * fields. m_bUpdating breaks that circle, because handlers return at once while the code itself
 * changes widgets. showEvent must run before the record is used, since it fetches the resolution,
 * the criteria and the event list from the document.
 */
#include "WidgetSearch.h"

#include "CDialogSeam.h"
#include "OndavisDoc.h"
#include "QDialog/DlgSaveEvent.h"
#include "RecordCodec.h"
#include "ShownSpinBox.h"
#include "SlotPanelParts.h"
#include "WrapLineLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace
{
// With this many events stored, the save button is disabled by Slot_Raw_Combo_Event.
constexpr int EVENT_LIST_MAX = 32;
// Bits that tell the document which line a call is about. A call with 0 names no line and only
// hands over the record.
constexpr quint8 LINE_UPPER = 1;
constexpr quint8 LINE_LOWER = 2;
// Used only when the panel is shown, together with the freshly loaded record.
constexpr quint8 LINE_RECHECK = 0x80;

QString EventName(const StructSearchEventData &stEntry)
{
  const char *pszName = stEntry.stSettings.szName;
  // The length is limited by the size of the array, so a name that fills it completely without a
  // closing zero is still read correctly.
  return QString::fromUtf8(pszName, qsizetype(qstrnlen(pszName, sizeof(stEntry.stSettings.szName))));
}

// A Hz value set for one bin width, kept in bins for another.
float Rescale(float fValue, float fOldWidth, float fNewWidth)
{
  // The number of bins is kept, not the Hz value. 1500 Hz at a width of 500 Hz are 3 bins, which
  // become 750 Hz at a width of 250 Hz. The old width must not be 0; showEvent handles that case
  // separately.
  return float(std::round(double(fValue) / double(fOldWidth)) * double(fNewWidth));
}
} // namespace

QWidgetSearch::QWidgetSearch(COndavisDoc *pclDoc) : m_pclDoc(pclDoc), m_pstData(new StructWidgetSearchData)
{
  // The table gets its full size at once, filled with null, so a slot can be asked for before the
  // widgets exist. The widgets themselves are made later, on the first show or by the first call
  // that needs them.
  for (int i = 0; i < SearchSlot_Count; ++i)
    m_clSlots.append(nullptr);
  // Without a document the panel can still be built, but the handlers that need one return early.
  if (m_pclDoc)
  {
    connect(this, SIGNAL(Signal_Search_End(bool)), m_pclDoc, SLOT(Slot_Search_End(bool)));
    connect(this, SIGNAL(Signal_SearchThread_Stop()), m_pclDoc, SLOT(Slot_SearchThread_Stop()));
    connect(m_pclDoc, SIGNAL(Signal_Stop_Search()), this, SLOT(Slot_Stop_Search()));
    connect(m_pclDoc, SIGNAL(Signal_SearchThread_Status(bool)), this, SLOT(Slot_SearchThread_Status(bool)));
  }
}

QWidgetSearch::~QWidgetSearch()
{
  delete m_pstData;
}

QObject *QWidgetSearch::Widget(int iSlot) const
{
  // A number outside the table gives null, just as an empty slot does, so callers need one test
  // only. A slot also reads as null once its widget has been deleted, because the table holds
  // guarded pointers.
  if (iSlot < 0 || iSlot >= m_clSlots.size())
    return nullptr;
  return m_clSlots.at(iSlot).data();
}

void QWidgetSearch::Set_Widget(int iSlot, QWidget *pclWidget)
{
  // Puts a widget from elsewhere into a slot and makes the panel its parent. Null empties the
  // slot. The widget that was there before is not deleted here.
  if (iSlot < 0 || iSlot >= m_clSlots.size())
    return;
  if (pclWidget)
    pclWidget->setParent(this);
  m_clSlots[iSlot] = pclWidget;
}

// ---- building ------------------------------------------------------------------

void QWidgetSearch::Raw_CreateGui()
{
  // Starting values and insertions below must not be taken for input by the operator, so the
  // handlers are held off until the panel is complete.
  m_bUpdating = true;
  SlotPanel_Clear(m_clSlots, SearchSlot_Count, m_clRows, m_clGroups, m_clContainers);
  // A widget accepts only one layout. The old one has to be gone before the new one is made with
  // this as its parent, otherwise Qt would refuse to install it.
  delete m_pclMainLayout;
  m_pclMainLayout = new QVBoxLayout(this);
  m_pclMainLayout->setContentsMargins(0, 0, 0, 0);

  // The small helpers register what they make in the slot table. That table is how the rest of the
  // class finds a widget, so one made without it could not be read, enabled or hidden.
  const auto fnButton = [this](int iSlot, const QString &clstrText, const QString &clstrTip)
  {
    auto *pclButton = new QPushButton(clstrText, this);
    pclButton->setToolTip(clstrTip);
    m_clSlots[iSlot] = pclButton;
    return pclButton;
  };
  // iKind picks the starting range: 0 for a level in dB, 1 for a frequency tolerance, anything
  // else for misalign. For the two Hz kinds this is only a start, since ApplySettingsToWidgets
  // sets range and step from the bin width shown. The level keeps 0.5 to 255 dB.
  const auto fnSpin = [this](int iSlot, const QString &clstrSuffix, const QString &clstrTip, int iKind)
  {
    auto *pclBox = new QShownDoubleSpinBox(this);
    pclBox->setToolTip(clstrTip);
    pclBox->setReadOnly(false);
    pclBox->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pclBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    pclBox->setStepType(QAbstractSpinBox::DefaultStepType);
    pclBox->setSuffix(clstrSuffix);
    // The number counts once typed (Enter, leaving the field): each digit
    // on its own would rebuild the lines and rewrite the field mid-typing.
    pclBox->setKeyboardTracking(false);
    if (iKind == 0) // level
    {
      pclBox->setRange(0.5, 255.0);
      pclBox->setSingleStep(0.1);
      pclBox->setDecimals(1);
      pclBox->setValue(5.0);
      pclBox->setAccelerated(true);
      pclBox->setGroupSeparatorShown(false);
    }
    else if (iKind == 1) // frequency tolerance
    {
      pclBox->setRange(0.0, 10000.0);
      pclBox->setSingleStep(500.0);
      pclBox->setDecimals(2);
      pclBox->setValue(1500.0);
      pclBox->setAccelerated(true);
      pclBox->setGroupSeparatorShown(false);
    }
    else // misalign
    {
      pclBox->setRange(0.0, 1500.0);
      pclBox->setSingleStep(500.0);
      pclBox->setDecimals(2);
      pclBox->setValue(500.0);
      pclBox->setAccelerated(false);
      pclBox->setGroupSeparatorShown(false);
    }
    m_clSlots[iSlot] = pclBox;
    return pclBox;
  };
  // The update menu belongs to its button, so a rebuild frees it with it.
  const auto fnUpdate = [this, &fnButton](int iSlot, void (QWidgetSearch::*pAuto)(),
                                          void (QWidgetSearch::*pMaximize)(), void (QWidgetSearch::*pMinimize)())
  {
    QPushButton *pclButton = fnButton(iSlot, tr("Update"), tr("Make line around measurement"));
    auto *pclMenu = new QMenu(tr("Update"), pclButton);
    QAction *pclNew = pclMenu->addAction(tr("Create new"));
    pclNew->setStatusTip(tr("Makes new tolreance line from current spectrum."));
    connect(pclNew, &QAction::triggered, this, pAuto);
    QAction *pclMax = pclMenu->addAction(tr("Maximize"));
    pclMax->setStatusTip(tr("Changes current tolerance line with maximizes. Supports selected range update."));
    connect(pclMax, &QAction::triggered, this, pMaximize);
    QAction *pclMin = pclMenu->addAction(tr("Minimize"));
    pclMin->setStatusTip(tr("Changes current tolerance line with minimizes. Supports selected range update."));
    connect(pclMin, &QAction::triggered, this, pMinimize);
    pclButton->setMenu(pclMenu);
    connect(pclButton, &QPushButton::clicked, this, pAuto);
    return pclButton;
  };

  // Filled later by Raw_Fill_EventCombo. Each item carries the index of its event, as the row
  // shown says nothing about the place in the list.
  auto *pclEvent = new QComboBox(this);
  pclEvent->setToolTip(tr("Event"));
  pclEvent->setEditable(false);
  pclEvent->setMaxVisibleItems(32);
  pclEvent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_clSlots[SearchSlot_Event] = pclEvent;
  connect(pclEvent, &QComboBox::currentIndexChanged, this, &QWidgetSearch::Slot_Raw_Combo_Event);
  connect(fnButton(SearchSlot_EventSave, tr("Save Event"), tr("Save current setting as Event")), &QPushButton::clicked,
          this, &QWidgetSearch::Slot_Raw_Button_Event_Save);
  connect(fnButton(SearchSlot_EventDelete, tr("Delete Event"), tr("Delete selected Event")), &QPushButton::clicked,
          this, &QWidgetSearch::Slot_Raw_Button_Event_Delete);
  connect(fnButton(SearchSlot_Forward, tr(">"), tr("Searchs forward")), &QPushButton::clicked, this,
          &QWidgetSearch::Slot_Raw_Button_SearchForward);
  connect(fnButton(SearchSlot_Backward, tr("<"), tr("Searchs backward")), &QPushButton::clicked, this,
          &QWidgetSearch::Slot_Raw_Button_SearchBackward);
  connect(fnButton(SearchSlot_Stop, tr("Stop searching"), tr("Stops searching in SQL database")),
          &QPushButton::clicked, this, &QWidgetSearch::Slot_Raw_Button_SearchStop);

  fnUpdate(SearchSlot_UpperUpdate, &QWidgetSearch::Slot_Raw_Button_UpperLine_Auto,
           &QWidgetSearch::Slot_Raw_Button_UpperLine_Maximize, &QWidgetSearch::Slot_Raw_Button_UpperLine_Minimize);
  // Slots are assigned directly where a widget needs no helper. The check box state is what turns
  // a whole line on or off in ReadSettingsFromWidgets.
  auto *pclUpper = new QCheckBox(tr("Upper tolerance range:"), this);
  pclUpper->setToolTip(tr("Defines limit for upper tolerance range."));
  m_clSlots[SearchSlot_UpperCheck] = pclUpper;
  // Qt 6.4 has no checkStateChanged yet.
  connect(pclUpper, &QCheckBox::stateChanged, this, &QWidgetSearch::Slot_Raw_Check_UpperTolerance);
  connect(fnSpin(SearchSlot_UpperLevel, tr("dB"),
                 tr("Upper level tolerance before violation of the search criterion in dB"), 0),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_UpperLine_ToleranceY);
  connect(fnSpin(SearchSlot_UpperFreq, tr("Hz"),
                 tr("Upper level tolerance before violation of the search criterion in Hz"), 1),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_UpperLine_ToleranceX);
  connect(fnSpin(SearchSlot_UpperMisalign, tr("Hz"), tr("Avoids small steps in X direction for upper level tolerance."),
                 2),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_UpperLine_Misalign);

  fnUpdate(SearchSlot_LowerUpdate, &QWidgetSearch::Slot_Raw_Button_LowerLine_Auto,
           &QWidgetSearch::Slot_Raw_Button_LowerLine_Maximize, &QWidgetSearch::Slot_Raw_Button_LowerLine_Minimize);
  auto *pclLower = new QCheckBox(tr("Lower tolerance range:"), this);
  pclLower->setToolTip(tr("Defines limit for lower tolerance range."));
  m_clSlots[SearchSlot_LowerCheck] = pclLower;
  connect(pclLower, &QCheckBox::stateChanged, this, &QWidgetSearch::Slot_Raw_Check_LowerTolerance);
  connect(fnSpin(SearchSlot_LowerLevel, tr("dB"),
                 tr("Lower level tolerance before violation of the search criterion in dB"), 0),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_LowerLine_ToleranceY);
  connect(fnSpin(SearchSlot_LowerFreq, tr("Hz"),
                 tr("Lower level tolerance before violation of the search criterion in Hz"), 1),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_LowerLine_ToleranceX);
  connect(fnSpin(SearchSlot_LowerMisalign, tr("Hz"), tr("Avoids small steps in X direction for lower level tolerance."),
                 2),
          &QDoubleSpinBox::valueChanged, this, &QWidgetSearch::Slot_Raw_SpinBox_LowerLine_Misalign);
  connect(fnButton(SearchSlot_Exit, tr("Exit"), tr("Ends searching dialogue")), &QPushButton::clicked, this,
          &QWidgetSearch::Slot_Raw_Button_Cancel);

  // Rows are remembered in m_clRows because a layout is not a widget and has no slot.
  // SlotPanel_Clear is given that list for the next rebuild.
  const auto fnRow = [this](QBoxLayout *pclParent)
  {
    auto *pclRow = new QHBoxLayout;
    pclRow->setContentsMargins(0, 0, 0, 0);
    pclParent->addLayout(pclRow);
    m_clRows.append(pclRow);
    return pclRow;
  };
  // Empty slots are passed over. Adding a widget to a row also moves it to the parent that owns
  // the layout, which is the group in the horizontal form and the panel itself in the vertical
  // one.
  const auto fnAdd = [this](QBoxLayout *pclRow, const QList<int> &clSlots)
  {
    for (const int iSlot : clSlots)
      if (auto *pclWidget = qobject_cast<QWidget *>(Widget(iSlot)))
        pclRow->addWidget(pclWidget);
  };

  // The horizontal form builds groups that stand side by side, each with the upper line above the
  // lower one. The vertical form puts the same slots under each other.
  if (m_eOrientation == Qt::Horizontal)
  {
    // The groups continue on further lines in a narrow window; Exit stays
    // at the right end of the first.
    auto *pclLine = new CWrapLineLayout();
    m_pclMainLayout->addLayout(pclLine);
    pclLine->setObjectName(QStringLiteral("Search_Line"));
    // A group: a widget with a column of rows, the first one empty.
    QWidget *pclLast = nullptr;
    // Makes a group, adds it to the line and leaves it in pclLast. The calls to SetKeepWithNext
    // refer to that variable, so they must follow directly after the group they mean.
    const auto fnGroup = [&]()
    {
      auto *pclGroup = new QWidget(this);
      auto *pclColumn = new QVBoxLayout(pclGroup);
      pclColumn->setContentsMargins(0, 0, 0, 0);
      m_clContainers.append(pclGroup);
      m_clGroups.append(pclColumn);
      pclLine->addWidget(pclGroup);
      pclLast = pclGroup;
      fnRow(pclColumn);
      return pclColumn;
    };
    // clSecond and clThird are the second and third row of the group, under the empty first one.
    // The stretch is for groups with a single filled row and keeps that row at the top instead of
    // centred.
    const auto fnWidgets = [&](const QList<int> &clSecond, const QList<int> &clThird, bool bStretch)
    {
      QVBoxLayout *pclColumn = fnGroup();
      fnAdd(fnRow(pclColumn), clSecond);
      if (!clThird.isEmpty())
        fnAdd(fnRow(pclColumn), clThird);
      if (bStretch)
        pclColumn->addStretch();
    };
    // The same text appears twice, once for the upper and once for the lower row. The label group
    // is tied to the next one, so a caption such as "Y=" stays with the fields it describes.
    const auto fnLabels = [&](const QString &clstrText)
    {
      QVBoxLayout *pclColumn = fnGroup();
      pclLine->SetKeepWithNext(pclLast);
      for (int iRow = 0; iRow < 2; ++iRow)
      {
        auto *pclLabel = new QLabel(clstrText, pclColumn->parentWidget());
        fnRow(pclColumn)->addWidget(pclLabel);
        // The slot keeps only the label made last. The labels are children of their group, so they
        // live as long as the group does and do not depend on the slot.
        m_clSlots[SearchSlot_Label] = pclLabel;
      }
    };
    const auto fnSeparator = [&]()
    {
      QVBoxLayout *pclColumn = fnGroup();
      auto *pclFrame = new QFrame(pclColumn->parentWidget());
      pclFrame->setFrameShape(QFrame::VLine);
      fnRow(pclColumn)->addWidget(pclFrame);
      m_clSlots[SearchSlot_Separator] = pclFrame;
    };
    // The order of these calls is the order on screen, from left to right.
    fnWidgets({SearchSlot_Backward, SearchSlot_Forward, SearchSlot_Stop}, {}, true);
    fnSeparator();
    fnWidgets({SearchSlot_Event}, {SearchSlot_EventSave, SearchSlot_EventDelete}, false);
    fnSeparator();
    // The tolerance fields go to a new line together with the check boxes
    // that name their rows (upper, lower): a field on a line of its own
    // would not say which line it belongs to.
    fnWidgets({SearchSlot_UpperCheck}, {SearchSlot_LowerCheck}, false);
    pclLine->SetKeepWithNext(pclLast);
    fnWidgets({SearchSlot_UpperUpdate}, {SearchSlot_LowerUpdate}, false);
    pclLine->SetKeepWithNext(pclLast);
    fnLabels(tr("Y="));
    fnWidgets({SearchSlot_UpperLevel}, {SearchSlot_LowerLevel}, false);
    pclLine->SetKeepWithNext(pclLast);
    fnLabels(tr("X="));
    fnWidgets({SearchSlot_UpperFreq}, {SearchSlot_LowerFreq}, false);
    pclLine->SetKeepWithNext(pclLast);
    fnLabels(tr("Misalign="));
    fnWidgets({SearchSlot_UpperMisalign}, {SearchSlot_LowerMisalign}, false);
    fnSeparator();
    fnWidgets({SearchSlot_Exit}, {}, true);
    // fnGroup has already put the Exit group into the normal flow. It is taken out again before it
    // becomes the trailing widget, so that it is not placed twice.
    pclLine->removeWidget(pclLast);
    pclLine->SetTrailingWidget(pclLast);
  }
  else
  {
    // Each inner list is one row from top to bottom, and an empty list stands for a gap of 5
    // pixels.
    const QList<QList<int>> clRows = {{SearchSlot_Event},
                                      {SearchSlot_EventSave, SearchSlot_EventDelete},
                                      {SearchSlot_Backward, SearchSlot_Forward, SearchSlot_Stop},
                                      {SearchSlot_UpperCheck},
                                      {SearchSlot_UpperUpdate},
                                      {SearchSlot_UpperLevel},
                                      {SearchSlot_UpperFreq},
                                      {SearchSlot_UpperMisalign},
                                      {},
                                      {SearchSlot_LowerCheck},
                                      {SearchSlot_LowerUpdate},
                                      {SearchSlot_LowerLevel},
                                      {SearchSlot_LowerFreq},
                                      {SearchSlot_LowerMisalign},
                                      {}};
    for (const QList<int> &clRow : clRows)
    {
      if (clRow.isEmpty())
        m_pclMainLayout->addSpacing(5);
      else
        fnAdd(fnRow(m_pclMainLayout), clRow);
    }
    // The stretch takes up the spare height, so Exit sits at the bottom edge and the other rows
    // stay together at the top.
    m_pclMainLayout->addStretch();
    fnAdd(fnRow(m_pclMainLayout), {SearchSlot_Exit});
  }
  // Widgets made while the panel is already shown (its first show, a new
  // orientation) are shown now, not when the event loop gets to them.
  if (isVisible())
  {
    // Showing a group also shows the widgets inside it that were not hidden on purpose.
    for (QWidget *pclContainer : std::as_const(m_clContainers))
      pclContainer->show();
    // Only direct children of the panel are shown one by one here. Those that moved into a group
    // came up with it.
    for (const QPointer<QObject> &pclSlot : std::as_const(m_clSlots))
      if (auto *pclWidget = qobject_cast<QWidget *>(pclSlot.data()); pclWidget && pclWidget->parent() == this)
        pclWidget->show();
  }
  // This has to come after the widgets are shown, since the loop above also shows buttons that
  // must not be seen now. Either Stop or the two direction buttons are visible, never all three.
  Raw_Set_Visible(SearchSlot_Forward, !m_pstData->bSearching);
  Raw_Set_Visible(SearchSlot_Backward, !m_pstData->bSearching);
  Raw_Set_Visible(SearchSlot_Stop, m_pstData->bSearching);
  m_bUpdating = false;
}

// ---- widget values ---------------------------------------------------------------

bool QWidgetSearch::Raw_SetSlotValue(int iSlot, double dValue) const
{
  // Except for the list boxes and fields with fractions, the number is cut to an integer first:
  // 2.9 becomes 2, and 0.5 leaves a check box unchecked.
  QObject *pclObject = Widget(iSlot);
  if (!pclObject)
    return false;
  // The other classes are compared by exact name, so a derived class is not recognised. The double
  // field is tested by a cast, because the fields in use are of a class derived from
  // QDoubleSpinBox.
  const QString clstrClass = QString::fromLatin1(pclObject->metaObject()->className());
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    pclDouble->setValue(dValue);
  else if (clstrClass == QLatin1String("QSpinBox"))
    static_cast<QSpinBox *>(pclObject)->setValue(int(dValue));
  else if (clstrClass == QLatin1String("QComboBox"))
    static_cast<QComboBox *>(pclObject)->setCurrentIndex(int(dValue));
  else if (clstrClass == QLatin1String("QCheckBox"))
    static_cast<QCheckBox *>(pclObject)->setCheckState(int(dValue) != 0 ? Qt::Checked : Qt::Unchecked);
  else if (clstrClass == QLatin1String("QLabel"))
    static_cast<QLabel *>(pclObject)->setText(QStringLiteral("%1").arg(int(dValue)));
  else if (clstrClass == QLatin1String("QPushButton"))
    static_cast<QPushButton *>(pclObject)->setText(QStringLiteral("%1").arg(int(dValue)));
  else if (clstrClass == QLatin1String("QSlider"))
    static_cast<QSlider *>(pclObject)->setValue(int(dValue));
  else
    return false;
  return true;
}

// The counterpart of Raw_SetSlotValue. For an empty slot or an unknown class dValue is left as it
// was, so callers must look at the result before using it.
bool QWidgetSearch::Raw_GetSlotValue(int iSlot, double &dValue) const
{
  QObject *pclObject = Widget(iSlot);
  if (!pclObject)
    return false;
  const QString clstrClass = QString::fromLatin1(pclObject->metaObject()->className());
  // Only labels and buttons can fail here, because their text has to be a whole number. A text
  // such as "Y=" returns false and sets dValue to 0.
  bool bOk = true;
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    dValue = pclDouble->value();
  else if (clstrClass == QLatin1String("QSpinBox"))
    dValue = static_cast<QSpinBox *>(pclObject)->value();
  else if (clstrClass == QLatin1String("QComboBox"))
    dValue = static_cast<QComboBox *>(pclObject)->currentIndex();
  else if (clstrClass == QLatin1String("QCheckBox"))
    dValue = int(static_cast<QCheckBox *>(pclObject)->checkState());
  else if (clstrClass == QLatin1String("QLabel"))
    dValue = static_cast<QLabel *>(pclObject)->text().toInt(&bOk, 10);
  else if (clstrClass == QLatin1String("QPushButton"))
    dValue = static_cast<QPushButton *>(pclObject)->text().toInt(&bOk, 10);
  else if (clstrClass == QLatin1String("QSlider"))
    dValue = static_cast<QSlider *>(pclObject)->value();
  else
    return false;
  return bOk;
}

// Slots without a widget are skipped, so this may be called for a panel that is not built yet.
// Raw_Set_Visible does the same.
void QWidgetSearch::Raw_Enable(const QList<int> &clSlots, bool bEnable) const
{
  for (const int iSlot : clSlots)
    if (auto *pclWidget = qobject_cast<QWidget *>(Widget(iSlot)))
      pclWidget->setEnabled(bEnable);
}

void QWidgetSearch::Raw_Set_Visible(int iSlot, bool bVisible) const
{
  if (auto *pclWidget = qobject_cast<QWidget *>(Widget(iSlot)))
    pclWidget->setVisible(bVisible);
}

void QWidgetSearch::Raw_Set_MisalignRanges()
{
  // A misalign may reach an eighth of the points shown but not more than the frequency tolerance
  // of its line. With 1024 points of 100 Hz the first limit is 128 * 100 = 12800 Hz, so a
  // tolerance of 1500 Hz decides and the field ends at 1500.
  const StructSearchSettingsData &st = m_pstData->stRecord.stSettings;
  const float fWidth = m_pstData->fShownResolution;
  const float fMax = float(m_pstData->usShownPoints / 8) * fWidth;
  // A smaller range can change the value of a field and make it send a signal. Both callers
  // therefore set m_bUpdating before they come here.
  if (auto *pclBox = Raw_Item<QDoubleSpinBox>(SearchSlot_UpperMisalign))
    pclBox->setRange(0.0, double(qMin(fMax, st.UpperLine_ToleranceX)));
  if (auto *pclBox = Raw_Item<QDoubleSpinBox>(SearchSlot_LowerMisalign))
    pclBox->setRange(0.0, double(qMin(fMax, st.LowerLine_ToleranceX)));
}

void QWidgetSearch::ApplySettingsToWidgets()
{
  // Builds the panel if nothing has done so yet, which lets this be called before the first show.
  if (!m_pclMainLayout)
    Raw_CreateGui();
  if (!m_pstData || !m_pclDoc)
    return;
  // The flag is saved and put back rather than simply cleared, so a caller that already holds off
  // the handlers still does so afterwards.
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  const StructSearchSettingsData &st = m_pstData->stRecord.stSettings;
  const float fWidth = m_pstData->fShownResolution;
  // The frequency tolerance goes from one bin to a quarter of the points shown. 1024 points of 100
  // Hz allow 100 to 25600 Hz, in steps of 100 Hz.
  const float fMaxX = float(m_pstData->usShownPoints / 4) * fWidth;
  for (const int iSlot : {int(SearchSlot_UpperFreq), int(SearchSlot_LowerFreq)})
    if (auto *pclBox = Raw_Item<QDoubleSpinBox>(iSlot))
    {
      pclBox->setRange(double(fWidth), double(fMaxX));
      pclBox->setSingleStep(double(fWidth));
    }
  // Ranges come before values, because a field forces a value into the range it has at that
  // moment. With the old range still set, a valid value from the record could be cut off.
  Raw_Set_MisalignRanges();
  for (const int iSlot : {int(SearchSlot_UpperMisalign), int(SearchSlot_LowerMisalign)})
    if (auto *pclBox = Raw_Item<QDoubleSpinBox>(iSlot))
      pclBox->setSingleStep(double(fWidth));

  Raw_SetSlotValue(SearchSlot_UpperCheck, st.UpperLine_Active);
  Raw_SetSlotValue(SearchSlot_LowerCheck, st.LowerLine_Active);
  // Pairs each field with its value in the record, so that the comparison below is written once
  // for the six of them.
  const struct
  {
    int iSlot;
    float fValue;
  } astValues[] = {{SearchSlot_UpperLevel, st.UpperLine_ToleranceY},   {SearchSlot_UpperFreq, st.UpperLine_ToleranceX},
                   {SearchSlot_UpperMisalign, st.UpperLine_Misalign},   {SearchSlot_LowerLevel, st.LowerLine_ToleranceY},
                   {SearchSlot_LowerFreq, st.LowerLine_ToleranceX},     {SearchSlot_LowerMisalign, st.LowerLine_Misalign}};
  // An unchanged value leaves the field's text alone: setValue would
  // rewrite what the operator is typing there.
  for (const auto &stValue : astValues)
    if (auto *pclBox = Raw_Item<QDoubleSpinBox>(stValue.iSlot); pclBox && pclBox->value() != double(stValue.fValue))
      pclBox->setValue(double(stValue.fValue));
  // The check box itself is not in the list, since it must stay usable to turn the line on again.
  Raw_Enable({SearchSlot_UpperUpdate, SearchSlot_UpperLevel, SearchSlot_UpperFreq, SearchSlot_UpperMisalign},
             st.UpperLine_Active != 0);
  Raw_Enable({SearchSlot_LowerUpdate, SearchSlot_LowerLevel, SearchSlot_LowerFreq, SearchSlot_LowerMisalign},
             st.LowerLine_Active != 0);

  // The event is found by comparing contents, not by remembering what was picked. As soon as a
  // tolerance differs from the stored events the box shows no name, and it shows one again when
  // the values match.
  const int iFound = QDlgSaveEvent::Raw_EventList_IndexOf(m_pstData->clEvents, m_pstData->stRecord);
  Raw_Fill_EventCombo(iFound >= 0 ? EventName(m_pstData->clEvents.at(iFound)) : QString());
  m_bUpdating = bWasUpdating;
}

// Reads the fields into stRecord and returns whether the criteria can be used. The record is
// written while reading, so it holds the values read so far even when false is returned. Callers
// must not hand it on in that case.
bool QWidgetSearch::ReadSettingsFromWidgets(bool *pbChanged)
{
  if (!m_pstData)
    return false;
  StructWidgetSearchData &stData = *m_pstData;
  // The copy is taken before the first value is read, as pbChanged is worked out against it at the
  // end.
  stData.stPrevious = stData.stRecord;
  StructSearchSettingsData &st = stData.stRecord.stSettings;
  // The eight slots that can be marked as wrong. Their places here are also the indexes into
  // aclPalette.
  const int aiMarked[] = {SearchSlot_UpperCheck, SearchSlot_UpperLevel,   SearchSlot_UpperFreq, SearchSlot_UpperMisalign,
                          SearchSlot_LowerCheck, SearchSlot_LowerLevel,   SearchSlot_LowerFreq, SearchSlot_LowerMisalign};
  // Each pass starts with plain palettes and sets all of them below. A field that was marked
  // before and is correct now loses its colours that way.
  QPalette aclPalette[8];
  const auto fnIndex = [&aiMarked](int iSlot)
  {
    for (int i = 0; i < 8; ++i)
      if (aiMarked[i] == iSlot)
        return i;
    return 0;
  };
  bool bValid = true;
  // Colours the field and makes the whole reading invalid. Reading goes on afterwards, so several
  // wrong fields are marked in one pass.
  const auto fnMark = [&](int iSlot)
  {
    QPalette &clPalette = aclPalette[fnIndex(iSlot)];
    clPalette.setColor(QPalette::Base, stData.clErrorBackground);
    clPalette.setColor(QPalette::Text, stData.clErrorText);
    bValid = false;
  };
  // Counts on the slots being numbered in a row: check box, then level, frequency and misalign.
  // Changing that order in the enumeration would mix up the values without any error.
  const auto fnReadLine = [&](int iCheck, quint8 &ucActive, float &fLevel, float &fFreq, float &fMisalign)
  {
    double dValue = 0.0;
    // A checked box reads as 2, so the test is for not zero and the record stores 1.
    if (Raw_GetSlotValue(iCheck, dValue))
      ucActive = dValue != 0.0 ? 1 : 0;
    else
      fnMark(iCheck);
    // The tolerances of an inactive line are not read. The record keeps its earlier ones, and they
    // are back when the line is turned on again.
    if (!ucActive)
      return;
    if (Raw_GetSlotValue(iCheck + 1, dValue))
      fLevel = float(dValue);
    else
      fnMark(iCheck + 1);
    if (Raw_GetSlotValue(iCheck + 2, dValue))
      fFreq = float(dValue);
    else
      fnMark(iCheck + 2);
    // Misalign is held to the frequency tolerance read just before it, so the order of the two
    // matters. A tolerance lowered to 300 Hz turns a misalign of 500 into 300.
    if (Raw_GetSlotValue(iCheck + 3, dValue))
      fMisalign = qMin(float(dValue), fFreq);
    else
      fnMark(iCheck + 3);
  };
  fnReadLine(SearchSlot_UpperCheck, st.UpperLine_Active, st.UpperLine_ToleranceY, st.UpperLine_ToleranceX,
             st.UpperLine_Misalign);
  fnReadLine(SearchSlot_LowerCheck, st.LowerLine_Active, st.LowerLine_ToleranceY, st.LowerLine_ToleranceX,
             st.LowerLine_Misalign);
  // A search needs at least one line. With both off there is no wrong number to mark, so the two
  // check boxes get the error colour, as their background.
  if (!st.UpperLine_Active && !st.LowerLine_Active)
  {
    aclPalette[fnIndex(SearchSlot_UpperCheck)].setColor(QPalette::Window, stData.clErrorBackground);
    aclPalette[fnIndex(SearchSlot_LowerCheck)].setColor(QPalette::Window, stData.clErrorBackground);
    bValid = false;
  }
  // The caller may pass null when it does not need to know about changes.
  if (pbChanged)
    *pbChanged = !stData.stPrevious.IsEqual(stData.stRecord);

  for (int i = 0; i < 8; ++i)
    if (auto *pclWidget = qobject_cast<QWidget *>(Widget(aiMarked[i])))
      pclWidget->setPalette(aclPalette[i]);
  // Wrong criteria can be neither searched with nor saved. The fields themselves stay usable, so
  // the operator can correct them.
  Raw_Enable({SearchSlot_Event, SearchSlot_EventSave, SearchSlot_EventDelete, SearchSlot_Forward, SearchSlot_Backward},
             bValid);
  Raw_Enable({SearchSlot_UpperUpdate, SearchSlot_UpperLevel, SearchSlot_UpperFreq, SearchSlot_UpperMisalign},
             st.UpperLine_Active != 0);
  Raw_Enable({SearchSlot_LowerUpdate, SearchSlot_LowerLevel, SearchSlot_LowerFreq, SearchSlot_LowerMisalign},
             st.LowerLine_Active != 0);

  // Misalign may have been reduced above, so its range and value are written back to the fields.
  // Without the flag, this would start the handlers and with them another reading.
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  Raw_Set_MisalignRanges();
  if (auto *pclBox = Raw_Item<QDoubleSpinBox>(SearchSlot_UpperMisalign))
    pclBox->setValue(double(st.UpperLine_Misalign));
  if (auto *pclBox = Raw_Item<QDoubleSpinBox>(SearchSlot_LowerMisalign))
    pclBox->setValue(double(st.LowerLine_Misalign));
  m_bUpdating = bWasUpdating;
  return bValid;
}

// ---- event box -------------------------------------------------------------------

void QWidgetSearch::Raw_Fill_EventCombo(const QString &clstrName)
{
  // Refills the box from the event list and selects the event with the given name. An empty or
  // unknown name selects nothing.
  auto *pclBox = Raw_Item<QComboBox>(SearchSlot_Event);
  if (!pclBox)
    return;
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  pclBox->clear();
  const QList<StructSearchEventData> &clEvents = m_pstData->clEvents;
  // The index is stored with the item because the sorting below separates rows from list places.
  // Events "B" and "A" are shown as A, B and carry the indexes 1 and 0.
  for (qsizetype i = 0; i < clEvents.size(); ++i)
    pclBox->addItem(EventName(clEvents.at(i)), int(i));
  pclBox->model()->sort(0, Qt::AscendingOrder);
  const int iItem = clstrName.isEmpty() ? -1 : pclBox->findText(clstrName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  pclBox->setCurrentIndex(iItem);
  // Set before the handler is called by hand below. The handler then sees that the entry is
  // already selected and does not load it, which would lead back through ApplySettingsToWidgets
  // into this method.
  m_pstData->iSelectedEvent = iItem >= 0 ? pclBox->itemData(iItem).toInt() : -1;
  // Lowered only for this one call, which sets the save and delete buttons for the new list.
  // Afterwards the state found on entry returns.
  m_bUpdating = false;
  Slot_Raw_Combo_Event(pclBox->currentIndex());
  m_bUpdating = bWasUpdating;
}

// Loads the event the operator picks into the record. The row number passed in is not used: after
// sorting only the data stored with the item leads to the right event.
void QWidgetSearch::Slot_Raw_Combo_Event(int iIndex)
{
  Q_UNUSED(iIndex);
  if (m_bUpdating || !m_pstData)
    return;
  auto *pclBox = Raw_Item<QComboBox>(SearchSlot_Event);
  if (!pclBox)
    return;
  StructWidgetSearchData &stData = *m_pstData;
  bool bConverted = false;
  const int iEntry = pclBox->currentData().toInt(&bConverted);
  // The buttons are set before the tests below return, because a refill needs this part even when
  // no event is to be loaded.
  Raw_Enable({SearchSlot_EventSave}, stData.clEvents.size() < EVENT_LIST_MAX);
  Raw_Enable({SearchSlot_EventDelete}, iEntry >= 0);
  // Picking the current event again does nothing, so changes made to its tolerances since then are
  // not overwritten.
  if (!bConverted || iEntry < 0 || iEntry == stData.iSelectedEvent || iEntry >= stData.clEvents.size())
    return;
  stData.iSelectedEvent = iEntry;
  const StructSearchEventData &stEntry = stData.clEvents.at(iEntry);
  // Other types of event carry no tolerance lines. They can be selected, for instance to delete
  // them, but the record stays as it is.
  if (stEntry.stEventCfg.EventCfgType != EventCfgType_SpectrumTolerance)
    return;
  // Replaces the whole record, with name and numbers, not only the tolerances. This is what later
  // lets a save of the same criteria recognise the event.
  stData.stRecord = stEntry;
  if (m_pclDoc)
    m_pclDoc->Raw_Set_SearchLimits(&stData.stRecord, 0, false);
  ApplySettingsToWidgets();
}

// Builds an event from the current criteria, lets the operator name it in a dialog and stores the
// resulting list through the document. Criteria that ReadSettingsFromWidgets rejects never reach
// the dialog.
void QWidgetSearch::Slot_Raw_Button_Event_Save()
{
  if (m_bUpdating || !m_pstData || !m_pclDoc || !Raw_Item<QComboBox>(SearchSlot_Event) || !ReadSettingsFromWidgets())
    return;
  StructWidgetSearchData &stData = *m_pstData;
  StructSearchEventData stEvent = stData.stRecord;
  StructMonitorEventCfg &stCfg = stEvent.stEventCfg;
  // The configuration starts from zero, so nothing of the event loaded before remains in fields
  // that are not set below.
  std::memset(static_cast<void *>(&stCfg), 0, sizeof stCfg);
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = 0;
  stCfg.EventCfgType = EventCfgType_SpectrumTolerance;
  SearchEvent_Write_Tolerance(stEvent.stSettings, stCfg);
  StructMonitorAssignEvent &stAssign = stEvent.stAssignEvent;
  std::memset(static_cast<void *>(&stAssign), 0, sizeof stAssign);
  stAssign.ulVersion = 1;
  // An unchanged event keeps its numbers.
  if (Record_Compare_EventCfg(stCfg, stData.stRecord.stEventCfg, RECORD_COMPARE_SKIP_NUMBER | RECORD_COMPARE_SKIP_NAME) &&
      Record_Compare_AssignEvent(stAssign, stData.stRecord.stAssignEvent,
                                 RECORD_COMPARE_SKIP_NUMBER | RECORD_COMPARE_SKIP_LINKS))
  {
    // Both parts are put back together, so that the configuration and its assignment still belong
    // to each other.
    stCfg = stData.stRecord.stEventCfg;
    stAssign = stData.stRecord.stAssignEvent;
  }

  QDlgSaveEvent clDialog(this);
  // The dialog works on copies. If it is cancelled, the list and the record here are as before.
  clDialog.clEvents = stData.clEvents;
  clDialog.stEvent = stEvent;
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return;
  stData.clEvents = clDialog.clEvents;
  // An empty text means success. The list is then read again from the document, so what is shown
  // is what the document holds after storing.
  const QString clstrError = m_pclDoc->Raw_Add_Events(stData.clEvents);
  if (clstrError.isEmpty())
    m_pclDoc->Raw_Get_SearchLimits(&stData.clEvents);
  else
    CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Can not add event:\n%1").arg(clstrError),
                         QMessageBox::Ok);
  stData.iSelectedEvent = -1;
  // Selects the event by the name it was given in the dialog, which can differ from the one the
  // record carries.
  Raw_Fill_EventCombo(EventName(clDialog.stEvent));
}

void QWidgetSearch::Slot_Raw_Button_Event_Delete()
{
  auto *pclBox = Raw_Item<QComboBox>(SearchSlot_Event);
  if (m_bUpdating || !m_pstData || !m_pclDoc || !pclBox)
    return;
  StructWidgetSearchData &stData = *m_pstData;
  bool bConverted = false;
  // The item's data is the index into clEvents. Without a selection the conversion fails, and the
  // range test covers an index that no longer fits the list.
  const int iEntry = pclBox->currentData().toInt(&bConverted);
  if (!bConverted || iEntry < 0 || iEntry >= stData.clEvents.size())
    return;
  // Anything but Yes, including closing the box, leaves the event in place.
  if (CDialogSeam::Message(this, QMessageBox::Warning, tr("Delete Event..."),
                           tr("Delete event <%1>?").arg(EventName(stData.clEvents.at(iEntry))),
                           QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
    return;
  // The event is removed from the local list first, then the complete list is handed to the
  // document.
  QDlgSaveEvent::Raw_EventList_Remove(stData.clEvents, iEntry);
  const QString clstrError = m_pclDoc->Raw_Add_Events(stData.clEvents);
  if (!clstrError.isEmpty())
    CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Can not delete event:\n%1").arg(clstrError),
                         QMessageBox::Ok);
  // Read back after success and failure alike. If the document refused the change, the event that
  // was removed locally comes back with this.
  m_pclDoc->Raw_Get_SearchLimits(&stData.clEvents);
  stData.iSelectedEvent = -1;
  // Nothing is selected afterwards, and the record is not touched: the tolerances of the deleted
  // event stay in the fields and can still be searched with.
  Raw_Fill_EventCombo(QString());
}

// ---- operator actions ------------------------------------------------------------

void QWidgetSearch::Raw_Set_Limits(quint8 ucFlags)
{
  // The common path for check boxes, tolerance fields and "Create new". Invalid input stops here,
  // marked in the panel, and the document keeps the limits it had.
  if (m_bUpdating || !m_pstData || !m_pclDoc || !ReadSettingsFromWidgets())
    return;
  m_pclDoc->Raw_Set_SearchLimits(&m_pstData->stRecord, ucFlags, false);
  // The document is given the address of the record, and the fields are then filled from it again.
  // This also lets the event box follow the new values.
  ApplySettingsToWidgets();
}

// Like Raw_Set_Limits, but works on the existing line instead of making a new one. ucMode is 1 to
// maximize and 2 to minimize.
void QWidgetSearch::Raw_Apply_Limits(quint8 ucLine, quint8 ucMode)
{
  if (m_bUpdating || !m_pstData || !m_pclDoc || !ReadSettingsFromWidgets())
    return;
  m_pclDoc->Raw_Apply_SearchLimits(&m_pstData->stRecord, ucLine, ucMode);
  ApplySettingsToWidgets();
}

void QWidgetSearch::Raw_Search(bool bForward)
{
  if (m_bUpdating || !m_pstData || !m_pclDoc || !ReadSettingsFromWidgets())
    return;
  // Remembered until the panel is shown again. Slot_Raw_Button_Cancel stores the criteria only if
  // it is set.
  m_pstData->bSearchStarted = true;
  // The document must have the current criteria before it starts, as the search call itself
  // carries none.
  m_pclDoc->Raw_Set_SearchLimits(&m_pstData->stRecord, 0, false);
  if (bForward)
    m_pclDoc->Slot_Search_Next();
  else
    m_pclDoc->Slot_Search_Previous();
}

void QWidgetSearch::Slot_Raw_Button_SearchForward()
{
  Raw_Search(true);
}

void QWidgetSearch::Slot_Raw_Button_SearchBackward()
{
  Raw_Search(false);
}

void QWidgetSearch::Slot_Raw_Button_SearchStop()
{
  // Only asks for the stop. The buttons change when the document reports the new state to
  // Slot_SearchThread_Status.
  emit Signal_SearchThread_Stop();
}

void QWidgetSearch::Slot_Raw_Check_UpperTolerance(int iState)
{
  Q_UNUSED(iState);
  // Turning a line on or off passes 0, whereas a changed tolerance passes the bit of its line.
  Raw_Set_Limits(0);
}

void QWidgetSearch::Slot_Raw_Check_LowerTolerance(int iState)
{
  Q_UNUSED(iState);
  Raw_Set_Limits(0);
}

void QWidgetSearch::Slot_Raw_Button_UpperLine_Auto()
{
  // "Create new" takes the same way as a changed tolerance field of this line, so both have the
  // same effect.
  Raw_Set_Limits(LINE_UPPER);
}

void QWidgetSearch::Slot_Raw_Button_UpperLine_Maximize()
{
  Raw_Apply_Limits(LINE_UPPER, 1);
}

void QWidgetSearch::Slot_Raw_Button_UpperLine_Minimize()
{
  Raw_Apply_Limits(LINE_UPPER, 2);
}

void QWidgetSearch::Slot_Raw_Button_LowerLine_Auto()
{
  Raw_Set_Limits(LINE_LOWER);
}

void QWidgetSearch::Slot_Raw_Button_LowerLine_Maximize()
{
  Raw_Apply_Limits(LINE_LOWER, 1);
}

void QWidgetSearch::Slot_Raw_Button_LowerLine_Minimize()
{
  Raw_Apply_Limits(LINE_LOWER, 2);
}

void QWidgetSearch::Slot_Raw_SpinBox_UpperLine_ToleranceY(double dValue)
{
  Q_UNUSED(dValue);
  // The value sent with the signal is not needed, because the common path reads all fields again.
  // The other field handlers work the same way.
  Raw_Set_Limits(LINE_UPPER);
}

void QWidgetSearch::Slot_Raw_SpinBox_LowerLine_ToleranceY(double dValue)
{
  Q_UNUSED(dValue);
  Raw_Set_Limits(LINE_LOWER);
}

void QWidgetSearch::Slot_Raw_SpinBox_UpperLine_ToleranceX(double dValue)
{
  Q_UNUSED(dValue);
  Raw_Set_Limits(LINE_UPPER);
}

void QWidgetSearch::Slot_Raw_SpinBox_LowerLine_ToleranceX(double dValue)
{
  Q_UNUSED(dValue);
  Raw_Set_Limits(LINE_LOWER);
}

void QWidgetSearch::Slot_Raw_SpinBox_UpperLine_Misalign(double dValue)
{
  Q_UNUSED(dValue);
  Raw_Set_Limits(LINE_UPPER);
}

void QWidgetSearch::Slot_Raw_SpinBox_LowerLine_Misalign(double dValue)
{
  Q_UNUSED(dValue);
  Raw_Set_Limits(LINE_LOWER);
}

// Ends the dialogue and tells the document through Signal_Search_End, whether or not there was
// anything to store.
void QWidgetSearch::Slot_Raw_Button_Cancel()
{
  if (m_bUpdating || !m_pstData)
    return;
  // The criteria go into the settings only when they were searched with and
  // differ from those the panel was shown with.
  if (m_pstData->bSearchStarted && m_pclDoc && ReadSettingsFromWidgets() &&
      !m_pstData->stRecord.IsEqual(m_pstData->stDocument))
    m_pclDoc->Raw_Set_SearchLimits(&m_pstData->stRecord, 0, true);
  emit Signal_Search_End(false);
}

void QWidgetSearch::Slot_Stop_Search()
{
  // A hidden panel ignores the request, so it neither stores criteria nor reports the end of a
  // search a second time.
  if (isVisible())
    Slot_Raw_Button_Cancel();
}

void QWidgetSearch::Slot_Set_Orientation(Qt::Orientation eOrientation)
{
  // Without a real change nothing is rebuilt, which would cost the operator the focus and any
  // half-typed number.
  if (eOrientation == m_eOrientation)
    return;
  m_eOrientation = eOrientation;
  // The new widgets start with fixed values, so the record has to be written into them afterwards.
  // The search state comes last: during a running search it locks the fields that
  // ApplySettingsToWidgets has just enabled.
  Raw_CreateGui();
  ApplySettingsToWidgets();
  Raw_Update_SearchState();
}

void QWidgetSearch::Slot_Show_Help()
{
}

void QWidgetSearch::Slot_SearchThread_Status(bool bSearching)
{
  // A repeated report of the same state is dropped, so the widgets are set only when the search
  // really starts or ends.
  if (!m_pstData || bSearching == m_pstData->bSearching)
    return;
  m_pstData->bSearching = bSearching;
  Raw_Update_SearchState();
}

void QWidgetSearch::Raw_Update_SearchState()
{
  if (!m_pstData)
    return;
  // While a search runs, only Stop is offered and the criteria are locked, so what the fields show
  // remains what is being searched for. Exit is not in the list and stays usable.
  const bool bSearching = m_pstData->bSearching;
  Raw_Set_Visible(SearchSlot_Forward, !bSearching);
  Raw_Set_Visible(SearchSlot_Backward, !bSearching);
  Raw_Set_Visible(SearchSlot_Stop, bSearching);
  Raw_Enable({SearchSlot_Event, SearchSlot_EventSave, SearchSlot_EventDelete, SearchSlot_UpperUpdate,
              SearchSlot_UpperCheck, SearchSlot_UpperLevel, SearchSlot_UpperFreq, SearchSlot_UpperMisalign,
              SearchSlot_LowerUpdate, SearchSlot_LowerCheck, SearchSlot_LowerLevel, SearchSlot_LowerFreq,
              SearchSlot_LowerMisalign},
             !bSearching);
}

// ---- showing ---------------------------------------------------------------------

void QWidgetSearch::showEvent(QShowEvent *pclEvent)
{
  // The widgets are made on the first show, before the base class handles the event.
  if (!m_pclMainLayout)
    Raw_CreateGui();
  QWidget::showEvent(pclEvent);
  if (pclEvent->type() != QEvent::Show || !m_pstData || !m_pclDoc)
    return;
  StructWidgetSearchData &stData = *m_pstData;
  // The present values go in as a default, and the document can replace them through the pointers.
  float fWidth = stData.fShownResolution;
  // The call works with signed 16-bit points while the panel stores them unsigned. Going in, 40000
  // would be cut to 32767; coming back, a negative number becomes 0.
  qint16 sPoints = qint16(qMin<int>(stData.usShownPoints, 32767));
  qint32 lJob = qint32(stData.ulShownJob);
  m_pclDoc->Raw_Get_ViewInfo(&stData.stDocument, &fWidth, &sPoints, &lJob);
  stData.fShownResolution = fWidth;
  stData.usShownPoints = quint16(qMax<qint16>(sPoints, 0));
  stData.ulShownJob = quint32(lJob);
  // stRecord is the copy that is worked on. stDocument stays as received, so closing the panel can
  // tell whether the criteria have changed.
  stData.stRecord = stData.stDocument;

  StructSearchSettingsData &st = stData.stRecord.stSettings;
  // Tolerances are kept in Hz but meant as whole bins. When the measurement shown has another bin
  // width than the one they were set for, they are converted.
  if (st.FftResolution != fWidth)
  {
    if (st.FftResolution == 0.0f)
    {
      // A resolution of 0 gives no old width to convert from, and dividing by it must be avoided.
      // The line starts with three bins, such as 300 Hz at a width of 100 Hz, and no misalign.
      st.UpperLine_ToleranceX = 3.0f * fWidth;
      st.LowerLine_ToleranceX = 3.0f * fWidth;
      st.UpperLine_Misalign = 0.0f;
      st.LowerLine_Misalign = 0.0f;
    }
    else
    {
      st.UpperLine_ToleranceX = Rescale(st.UpperLine_ToleranceX, st.FftResolution, fWidth);
      st.UpperLine_Misalign = Rescale(st.UpperLine_Misalign, st.FftResolution, fWidth);
      st.LowerLine_ToleranceX = Rescale(st.LowerLine_ToleranceX, st.FftResolution, fWidth);
      st.LowerLine_Misalign = Rescale(st.LowerLine_Misalign, st.FftResolution, fWidth);
    }
    // Must follow the conversions, as they still need the old width.
    st.FftResolution = fWidth;
  }
  // Lines that were made for another job are not taken over. Only the working copy is cleared;
  // stDocument still holds what the document delivered.
  if (stData.ulShownJob != stData.stDocument.stSettings.ulLineJobNr)
    stData.stRecord.Clear();
  // Each show counts as a new session: criteria searched with earlier do not make the next Exit
  // store anything.
  stData.bSearchStarted = false;
  stData.bSearching = false;
  // The events have to be there before the fields are filled, because ApplySettingsToWidgets looks
  // for the one that matches the record.
  m_pclDoc->Raw_Get_SearchLimits(&stData.clEvents);
  stData.iSelectedEvent = -1;
  ApplySettingsToWidgets();
  Raw_Update_SearchState();
  // The record goes straight to the document here, without reading the fields, as they have just
  // been filled from it. The update signals follow afterwards, so their receivers find the limits
  // already set.
  m_pclDoc->Raw_Set_SearchLimits(&stData.stRecord, LINE_RECHECK, false);
  emit m_pclDoc->Signal_ViewMeasurement_Update();
  emit m_pclDoc->Signal_ViewMeasurementResult_Update(false);
}
