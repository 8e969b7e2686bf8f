/*
 * Moves location settings between a data block and the widgets of four tabs, with the working copy
 * in the block as the reference. The first show builds the widgets and fills them from it; after
 * that a user's change to a field reads the fields back and checks them. Buttons that open a
 * nested dialog or reset a tab follow one order: read the widgets into the working copy, change it
 * there, then push it out to the widgets again. While code itself writes to widgets, a building
 * flag in m_clSlots keeps the change slots from reading half-filled fields back. The SDR list is
 * the exception to the field bindings: its buttons edit the entries in the working copy directly.
 */
#include "DlgLocationSettings.h"

#include "CDialogSeam.h"
#include "DlgLocationSettingsSdr.h"
#include "DlgNetworkAddress.h"
#include "QTcpEx.h"
#include "QWidget/ShownSpinBox.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace
{
// The settings hold the minimum disk space in bytes, the spin box in MB. The 64-bit type matters
// for the product: 4000 MB is 4194304000 bytes, which no longer fits an int.
constexpr qint64 llBytesPerMB = 1048576;
// Address dialog settings for the recorder's server (TCP over IPv4 or IPv6).
constexpr unsigned char ucServerOptions = 0x34;
constexpr int iAddressHelpAtField = 2;
// Used by the Server tab's factory default in place of the constructed value, unlike the other
// fields of that tab.
const QString clstrServerDefault = QStringLiteral("TCPSERVER::50394");
// Raw_CheckData refuses exactly this name on top of the recorder's own rule, so Ok needs a name of
// the user's own. The comparison is case-sensitive.
const QString clstrNameUnset = QStringLiteral("Edit location");

// Both ends are inclusive: with a minimum of 5, the value 5 passes and 4 fails.
bool InRange(qint64 llValue, qint64 llMin, qint64 llMax)
{
  return llValue >= llMin && llValue <= llMax;
}

// The bounds the recorder checks an uploaded file against.
bool InBound(qint64 llValue, const char *pszKey)
{
  // Most spin boxes take their range from the same keys in Raw_CreateGui, so the range offered and
  // the value checked come from one place.
  const CLocalSettings::StructBound &stBound = CLocalSettings::Bound(pszKey);
  return InRange(llValue, stBound.llMin, stBound.llMax);
}
} // namespace

// Makes only the title and the data block. The widgets wait for the first show, which gives the
// caller time to fill the block through Data().
QDlgLocationSettings::QDlgLocationSettings() : QDialog(nullptr), m_pData(new StructDlgLocationSettingsData)
{
  setWindowTitle(tr("Location configuration"));
}

QDlgLocationSettings::~QDlgLocationSettings() = default;

qint64 QDlgLocationSettings::Raw_BytesToMB(qint64 llBytes)
{
  const qint64 llWhole = llBytes / llBytesPerMB;
  const qint64 llRest = llBytes % llBytesPerMB;
  if (llRest == 0)
    return llWhole;
  if (llWhole == 0)
    return 1;
  // Examples: 1572864 bytes are 1 whole MB and a rest of 524288, exactly half, so the result is 2.
  // One byte less gives 1. A single byte has already returned 1 above, because 0 would read as
  // "Off" in the dialog.
  return llRest >= llBytesPerMB / 2 ? llWhole + 1 : llWhole;
}

bool QDlgLocationSettings::Is_RecordPathAccepted(const QString &clstrPath)
{
  return CLocalSettings::Is_RecordPathAccepted(clstrPath);
}

bool QDlgLocationSettings::Is_BaseFileNameAccepted(const QString &clstrName)
{
  return CLocalSettings::Is_BaseFileNameAccepted(clstrName);
}

// Builds and fills the dialog on the first show only. Without a data block there is nothing to
// edit, so the dialog rejects itself.
void QDlgLocationSettings::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  if (!m_pData)
  {
    reject();
    return;
  }
  // The layout doubles as the "already built" mark. Hiding and showing the dialog again therefore
  // keeps the widgets and the edits in them.
  if (m_pclLayout != nullptr)
    return;
  Raw_CreateGui();
  // Widgets made while the dialog is being shown would appear only later;
  // showing them now lets the check hand the focus to the right field.
  for (QWidget *pclChild : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    pclChild->show();
  // Must follow the build, since it finds the widgets through their slots. It ends in
  // Raw_CheckData, so a bad value in the opened settings is marked at once.
  Raw_DataToGui();
  adjustSize();
}

