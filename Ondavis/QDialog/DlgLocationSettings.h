// Edits the location settings of one recorder ("ondavislocation.ini") on four
// tabs: the location name, the recorder's server, the record files and the
// device search with the manual SDR list. Works on clLocalSettings; the caller
// fills it (and clLocalSettingsOpened) before exec() and reads it back after
// Accepted, unless bEditInTextEditor asks for the text editor instead.
#pragma once

#include "CDlgWidgetSlots.h"
#include "CLocalSettings.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QVBoxLayout;

struct StructDlgLocationSettingsData
{
  bool bEditInTextEditor = false;
  CLocalSettings clLocalSettings;       // the working copy
  CLocalSettings clLocalSettingsOpened; // as opened; only its RecordPath is read
  QStringList clDriverNames;            // offered in the SDR entry dialog
};

class QDlgLocationSettings : public QDialog
{
  Q_OBJECT
public:
  enum EnumLocationSlot
  {
    LocSlot_Tabs = 0,
    LocSlot_NameLabel = 1,
    LocSlot_Name = 2,
    LocSlot_BasicDefault = 3,
    LocSlot_ServerLabel = 4,
    LocSlot_Server = 5,
    LocSlot_ServerButton = 6,
    LocSlot_ServerZstdLabel = 7,
    LocSlot_ServerZstd = 8,
    LocSlot_ServerShortLabel = 9,
    LocSlot_ServerShort = 10,
    LocSlot_ServerDefault = 11,
    LocSlot_RecordPathLabel = 12,
    LocSlot_RecordPath = 13,
    LocSlot_BaseNameLabel = 14,
    LocSlot_BaseName = 15,
    LocSlot_TimeZoneLabel = 16,
    LocSlot_TimeZone = 17,
    LocSlot_MaxAgeLabel = 18,
    LocSlot_MaxAge = 19,
    LocSlot_DiskSpaceLabel = 20,
    LocSlot_DiskSpace = 21,
    LocSlot_RecordZstdLabel = 22,
    LocSlot_RecordZstd = 23,
    LocSlot_RecordShortLabel = 24,
    LocSlot_RecordShort = 25,
    LocSlot_RecordDefault = 26,
    LocSlot_SearchIntervalLabel = 27,
    LocSlot_SearchInterval = 28,
    LocSlot_SearchTimeOutLabel = 29,
    LocSlot_SearchTimeOut = 30,
    LocSlot_SdrListLabel = 31,
    LocSlot_SdrList = 32,
    LocSlot_SdrAdd = 33,
    LocSlot_SdrEdit = 34,
    LocSlot_SdrDelete = 35,
    LocSlot_SdrDefault = 36,
    LocSlot_TextEditor = 37,
    LocSlot_Ok = 38,
    LocSlot_Cancel = 39,
    LocSlot_NameNote = 40, // shown while the name differs from the opened one
    LocSlot_Count = 41,
  };
  enum EnumLocationTab
  {
    LocTab_Location = 0,
    LocTab_Server = 1,
    LocTab_Record = 2,
    LocTab_Devices = 3,
  };

  QDlgLocationSettings();
  ~QDlgLocationSettings() override;

  // The data block; null only if it could not be made.
  StructDlgLocationSettingsData *Data() const { return m_pData.get(); }

  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

  // MinDiskSpace as shown: whole MB, halves up, never 0 for a value above 0.
  static qint64 Raw_BytesToMB(qint64 llBytes);
  // The record folder must be absolute and the base name a plain file name:
  // the recorder deletes old files there.
  static bool Is_RecordPathAccepted(const QString &clstrPath);
  static bool Is_BaseFileNameAccepted(const QString &clstrName);

public slots:
  void Raw_Button_Ok();
  void Raw_Button_Edit();
  void Raw_Button_Server_Adress();
  void Raw_Sdr_Add_Button();
  void Raw_Sdr_Edit_Button();
  void Raw_Sdr_Del_Button();
  void Raw_Check_Dummy(Qt::CheckState eState);
  void Raw_Text_Dummy(const QString &clstrText);
  void Raw_Basic_Default_Button();
  void Raw_Server_Default_Button();
  void Raw_Record_Default_Button();
  void Raw_Sdr_Default_Button();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  bool Raw_DataToGui();
  bool Raw_GuiToData(bool bCheck);
  bool Raw_CheckData();
  // The rename note under the name: shown while the name differs from the opened one.
  void Raw_Update_Name_Note();
  // The index of the list's current row in the SDR list, or -1.
  int Raw_CurrentSdrIndex() const;
  // Runs the address or SDR entry dialog; false (the widgets read back) unless accepted.
  bool Raw_RunNested(QDialog &clDialog);
  // One tab's factory default: fnCopy takes the tab's values from the defaults.
  void Raw_InitFactoryDefault(const std::function<void(const CLocalSettings &, CLocalSettings &)> &fnCopy);

  std::unique_ptr<StructDlgLocationSettingsData> m_pData;
  CDlgWidgetSlots m_clSlots{LocSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
