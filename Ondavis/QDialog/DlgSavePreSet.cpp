/*
 * Turns one preset entry into check boxes and back, and puts the result into the preset list. The
 * first show builds the controls from stPreset and ulAvailable, so both must be filled before the
 * dialog is shown. Ok runs Raw_Button_Save, which first lets Raw_Gui_To_Data check the input and
 * write it into stPreset, then hands stPreset and clPresets to the shared Raw_SaveEntry. The
 * dialog closes as accepted only when that call changed the list; after a refusal it stays open
 * with the user's input.
 */
#include "DlgSavePreSet.h"

#include "CDialogSeam.h"
#include "SaveEntryFlow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// One byte of the record's name field stays reserved for the terminating NUL.
constexpr int iNameBytesMax = RECORD_PRESET_NAME_SIZE - 1;
// The position in this table is the link between box and option: entry i belongs to RestoreBit(i)
// and to text i in Raw_CreateGui. Reordering it alone would give stored option bits another
// meaning.
constexpr int aiRestoreSlots[] = {QDlgSavePreSet::PresetSlot_RestoreFrequency,
                                  QDlgSavePreSet::PresetSlot_RestoreReceiver, QDlgSavePreSet::PresetSlot_RestoreGain,
                                  QDlgSavePreSet::PresetSlot_RestoreAttenuator, QDlgSavePreSet::PresetSlot_RestoreLoss};

// Matches the PresetRestore_ values: index 0 gives 1 (Frequency), index 3 gives 8 (Attenuator).
quint32 RestoreBit(int iIndex)
{
  return quint32(1) << iIndex;
}

// The order must follow the members of StructSaveEntryTexts, because the braces fill them by
// position and all are strings, so a swap would still compile.
StructSaveEntryTexts Texts()
{
  return {QDlgSavePreSet::tr("Error"),
          QDlgSavePreSet::tr("The maximum number of 32 entries cannot be exceeded!"),
          QDlgSavePreSet::tr("Double entry"),
          QDlgSavePreSet::tr("Similar entry with name '%1' already exists, save anyway?"),
          QDlgSavePreSet::tr("Replace entry"),
          QDlgSavePreSet::tr("Should the entry with the same name be replaced?"),
          QDlgSavePreSet::tr("Please set name!"),
          QDlgSavePreSet::tr("The Name is to long!"),
          QDlgSavePreSet::tr("Name:"),
          QDlgSavePreSet::tr("Ok"),
          QDlgSavePreSet::tr("Accept and use the new setting."),
          QDlgSavePreSet::tr("Cancel"),
          QDlgSavePreSet::tr("Cancel current settings")};
}

// Only values that the options select are compared, and the options themselves must be equal. Two
// presets with options 4 and the same gain are similar even if their frequencies differ; options 4
// and 12 are never similar. The floating-point fields must match exactly.
bool IsSimilar(const StructRecordPreset &stA, const StructRecordPreset &stB)
{
  if (stA.ulOptions != stB.ulOptions)
    return false;
  const quint32 ulOptions = stA.ulOptions;
  if ((ulOptions & QDlgSavePreSet::PresetRestore_Frequency) &&
      (stA.ullCenterFrequency != stB.ullCenterFrequency || stA.ullBandwidth != stB.ullBandwidth ||
       stA.fFftResolution != stB.fFftResolution || stA.fFftBandwidth != stB.fFftBandwidth ||
       stA.ucFftBitMap != stB.ucFftBitMap))
    return false;
  if ((ulOptions & QDlgSavePreSet::PresetRestore_Receiver) &&
      (stA.ulSdrNr != stB.ulSdrNr || stA.ucSdrReceiver != stB.ucSdrReceiver || stA.ucSdrStream != stB.ucSdrStream))
    return false;
  if ((ulOptions & QDlgSavePreSet::PresetRestore_Gain) && stA.sSdrGain != stB.sSdrGain)
    return false;
  if ((ulOptions & QDlgSavePreSet::PresetRestore_Attenuator) && stA.sAttenuator != stB.sAttenuator)
    return false;
  if ((ulOptions & QDlgSavePreSet::PresetRestore_Loss) && stA.sInsertionLoss != stB.sInsertionLoss)
    return false;
  return true;
}
} // namespace

QDlgSavePreSet::QDlgSavePreSet(QWidget *parent) : QDialog(parent)
{
  setWindowTitle(tr("Save pre-set"));
}

int QDlgSavePreSet::Raw_PresetList_IndexOf(const QList<StructRecordPreset> &clList, const StructRecordPreset &stPreset)
{
  return Raw_SaveEntry_IndexWhere(clList, [&stPreset](const StructRecordPreset &stEntry)
                                  { return IsSimilar(stEntry, stPreset); });
}

// Names are decoded to text first, since ignoring case works on characters and not on UTF-8 bytes.
int QDlgSavePreSet::Raw_PresetList_IndexOfName(const QList<StructRecordPreset> &clList, const QString &clstrName)
{
  return Raw_SaveEntry_IndexWhere(clList, [&clstrName](const StructRecordPreset &stEntry)
                                  { return Raw_NameOf(stEntry.szName).compare(clstrName, Qt::CaseInsensitive) == 0; });
}