// Builds the tabs with small local helpers that share state: NewPage sets the current page layout,
// NewRow appends a row to it, and the control helpers add to the last row. The calls must keep
// that order, because clRows.last() needs a row and a control lands in whichever row was made
// last.
void QDlgLocationSettings::Raw_CreateGui()
{
  // While the flag is set the change slots return at once, so empty new widgets are not read back
  // over the working copy.
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();

  auto *pclTabs = new QTabWidget(this);
  pclTabs->setToolTip(tr("Settings"));
  m_clSlots.Set_Widget(LocSlot_Tabs, pclTabs);

  QList<QHBoxLayout *> clRows;
  QVBoxLayout *pclPage = nullptr;
  const auto NewPage = [&](const QString &clstrTitle)
  {
    // Made without a parent because addTab() takes the page over. The returned pointer becomes the
    // parent of the controls that follow.
    auto *pclWidget = new QWidget();
    pclPage = new QVBoxLayout(pclWidget);
    pclTabs->addTab(pclWidget, clstrTitle);
    return pclWidget;
  };
  const auto NewRow = [&]()
  {
    auto *pclRow = new QHBoxLayout();
    pclPage->addLayout(pclRow);
    // The list only remembers the rows so that the helpers can find the newest one; the page
    // layout owns them.
    clRows.append(pclRow);
    return pclRow;
  };
  // Captured by reference: each control helper uses the value at the time of its call, so it must
  // be set before the controls of a page are made.
  QWidget *pclParent = nullptr;
  const auto Label = [&](int iSlot, const QString &clstrText)
  {
    auto *pclLabel = new QLabel(clstrText, pclParent);
    // A negative slot marks plain text that nothing looks up later, such as the unit behind a
    // number field.
    if (iSlot >= 0)
      m_clSlots.Set_Widget(iSlot, pclLabel);
    clRows.last()->addWidget(pclLabel);
    return pclLabel;
  };
  const auto Edit = [&](int iSlot, const QString &clstrTip)
  {
    auto *pclEdit = new QLineEdit(pclParent);
    pclEdit->setReadOnly(false);
    pclEdit->setToolTip(clstrTip);
    m_clSlots.Set_Widget(iSlot, pclEdit);
    clRows.last()->addWidget(pclEdit);
    // textChanged also fires when code sets the text, not just on typing, which is why the slot
    // tests the building flag.
    connect(pclEdit, &QLineEdit::textChanged, this, &QDlgLocationSettings::Raw_Text_Dummy);
    return pclEdit;
  };
  const auto Spin = [&](int iSlot, const QString &clstrTip, int iMin, int iMax)
  {
    auto *pclSpin = new QShownSpinBox(pclParent);
    pclSpin->setToolTip(clstrTip);
    pclSpin->setRange(iMin, iMax);
    pclSpin->setSingleStep(1);
    m_clSlots.Set_Widget(iSlot, pclSpin);
    clRows.last()->addWidget(pclSpin);
    connect(pclSpin, &QSpinBox::textChanged, this, &QDlgLocationSettings::Raw_Text_Dummy);
    return pclSpin;
  };
  const auto SpinBound = [&](int iSlot, const QString &clstrTip, const char *pszKey)
  {
    const CLocalSettings::StructBound &stBound = CLocalSettings::Bound(pszKey);
    // The bounds are 64-bit and the spin box takes int, so this helper suits only keys whose
    // bounds fit an int. The disk space, bounded in bytes, gets its range directly instead.
    return Spin(iSlot, clstrTip, int(stBound.llMin), int(stBound.llMax));
  };
  const auto Check = [&](int iSlot, const QString &clstrTip)
  {
    auto *pclCheck = new QCheckBox(QString(), pclParent);
    pclCheck->setToolTip(clstrTip);
    m_clSlots.Set_Widget(iSlot, pclCheck);
    clRows.last()->addWidget(pclCheck);
    // Qt 6.4 has no checkStateChanged.
    connect(pclCheck, &QCheckBox::stateChanged, this, [this](int iState) { Raw_Check_Dummy(Qt::CheckState(iState)); });
    return pclCheck;
  };
  const auto Button =
      [&](int iSlot, const QString &clstrText, const QString &clstrTip, void (QDlgLocationSettings::*pfnSlot)())
  {
    auto *pclButton = new QPushButton(clstrText, pclParent);
    pclButton->setToolTip(clstrTip);
    // Push buttons in a QDialog are auto-default, so without these two calls Enter in a text field
    // could press one of them.
    pclButton->setDefault(false);
    pclButton->setAutoDefault(false);
    m_clSlots.Set_Widget(iSlot, pclButton);
    clRows.last()->addWidget(pclButton);
    connect(pclButton, &QPushButton::clicked, this, pfnSlot);
    return pclButton;
  };
  const auto EndPage = [&](int iSlot, void (QDlgLocationSettings::*pfnSlot)())
  {
    // The stretch comes before the new row and so pushes the default button to the bottom of the
    // page, however few rows the page has.
    pclPage->addSpacing(10);
    pclPage->addStretch(1);
    NewRow();
    Button(iSlot, tr("Factory default"), tr("Set settings back to factory default"), pfnSlot);
  };
  const QString clstrZstdTip = tr("zstd compression level");

  pclParent = NewPage(tr("Location"));
  NewRow();
  Label(LocSlot_NameLabel, tr("Location Name:"));
  Edit(LocSlot_Name, tr("The name of the location"));
  NewRow();
  QLabel *pclNameNote = Label(LocSlot_NameNote, QString());
  pclNameNote->setWordWrap(true);
  // Hidden explicitly so that it stays out of sight when its page is shown. Raw_Update_Name_Note
  // brings it up once the name differs from the opened one.
  pclNameNote->setVisible(false);
  EndPage(LocSlot_BasicDefault, &QDlgLocationSettings::Raw_Basic_Default_Button);

  pclParent = NewPage(tr("Server"));
  NewRow();
  Label(LocSlot_ServerLabel, tr("Server Address:"));
  QLineEdit *pclServer = Edit(LocSlot_Server, tr("Bind the TCP connection to address and port"));
  Button(LocSlot_ServerButton, tr("..."), tr("Setting the server address and binding to adapters"),
         &QDlgLocationSettings::Raw_Button_Server_Adress);
  NewRow();
  Label(LocSlot_ServerZstdLabel, tr("Data compression level:"));
  SpinBound(LocSlot_ServerZstd, clstrZstdTip, "Server/ZStdCompress");
  NewRow();
  Label(LocSlot_ServerShortLabel, tr("Reduced resolution of the results [1dB steps]:"));
  Check(LocSlot_ServerShort, tr("Reduces the transmission bandwidth by setting the resolution in 1dB steps."));
  EndPage(LocSlot_ServerDefault, &QDlgLocationSettings::Raw_Server_Default_Button);

  pclParent = NewPage(tr("Record"));
  NewRow();
  Label(LocSlot_RecordPathLabel, tr("Recording directory:"));
  Edit(LocSlot_RecordPath, tr("The storage path for record files."));
  NewRow();
  Label(LocSlot_BaseNameLabel, tr("File name base:"));
  Edit(LocSlot_BaseName, tr("Date+Time+'File name base'+.mf."));
  NewRow();
  Label(LocSlot_TimeZoneLabel, tr("Uses the local time zone (otherwise UTC):"));
  Check(LocSlot_TimeZone, tr("Uses the local time zone for the file name (otherwise UTC)."));
  NewRow();
  Label(-1, tr("Automatic file removal..."));
  NewRow();
  Label(LocSlot_MaxAgeLabel, tr("... if they are older than "));
  SpinBound(LocSlot_MaxAge, tr("Deletes recording files after the desired number of days."), "Record/MaxAge");
  Label(-1, tr(" days (0=Off)."));
  NewRow();
  Label(LocSlot_DiskSpaceLabel, tr("... if the free disk space is less than"));
  // The range is in MB and ends at the largest int. Raw_DataToGui clamps to the same limits before
  // it fills the field.
  Spin(LocSlot_DiskSpace, tr("Deletes recording files if the free disk space is less than disired MBs."), 0,
       2147483647);
  Label(-1, tr(" MB (0=Off)."));
  NewRow();
  Label(LocSlot_RecordZstdLabel, tr("Data compression level:"));
  SpinBound(LocSlot_RecordZstd, clstrZstdTip, "Record/ZStdCompress");
  NewRow();
  Label(LocSlot_RecordShortLabel, tr("Reduced resolution of the results [1dB steps]:"));
  Check(LocSlot_RecordShort, tr("Reduces the needed disk space by setting the resolution in 1dB steps."));
  EndPage(LocSlot_RecordDefault, &QDlgLocationSettings::Raw_Record_Default_Button);

  pclParent = NewPage(tr("Devices"));
  NewRow();
  Label(LocSlot_SearchIntervalLabel, tr("Search interval for new devices:"));
  // The lower limit is a fixed 5 and not the minimum of the bound. Raw_CheckData repeats the 5, so
  // the two must be changed together.
  Spin(LocSlot_SearchInterval, tr("Searches for new devices every N seconds."), 5,
       int(CLocalSettings::Bound("Sdr/SearchInterval").llMax))
      ->setSuffix(tr(" s"));
  NewRow();
  Label(LocSlot_SearchTimeOutLabel, tr("Search time-out:"));
  SpinBound(LocSlot_SearchTimeOut, tr("Timeout while waiting for the search results."), "Sdr/SearchTimeOut")
      ->setSuffix(tr(" s"));
  NewRow();
  Label(LocSlot_SdrListLabel, tr("Manuel configured SDR devices:"));
  NewRow();
  auto *pclList = new QListWidget(pclParent);
  // Registered so that the list can be found again, but not bound in Raw_GuiToData: its rows are
  // only a view of clSdrList.
  m_clSlots.Set_Widget(LocSlot_SdrList, pclList);
  clRows.last()->addWidget(pclList);
  NewRow();
  Button(LocSlot_SdrAdd, tr("Add"), tr("Add new SDR configuration"), &QDlgLocationSettings::Raw_Sdr_Add_Button);
  Button(LocSlot_SdrEdit, tr("Edit"), tr("Edit selected SDR configuration"),
         &QDlgLocationSettings::Raw_Sdr_Edit_Button);
  Button(LocSlot_SdrDelete, tr("Delete"), tr("Delete selected SDR configuration"),
         &QDlgLocationSettings::Raw_Sdr_Del_Button);
  EndPage(LocSlot_SdrDefault, &QDlgLocationSettings::Raw_Sdr_Default_Button);

  // Setting this member also tells showEvent that the dialog is built.
  m_pclLayout = new QVBoxLayout(this);
  m_pclLayout->addWidget(pclTabs);
  m_pclLayout->addSpacing(20);
  // The buttons below belong to the dialog itself, not to the last tab page. Their rows are
  // appended to clRows by hand because NewRow would add them to that page.
  pclParent = this;
  auto *pclRow = new QHBoxLayout();
  m_pclLayout->addLayout(pclRow);
  clRows.append(pclRow);
  Button(LocSlot_TextEditor, tr("Edit in the text editor"), tr("Opens '.ini' file in text editor."),
         &QDlgLocationSettings::Raw_Button_Edit);
  pclRow = new QHBoxLayout();
  m_pclLayout->addLayout(pclRow);
  clRows.append(pclRow);
  Button(LocSlot_Ok, tr("Ok"), tr("Accept and use the new setting."), &QDlgLocationSettings::Raw_Button_Ok);
  // Cancel does not roll the working copy back. Edits already read into it stay there, so the
  // caller must go by the dialog's result before using it.
  Button(LocSlot_Cancel, tr("Cancel"), tr("Cancel current settings"), &QDlgLocationSettings::reject);

  m_clSlots.Raw_SetLabelColumn({LocSlot_NameLabel});
  m_clSlots.Raw_SetLabelColumn({LocSlot_ServerLabel, LocSlot_ServerZstdLabel, LocSlot_ServerShortLabel});
  m_clSlots.Raw_SetLabelColumn({LocSlot_RecordPathLabel, LocSlot_BaseNameLabel, LocSlot_TimeZoneLabel,
                                LocSlot_MaxAgeLabel, LocSlot_DiskSpaceLabel, LocSlot_RecordZstdLabel,
                                LocSlot_RecordShortLabel});
  m_clSlots.Raw_SetLabelColumn({LocSlot_SearchIntervalLabel, LocSlot_SearchTimeOutLabel});
  // A server address bound to an interface, whole: the field shows its
  // start, where the kind and port stand.
  m_clSlots.Raw_SetSampleWidth(LocSlot_Server, QStringLiteral("TCPSERVER::88888,BIND:[255.255.255.255]"), pclServer);
  if (auto *pclName = qobject_cast<QWidget *>(m_clSlots.Widget(LocSlot_Name)))
    pclName->setFocus();
  m_clSlots.Set_Building(false);
}

