/*
 * Asks for a name and stores the current search under it in clEvents. Raw_CreateGui builds the
 * name field on the first show, with the shared save-entry helpers adding the rest; Save reads the
 * name into stEvent and passes list, entry and comparison functions to Raw_SaveEntry. The dialog
 * accepts only when that call returns true, and otherwise stays open. Both clEvents and stEvent
 * are to be filled beforehand, stEvent before the first show because its name is the text offered.
 */
#include "DlgSaveEvent.h"

#include "CDialogSeam.h"
#include "SaveEntryFlow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// One byte of the array is kept for the terminating zero.
constexpr int iNameBytesMax = int(sizeof(StructSearchSettingsData::szName)) - 1;

// Changes A to Z only, independent of the locale. The bytes of other UTF-8 letters pass unchanged,
// so "Ä" and "ä" remain two different names.
char AsciiLower(char cByte)
{
  return (cByte >= 'A' && cByte <= 'Z') ? char(cByte - 'A' + 'a') : cByte;
}

// The texts are matched to the structure by position, so their order must follow its members.
// Built on each call, they are translated into the language in use at that moment.
StructSaveEntryTexts Texts()
{
  return {QDlgSaveEvent::tr("Error"),
          QDlgSaveEvent::tr("The maximum number of 32 entries cannot be exceeded!"),
          QDlgSaveEvent::tr("Double entry"),
          QDlgSaveEvent::tr("Similar entry with name '%1' already exists, save anyway?"),
          QDlgSaveEvent::tr("Replace entry"),
          QDlgSaveEvent::tr("Should the entry with the same name be replaced?"),
          QDlgSaveEvent::tr("Please set name!"),
          QDlgSaveEvent::tr("The Name is to long!"),
          QDlgSaveEvent::tr("Name:"),
          QDlgSaveEvent::tr("Ok"),
          QDlgSaveEvent::tr("Accept and use the new setting."),
          QDlgSaveEvent::tr("Cancel"),
          QDlgSaveEvent::tr("Cancel current settings")};
}

// Lengths are compared first, which also keeps the index into clB within bounds.
bool IsSameName(const QByteArray &clA, const QByteArray &clB)
{
  if (clA.size() != clB.size())
    return false;
  for (qsizetype lPos = 0; lPos < clA.size(); ++lPos)
    if (AsciiLower(clA.at(lPos)) != AsciiLower(clB.at(lPos)))
      return false;
  return true;
}
} // namespace

QDlgSaveEvent::QDlgSaveEvent(QWidget *parent) : QDialog(parent)
{
  setWindowTitle(tr("Save event"));
}

int QDlgSaveEvent::Raw_EventList_IndexOf(const QList<StructSearchEventData> &clList,
                                         const StructSearchEventData &stEvent)
{
  return Raw_SaveEntry_IndexWhere(clList, [&stEvent](const StructSearchEventData &stEntry)
                                  { return stEntry.IsEqual(stEvent); });
}

void QDlgSaveEvent::Raw_EventList_Remove(QList<StructSearchEventData> &clList, int lIndex)
{
  // The assertion stops a debug build on a bad index; the test after it makes a release build
  // ignore the call.
  Q_ASSERT(lIndex >= 0 && lIndex < clList.size());
  if (lIndex >= 0 && lIndex < clList.size())
    clList.removeAt(lIndex);
}

int QDlgSaveEvent::Raw_EventList_IndexOfName(const QList<StructSearchEventData> &clList, const QString &clstrName)
{
  const QByteArray clName = clstrName.toUtf8();
  return Raw_SaveEntry_IndexWhere(
      clList,
      [&clName](const StructSearchEventData &stEntry)
      {
        // The length is limited to the size of the array, so a name filling it without a
        // terminating zero is not read past its end.
        const char *pszName = stEntry.stSettings.szName;
        return IsSameName(QByteArray(pszName, qsizetype(qstrnlen(pszName, sizeof(stEntry.stSettings.szName)))), clName);
      });
}

void QDlgSaveEvent::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  if (m_pclLayout != nullptr)
    return;
  Raw_CreateGui();
  resize(sizeHint());
}

void QDlgSaveEvent::Raw_CreateGui()
{
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();
  const StructSaveEntryTexts stTexts = Texts();
  auto *pclName = new QComboBox(this);
  pclName->setToolTip(tr("Event"));
  pclName->setMaxVisibleItems(SAVE_ENTRY_LIST_MAX);
  pclName->addItem(Raw_NameOf(stEvent.stSettings.szName));
  pclName->setCurrentIndex(0);
  connect(pclName, &QComboBox::currentIndexChanged, this, &QDlgSaveEvent::Raw_Combo_Dummy);
  // The line edit exists only once the combo is editable, so the length limit has to follow. It
  // counts UTF-16 units, not bytes: a name with umlauts can pass here and still exceed
  // iNameBytesMax, which is why Raw_SaveEntry_ReadName is given the byte limit too.
  pclName->setEditable(true);
  if (QLineEdit *pclEdit = pclName->lineEdit())
    pclEdit->setMaxLength(iNameBytesMax);
  m_pclLayout = Raw_SaveEntry_BeginGui(this, m_clSlots, stTexts, pclName);
  Raw_SaveEntry_EndGui(this, m_pclLayout, m_clSlots, EventSlot_Ok, EventSlot_Cancel, stTexts,
                       [this]() { Raw_Button_Save(); });
  m_clSlots.Set_Building(false);
}

// stEvent takes the new name only after it was read successfully; on false it keeps the old one.
bool QDlgSaveEvent::Raw_Gui_To_Data()
{
  QByteArray clName;
  if (!Raw_SaveEntry_ReadName(this, m_clSlots, Texts(), iNameBytesMax, clName))
    return false;
  Raw_SetName(stEvent.stSettings.szName, clName);
  return true;
}

void QDlgSaveEvent::Raw_Button_Save()
{
  if (!Raw_Gui_To_Data())
    return;
  // Handed to Raw_SaveEntry to prepare an entry. The name array is copied whole, so the one in
  // stEventCfg must be at least as long as the one in stSettings.
  const auto fnPrepareNew = [](StructSearchEventData &stEntry)
  {
    // A new event: its configuration and assignment get their numbers when
    // the document adds it.
    std::copy(std::begin(stEntry.stSettings.szName), std::end(stEntry.stSettings.szName),
              std::begin(stEntry.stEventCfg.szName));
    stEntry.stEventCfg.EventCfgNr = 0;
    stEntry.stAssignEvent.AssignEventNr = 0;
    stEntry.stAssignEvent.AddTime = 0;
    stEntry.stAssignEvent.LocationNr = 0;
    stEntry.stAssignEvent.EventCfgNr = 0;
    stEntry.stAssignEvent.SdrNr = 0;
    stEntry.stAssignEvent.AssignRecordNr = 0;
  };
  // Two searches of the list are passed in: one finds an entry with the same search, the other an
  // entry with the same name.
  if (Raw_SaveEntry<StructSearchEventData>(
          this, Texts(), clEvents, stEvent, &QDlgSaveEvent::Raw_EventList_IndexOf,
          [](const StructSearchEventData &stEntry) { return Raw_NameOf(stEntry.stSettings.szName); },
          &QDlgSaveEvent::Raw_EventList_IndexOfName, fnPrepareNew))
    accept();
}

void QDlgSaveEvent::Raw_Combo_Dummy(int) {}
