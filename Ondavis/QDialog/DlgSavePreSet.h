// Saves the job editor's settings as a named preset (at most 32, names unique
// in any letter case) with the choice of what the preset restores. The caller
// hands in the list and the entry and takes the list back after Accepted.
#pragma once

#include "CDlgWidgetSlots.h"
#include "SettingsData.h"

#include <QDialog>
#include <QList>

class QVBoxLayout;

class QDlgSavePreSet : public QDialog
{
  Q_OBJECT
public:
  enum EnumPresetSlot
  {
    PresetSlot_NameLabel = 0,
    PresetSlot_Name = 1,
    PresetSlot_RestoreFrequency = 2,
    PresetSlot_RestoreReceiver = 3,
    PresetSlot_RestoreGain = 4,
    PresetSlot_RestoreAttenuator = 5,
    PresetSlot_RestoreLoss = 6,
    PresetSlot_Ok = 7,
    PresetSlot_Cancel = 8,
    PresetSlot_Count = 10, // slot 9 holds no widget
  };
  // Restore options of a preset (and bits of the availability mask).
  enum EnumPresetRestore : quint32
  {
    PresetRestore_Frequency = 1, // centre frequency, bandwidth, FFT resolution
    PresetRestore_Receiver = 2,  // receiver and stream
    PresetRestore_Gain = 4,
    PresetRestore_Attenuator = 8,
    PresetRestore_Loss = 16,
  };

  explicit QDlgSavePreSet(QWidget *parent);

  QList<StructRecordPreset> clPresets;
  StructRecordPreset stPreset;
  // Restore boxes whose bit is clear are hidden (their tick still counts).
  quint32 ulAvailable = 0;

  // The first preset that restores the same options with the same values
  // (names and FFT handle ignored); -1 when none.
  static int Raw_PresetList_IndexOf(const QList<StructRecordPreset> &clList, const StructRecordPreset &stPreset);

  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

public slots:
  void Raw_Button_Save();
  void Raw_Check_Dummy(Qt::CheckState enNewIndex);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  bool Raw_Gui_To_Data();
  // Names compared without letter case in any script.
  static int Raw_PresetList_IndexOfName(const QList<StructRecordPreset> &clList, const QString &clstrName);

  CDlgWidgetSlots m_clSlots{PresetSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