// Pushes the working copy into the widgets and returns the result of the check that follows.
bool QDlgLocationSettings::Raw_DataToGui()
{
  if (!m_pData)
    return false;
  const CLocalSettings &cl = m_pData->clLocalSettings;
  // Without the flag, setting the first field would fire its change slot, which reads the fields
  // back: the old server text would replace the new address before that was ever shown.
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_SetWidgetValue(LocSlot_Name, cl.clstrLocationName);
  m_clSlots.Raw_SetWidgetValue(LocSlot_Server, cl.clstrServerAddress);
  m_clSlots.Raw_SetWidgetValue(LocSlot_ServerZstd, int(cl.iServerZStdCompress));
  m_clSlots.Raw_SetWidgetValue(LocSlot_ServerShort, cl.bServerShortenedMeasurement);
  m_clSlots.Raw_SetWidgetValue(LocSlot_RecordPath, cl.clstrRecordPath);
  m_clSlots.Raw_SetWidgetValue(LocSlot_BaseName, cl.clstrBaseFileName);
  m_clSlots.Raw_SetWidgetValue(LocSlot_TimeZone, int(cl.iTimeZone));
  m_clSlots.Raw_SetWidgetValue(LocSlot_MaxAge, int(cl.iMaxAge));
  m_clSlots.Raw_SetWidgetValue(LocSlot_RecordZstd, int(cl.iRecordZStdCompress));
  m_clSlots.Raw_SetWidgetValue(LocSlot_RecordShort, cl.bRecordShortenedMeasurement);
  m_clSlots.Raw_SetWidgetValue(LocSlot_SearchInterval, int(cl.iSearchInterval));
  m_clSlots.Raw_SetWidgetValue(LocSlot_SearchTimeOut, int(cl.iSearchTimeOut));
  // Clamped before the cast so that a huge byte count cannot wrap in the int. A value that is not
  // a whole number of MB is shown rounded, and reading the field back stores the rounded amount:
  // 1572864 bytes show as 2 and return as 2097152.
  m_clSlots.Raw_SetWidgetValue(LocSlot_DiskSpace,
                               int(qBound(qint64(0), Raw_BytesToMB(cl.llMinDiskSpace), qint64(2147483647))));
  if (auto *pclList = qobject_cast<QListWidget *>(m_clSlots.Widget(LocSlot_SdrList)))
  {
    // Rebuilt from nothing each time, so the index stored in each row matches the SDR list again
    // after an entry was added or removed.
    pclList->clear();
    for (qsizetype lIndex = 0; lIndex < cl.clSdrList.size(); ++lIndex)
    {
      const StructSdrEntry &stEntry = cl.clSdrList.at(lIndex);
      auto *pclItem = new QListWidgetItem(QStringLiteral("%1: %2").arg(stEntry.clstrDriver, stEntry.clstrConnect));
      // Raw_CurrentSdrIndex reads this index back to get from the selected row to its entry.
      pclItem->setData(Qt::UserRole, int(lIndex));
      pclList->addItem(pclItem);
    }
  }
  m_clSlots.Set_Building(false);
  return Raw_CheckData();
}

