#include "DlgSaveEvent.h"

#include "CDialogSeam.h"
#include "SaveEntryFlow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace
{
constexpr int iNameBytesMax = int(sizeof(StructSearchSettingsData::szName)) - 1;

char AsciiLower(char cByte)
{
  return (cByte >= 'A' && cByte <= 'Z') ? char(cByte - 'A' + 'a') : cByte;
}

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
  for (qsizetype lIndex = 0; lIndex < clList.size(); ++lIndex)
    if (clList.at(lIndex).IsEqual(stEvent))
      return int(lIndex);
  return -1;
}

void QDlgSaveEvent::Raw_EventList_Remove(QList<StructSearchEventData> &clList, int lIndex)
{
  Q_ASSERT(lIndex >= 0 && lIndex < clList.size());
  if (lIndex >= 0 && lIndex < clList.size())
    clList.removeAt(lIndex);
}

int QDlgSaveEvent::Raw_EventList_IndexOfName(const QList<StructSearchEventData> &clList, const QString &clstrName)
{
  const QByteArray clName = clstrName.toUtf8();
  for (qsizetype lIndex = 0; lIndex < clList.size(); ++lIndex)
  {
    const char *pszName = clList.at(lIndex).stSettings.szName;
    if (IsSameName(QByteArray(pszName, qsizetype(qstrnlen(pszName, sizeof(StructSearchSettingsData::szName)))), clName))
      return int(lIndex);
  }
  return -1;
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
  m_pclLayout = new QVBoxLayout(this);

  auto *pclNameLabel = new QLabel(tr("Name:"), this);
  auto *pclName = new QComboBox(this);
  pclName->setToolTip(tr("Event"));
  pclName->setMaxVisibleItems(SAVE_ENTRY_LIST_MAX);
  pclName->addItem(Raw_NameOf(stEvent.stSettings.szName));
  pclName->setCurrentIndex(0);
  connect(pclName, &QComboBox::currentIndexChanged, this, &QDlgSaveEvent::Raw_Combo_Dummy);
  pclName->setEditable(true);
  if (QLineEdit *pclEdit = pclName->lineEdit())
    pclEdit->setMaxLength(iNameBytesMax);
  m_clSlots.Set_Widget(EventSlot_NameLabel, pclNameLabel);
  m_clSlots.Set_Widget(EventSlot_Name, pclName);
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclNameLabel);
  pclRow->addWidget(pclName, 1);
  m_pclLayout->addLayout(pclRow);

  auto *pclOk = new QPushButton(tr("Ok"), this);
  pclOk->setToolTip(tr("Accept and use the new setting."));
  pclOk->setDefault(false);
  pclOk->setAutoDefault(false);
  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Cancel current settings"));
  m_clSlots.Set_Widget(EventSlot_Ok, pclOk);
  m_clSlots.Set_Widget(EventSlot_Cancel, pclCancel);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclOk);
  pclRow->addWidget(pclCancel);
  m_pclLayout->addLayout(pclRow);
  connect(pclOk, &QPushButton::clicked, this, &QDlgSaveEvent::Raw_Button_Save);
  connect(pclCancel, &QPushButton::clicked, this, &QDlgSaveEvent::reject);
  m_clSlots.Set_Building(false);
}

bool QDlgSaveEvent::Raw_Gui_To_Data()
{
  QString clstrName;
  QObject *pclNameWidget = m_clSlots.Widget(EventSlot_Name);
  if (auto *pclEdit = qobject_cast<QLineEdit *>(pclNameWidget))
    clstrName = pclEdit->text();
  else if (auto *pclCombo = qobject_cast<QComboBox *>(pclNameWidget))
    clstrName = pclCombo->currentText();
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclNameWidget))
    clstrName = pclLabel->text();
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclNameWidget))
    clstrName = pclButton->text();
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclNameWidget))
    clstrName = QString::number(pclSlider->value());

  if (clstrName.isEmpty())
  {
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), tr("Please set name!"), QMessageBox::Ok);
    return false;
  }
  const QByteArray clName = clstrName.toUtf8();
  if (clName.size() > iNameBytesMax)
  {
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), tr("The Name is to long!"), QMessageBox::Ok);
    return false;
  }
  Raw_SetName(stEvent.stSettings.szName, clName);
  return true;
}

void QDlgSaveEvent::Raw_Button_Save()
{
  if (!Raw_Gui_To_Data())
    return;
  const StructSaveEntryTexts stTexts{
      tr("Error"),         tr("The maximum number of 32 entries cannot be exceeded!"),
      tr("Double entry"),  tr("Similar entry with name '%1' already exists, save anyway?"),
      tr("Replace entry"), tr("Should the entry with the same name be replaced?")};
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
  if (Raw_SaveEntry<StructSearchEventData>(
          this, stTexts, clEvents, stEvent, &QDlgSaveEvent::Raw_EventList_IndexOf,
          [](const StructSearchEventData &stEntry) { return Raw_NameOf(stEntry.stSettings.szName); },
          &QDlgSaveEvent::Raw_EventList_IndexOfName, fnPrepareNew))
    accept();
}

void QDlgSaveEvent::Raw_Combo_Dummy(int) {}