// Show events can come more than once, so the layout pointer doubles as the "already built" flag.
// Changes made to stPreset after the first show do not reach the controls.
void QDlgSavePreSet::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  if (m_pclLayout != nullptr)
    return;
  Raw_CreateGui();
  resize(sizeHint());
}

void QDlgSavePreSet::Raw_CreateGui()
{
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();
  const StructSaveEntryTexts stTexts = Texts();
  auto *pclName = new QLineEdit(Raw_NameOf(stPreset.szName), this);
  pclName->setToolTip(tr("Name of the preset"));
  pclName->setReadOnly(false);
  // This limit counts UTF-16 units, while the record field counts bytes. A name with umlauts can
  // fit here and still be refused by Raw_SaveEntry_ReadName.
  pclName->setMaxLength(iNameBytesMax);
  m_pclLayout = Raw_SaveEntry_BeginGui(this, m_clSlots, stTexts, pclName);

  const QString aclstrTexts[] = {tr("Restore 'Frequency', 'Bandwidth' and 'FFT resolution'"),
                                 tr("Restore 'Receiver' and 'Stream'"), tr("Restore 'Gain'"),
                                 tr("Restore 'Attenuator'"), tr("Restore 'Insertion Loss'")};
  const QString aclstrTips[] = {tr("Restore the center frequency, bandwidth, FFT resolution and if support HDR mode."),
                                tr("Only valid if the SDR supports more than one receiver and Sub-Stream."),
                                tr("Only valid if the SDR supports gain."),
                                tr("Only valid if the SDR supports attenuator."), tr("Restore the insertion loss")};
  // Ticks follow the stored options: ulOptions 5 (1 + 4) ticks the Frequency and Gain boxes.
  for (int iIndex = 0; iIndex < 5; ++iIndex)
  {
    auto *pclBox = new QCheckBox(aclstrTexts[iIndex], this);
    pclBox->setToolTip(aclstrTips[iIndex]);
    pclBox->setChecked((stPreset.ulOptions & RestoreBit(iIndex)) != 0);
    m_clSlots.Set_Widget(aiRestoreSlots[iIndex], pclBox);
    auto *pclRow = new QHBoxLayout();
    pclRow->addWidget(pclBox);
    m_pclLayout->addLayout(pclRow);
  }

  Raw_SaveEntry_EndGui(this, m_pclLayout, m_clSlots, PresetSlot_Ok, PresetSlot_Cancel, stTexts,
                       [this]() { Raw_Button_Save(); });

  // Made while the dialog is being shown: show them now, so that they are
  // visible with the dialog and the hidden ones below stay hidden.
  for (QWidget *pclChild : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    pclChild->show();
  // Hidden boxes keep their tick, which still counts when saving.
  for (int iIndex = 0; iIndex < 5; ++iIndex)
    if ((ulAvailable & RestoreBit(iIndex)) == 0)
      if (auto *pclBox = qobject_cast<QWidget *>(m_clSlots.Widget(aiRestoreSlots[iIndex])))
        pclBox->hide();
  m_clSlots.Set_Building(false);
}

// The name and options reach stPreset only after both checks have passed, so a refused input
// leaves the entry unchanged.
bool QDlgSavePreSet::Raw_Gui_To_Data()
{
  QByteArray clName;
  if (!Raw_SaveEntry_ReadName(this, m_clSlots, Texts(), iNameBytesMax, clName))
    return false;

  quint32 ulOptions = 0;
  for (int iIndex = 0; iIndex < 5; ++iIndex)
  {
    QObject *pclWidget = m_clSlots.Widget(aiRestoreSlots[iIndex]);
    // Stays 0, which means "do not restore", when the slot is empty or holds another kind of
    // widget.
    int iState = 0;
    if (auto *pclBox = qobject_cast<QCheckBox *>(pclWidget))
      iState = int(pclBox->checkState());
    else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclWidget))
      iState = pclEdit->text().toInt();
    else if (auto *pclLabel = qobject_cast<QLabel *>(pclWidget))
      iState = pclLabel->text().toInt();
    else if (auto *pclButton = qobject_cast<QPushButton *>(pclWidget))
      iState = pclButton->text().toInt();
    // Qt::Checked is 2, so a text widget in the slot selects its option only with the number 2; a
    // 1 counts as off, like a partly checked box.
    if (iState == Qt::Checked)
      ulOptions |= RestoreBit(iIndex);
  }
  if (ulOptions == 0)
  {
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), tr("No data is to restore in this pre-set!"),
                         QMessageBox::Ok);
    return false;
  }
  Raw_SetName(stPreset.szName, clName);
  stPreset.ulOptions = ulOptions;
  return true;
}

// Similarity is tested before the name. If the new entry is similar to A but carries the name of
// B, a Yes puts it in A's place and removes B. The null last argument means that a new entry needs
// no preparation before it is appended.
void QDlgSavePreSet::Raw_Button_Save()
{
  if (!Raw_Gui_To_Data())
    return;
  if (Raw_SaveEntry<StructRecordPreset>(
          this, Texts(), clPresets, stPreset, &QDlgSavePreSet::Raw_PresetList_IndexOf,
          [](const StructRecordPreset &stEntry) { return Raw_NameOf(stEntry.szName); },
          &QDlgSavePreSet::Raw_PresetList_IndexOfName, nullptr))
    accept();
}

void QDlgSavePreSet::Raw_Check_Dummy(Qt::CheckState) {}