// Reads the fields into the working copy. Callers pass false when they only need the copy to be
// current before changing it or opening a dialog, and true when the user should see the outcome of
// the check.
bool QDlgLocationSettings::Raw_GuiToData(bool bCheck)
{
  if (!m_pData)
    return false;
  CLocalSettings &cl = m_pData->clLocalSettings;
  using B = CDlgWidgetSlots;
  // Members that match the widget's value are bound directly. The lambdas convert the rest: a
  // check state to bool, and MB to bytes. The largest entry, 2147483647 MB, gives 2251799812636672
  // bytes, well inside qint64.
  return m_clSlots.Raw_GuiToData(
      {B::Text(LocSlot_Name, cl.clstrLocationName), B::Text(LocSlot_Server, cl.clstrServerAddress),
       B::Integer(LocSlot_ServerZstd, cl.iServerZStdCompress),
       B::Integer(LocSlot_ServerShort, [&cl](int i) { cl.bServerShortenedMeasurement = i != 0; }),
       B::Text(LocSlot_RecordPath, cl.clstrRecordPath), B::Text(LocSlot_BaseName, cl.clstrBaseFileName),
       B::Integer(LocSlot_TimeZone, cl.iTimeZone), B::Integer(LocSlot_MaxAge, cl.iMaxAge),
       B::Integer(LocSlot_DiskSpace, [&cl](int i) { cl.llMinDiskSpace = qint64(i) * llBytesPerMB; }),
       B::Integer(LocSlot_RecordZstd, cl.iRecordZStdCompress),
       B::Integer(LocSlot_RecordShort, [&cl](int i) { cl.bRecordShortenedMeasurement = i != 0; }),
       B::Integer(LocSlot_SearchInterval, cl.iSearchInterval), B::Integer(LocSlot_SearchTimeOut, cl.iSearchTimeOut)},
      bCheck, [this]() { return Raw_CheckData(); });
}

// Checks the working copy, not the widgets, so these must have been read first. It goes through
// the fields in tab order and stops at the first refused one; fields behind it are not marked in
// that pass.
bool QDlgLocationSettings::Raw_CheckData()
{
  if (!m_pData)
    return false;
  const CLocalSettings &cl = m_pData->clLocalSettings;
  // Done before the first check, because an early return would otherwise leave the note showing an
  // outdated name.
  Raw_Update_Name_Note();
  const auto Step = [this](int iSlot, bool bValid)
  {
    m_clSlots.Raw_MarkValue(iSlot, bValid);
    return bValid;
  };
  // The recorder's own rules, so that the dialog never saves a file the
  // recorder refuses.
  if (!Step(LocSlot_Name,
            CLocalSettings::Is_LocationNameAccepted(cl.clstrLocationName) && cl.clstrLocationName != clstrNameUnset))
    return false;
  // The address must pass two tests: the address dialog's rule for the server side, and the server
  // class, where an empty text means no objection.
  if (!Step(LocSlot_Server, CDlgNetworkAddress::Is_Accepted(cl.clstrServerAddress, true) &&
                                QTcpServerEx::Raw_CheckAddress(cl.clstrServerAddress).isEmpty()))
    return false;
  if (!Step(LocSlot_ServerZstd, InBound(cl.iServerZStdCompress, "Server/ZStdCompress")))
    return false;
  // A check box read as a bool cannot be out of range, so it is marked valid without a test.
  m_clSlots.Raw_MarkValue(LocSlot_ServerShort, true);
  if (!Step(LocSlot_RecordPath, Is_RecordPathAccepted(cl.clstrRecordPath)))
    return false;
  if (!Step(LocSlot_BaseName, Is_BaseFileNameAccepted(cl.clstrBaseFileName)))
    return false;
  // The time zone is kept as an integer although a check box edits it, so a loaded value other
  // than 0 or 1 can turn up here.
  if (!Step(LocSlot_TimeZone, cl.iTimeZone == 0 || cl.iTimeZone == 1))
    return false;
  if (!Step(LocSlot_MaxAge, InBound(cl.iMaxAge, "Record/MaxAge")))
    return false;
  // Compared in bytes against the recorder's bound, which is separate from the MB range of the
  // spin box.
  if (!Step(LocSlot_DiskSpace, InBound(cl.llMinDiskSpace, "Record/MinDiskSpace")))
    return false;
  if (!Step(LocSlot_RecordZstd, InBound(cl.iRecordZStdCompress, "Record/ZStdCompress")))
    return false;
  m_clSlots.Raw_MarkValue(LocSlot_RecordShort, true);
  if (!Step(LocSlot_SearchInterval, InRange(cl.iSearchInterval, 5, CLocalSettings::Bound("Sdr/SearchInterval").llMax)))
    return false;
  return Step(LocSlot_SearchTimeOut, InBound(cl.iSearchTimeOut, "Sdr/SearchTimeOut"));
}

void QDlgLocationSettings::Raw_Update_Name_Note()
{
  auto *pclNote = qobject_cast<QLabel *>(m_clSlots.Widget(LocSlot_NameNote));
  if (!pclNote || !m_pData)
    return;
  // The recorder files every measurement under its location name: a rename
  // starts a new location in the database, the old one keeps what it has.
  const QString &clstrOld = m_pData->clLocalSettingsOpened.clstrLocationName;
  const QString &clstrNew = m_pData->clLocalSettings.clstrLocationName;
  // A rename needs a name on both sides: with no opened name there is no earlier location to
  // mention, and an emptied field is not yet a new name. A change of case alone counts as a
  // rename.
  const bool bRenamed = !clstrOld.isEmpty() && !clstrNew.isEmpty() && clstrNew != clstrOld;
  if (bRenamed)
    pclNote->setText(tr("After Ok, measurements are stored under the location '%1'; those recorded before stay "
                        "under '%2'.")
                         .arg(clstrNew, clstrOld));
  // Runs in both cases, so the note disappears again when the old name is typed back.
  pclNote->setVisible(bRenamed);
}

// Closes the dialog only when the fields, read afresh, pass the check. The && keeps that read from
// running while a number field is in error.
void QDlgLocationSettings::Raw_Button_Ok()
{
  // A number field in error is refused first, brought forward with its tab.
  if (!Shown_RefuseNumbersInError(this) && Raw_GuiToData(true))
  {
    accept();
    return;
  }
  // Reached by either kind of refusal. The dialog stays open with the edits as they are.
  CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Please correct value!"), QMessageBox::Ok);
}

void QDlgLocationSettings::Raw_Button_Edit()
{
  if (!m_pData)
    return;
  // Set before accept() because the caller looks at it once the dialog has ended. This way out
  // neither reads nor checks the widgets, so the working copy need not be valid here.
  m_pData->bEditInTextEditor = true;
  accept();
}

void QDlgLocationSettings::Raw_Button_Server_Adress()
{
  if (!m_pData)
    return;
  // Brings a freshly typed address into the nested dialog, and saves the edits of the other fields
  // from being overwritten by Raw_DataToGui below.
  Raw_GuiToData(false);
  CDlgNetworkAddress clDialog(nullptr);
  clDialog.clstrTitle = tr("TCP server configuration");
  clDialog.ucOptions = ucServerOptions;
  clDialog.bServer = true;
  const QString &clstrAddress = m_pData->clLocalSettings.clstrServerAddress;
  // An empty address would give the nested dialog nothing to start from, so it begins with a
  // server on a preset port. The working copy changes only on acceptance.
  clDialog.clstrAddress = clstrAddress.isEmpty() ? QStringLiteral("TCPSERVER:50394") : clstrAddress;
  clDialog.iHelpAt = iAddressHelpAtField;
  clDialog.clstrHelp = tr("Set TCP server port, optional use bind option to a specific interface via the IP address "
                          "to restrict access.");
  if (Raw_RunNested(clDialog))
  {
    m_pData->clLocalSettings.clstrServerAddress = clDialog.clstrAddress;
    Raw_DataToGui();
  }
}

// Callers read the widgets without a check beforehand and apply the nested result only on true.
// The refused case therefore has to make up for the check here.
bool QDlgLocationSettings::Raw_RunNested(QDialog &clDialog)
{
  if (CDialogSeam::Exec(clDialog) == QDialog::Accepted)
    return true;
  // Nothing changed: read the widgets back, which marks them again.
  Raw_GuiToData(true);
  return false;
}

int QDlgLocationSettings::Raw_CurrentSdrIndex() const
{
  auto *pclList = qobject_cast<QListWidget *>(m_clSlots.Widget(LocSlot_SdrList));
  if (pclList == nullptr || pclList->currentItem() == nullptr || !m_pData)
    return -1;
  bool bNumber = false;
  const int iIndex = pclList->currentItem()->data(Qt::UserRole).toInt(&bNumber);
  // The stored index dates from the last filling of the list, so it is tested against the present
  // size before anyone uses it to reach an entry.
  if (!bNumber || iIndex < 0 || iIndex >= m_pData->clLocalSettings.clSdrList.size())
    return -1;
  return iIndex;
}

void QDlgLocationSettings::Raw_Sdr_Add_Button()
{
  // With no driver names to offer, the button does nothing.
  if (!m_pData || m_pData->clDriverNames.isEmpty())
    return;
  Raw_GuiToData(false);
  QDlgLocationSettingsSdr clDialog(this);
  clDialog.clDriverNames = m_pData->clDriverNames;
  if (Raw_RunNested(clDialog))
  {
    StructSdrEntry stEntry;
    stEntry.clstrDriver = clDialog.clstrDriver;
    stEntry.clstrConnect = clDialog.clstrConnection;
    // The entry dialog does not change ulSdrIndex, so a new entry gets the value that dialog
    // starts with.
    stEntry.ulIndex = clDialog.ulSdrIndex;
    stEntry.iReserved = 0;
    m_pData->clLocalSettings.clSdrList.append(stEntry);
    Raw_DataToGui();
  }
}

void QDlgLocationSettings::Raw_Sdr_Edit_Button()
{
  if (!m_pData)
    return;
  Raw_GuiToData(false);
  const int iIndex = Raw_CurrentSdrIndex();
  if (iIndex < 0)
    return;
  // This reference points into the list and is used again after the nested dialog, so nothing may
  // add or remove entries in between. Raw_RunNested keeps to that, as reading the widgets back
  // leaves the list alone.
  StructSdrEntry &stEntry = m_pData->clLocalSettings.clSdrList[iIndex];
  QDlgLocationSettingsSdr clDialog(this);
  clDialog.clstrConnection = stEntry.clstrConnect;
  clDialog.clstrDriver = stEntry.clstrDriver;
  clDialog.ulSdrIndex = stEntry.ulIndex;
  clDialog.clDriverNames = m_pData->clDriverNames;
  // A configured driver may be absent from the offered names. It is added to the nested dialog's
  // own copy, so it can be selected there while the shared list stays as it was.
  if (!clDialog.clDriverNames.contains(stEntry.clstrDriver, Qt::CaseInsensitive))
    clDialog.clDriverNames.append(stEntry.clstrDriver);
  if (Raw_RunNested(clDialog))
  {
    stEntry.clstrConnect = clDialog.clstrConnection;
    stEntry.clstrDriver = clDialog.clstrDriver;
    stEntry.ulIndex = clDialog.ulSdrIndex;
    Raw_DataToGui();
  }
}

void QDlgLocationSettings::Raw_Sdr_Del_Button()
{
  if (!m_pData)
    return;
  Raw_GuiToData(false);
  const int iIndex = Raw_CurrentSdrIndex();
  if (iIndex < 0)
    return;
  // Later entries move up by one: after removing index 1 of three, the former entry 2 has index 1.
  // The refill below renumbers the rows to match.
  m_pData->clLocalSettings.clSdrList.removeAt(iIndex);
  Raw_DataToGui();
}

void QDlgLocationSettings::Raw_Check_Dummy(Qt::CheckState)
{
  // Skips changes made by code. For a user's change the state itself is ignored, since the fields
  // are read back together.
  if (!m_clSlots.Is_Building())
    Raw_GuiToData(true);
}

void QDlgLocationSettings::Raw_Text_Dummy(const QString &)
{
  if (!m_clSlots.Is_Building())
    Raw_GuiToData(true);
}

void QDlgLocationSettings::Raw_InitFactoryDefault(
    const std::function<void(const CLocalSettings &, CLocalSettings &)> &fnCopy)
{
  if (!m_pData)
    return;
  // The construction defaults are the factory defaults; the other tabs'
  // edits are read first so they are kept.
  const CLocalSettings clDefault;
  // Must come before fnCopy: reading the widgets afterwards would put the old field contents back
  // over the defaults.
  Raw_GuiToData(false);
  fnCopy(clDefault, m_pData->clLocalSettings);
  Raw_DataToGui();
}

void QDlgLocationSettings::Raw_Basic_Default_Button()
{
  Raw_InitFactoryDefault([](const CLocalSettings &clDefault, CLocalSettings &cl)
                         { cl.clstrLocationName = clDefault.clstrLocationName; });
}

void QDlgLocationSettings::Raw_Server_Default_Button()
{
  Raw_InitFactoryDefault(
      [](const CLocalSettings &clDefault, CLocalSettings &cl)
      {
        // The one field here that takes the constant instead of the constructed default.
        cl.clstrServerAddress = clstrServerDefault;
        cl.iServerZStdCompress = clDefault.iServerZStdCompress;
        cl.bServerShortenedMeasurement = clDefault.bServerShortenedMeasurement;
      });
}

void QDlgLocationSettings::Raw_Record_Default_Button()
{
  // Resetting the tab returns the folder to the one the settings were opened with. If there is no
  // data block the path stays empty and unused, because Raw_InitFactoryDefault returns before
  // calling the lambda.
  const QString clstrOpenedPath = m_pData ? m_pData->clLocalSettingsOpened.clstrRecordPath : QString();
  Raw_InitFactoryDefault(
      [&clstrOpenedPath](const CLocalSettings &clDefault, CLocalSettings &cl)
      {
        cl.clstrRecordPath = clstrOpenedPath;
        cl.clstrBaseFileName = clDefault.clstrBaseFileName;
        cl.iTimeZone = clDefault.iTimeZone;
        cl.iMaxAge = clDefault.iMaxAge;
        cl.llMinDiskSpace = clDefault.llMinDiskSpace;
        cl.iRecordZStdCompress = clDefault.iRecordZStdCompress;
        cl.bRecordShortenedMeasurement = clDefault.bRecordShortenedMeasurement;
      });
}

void QDlgLocationSettings::Raw_Sdr_Default_Button()
{
  // Resets the two search times only; the manually configured SDR entries on the same tab are
  // kept.
  Raw_InitFactoryDefault(
      [](const CLocalSettings &clDefault, CLocalSettings &cl)
      {
        cl.iSearchInterval = clDefault.iSearchInterval;
        cl.iSearchTimeOut = clDefault.iSearchTimeOut;
      });
}
