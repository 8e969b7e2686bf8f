// The viewer's own settings dialog: font size, spectrum display options, the
// carrier detection thresholds and the behaviour of the stored-measurement
// list, edited on a copy of the settings record. Also the record's factory
// defaults, which the document uses before every load.
#pragma once

#include "CDlgWidgetSlots.h"
#include "SettingsData.h"

#include <QDialog>
#include <QList>

class QHBoxLayout;
class QShowEvent;
class QVBoxLayout;
class QWidget;

class QDlgSettings : public QDialog
{
  Q_OBJECT
public:
  // Control slots; slot 23 stays empty.
  enum EnumSettingsSlot
  {
    Slot_Tabs = 0,
    Slot_FontLabel,
    Slot_FontSize,
    Slot_GeneralDefault,
    Slot_NoiseLabel,
    Slot_NoiseLevel,
    Slot_SdrAxisLabel,
    Slot_SdrAxis,
    Slot_SdrPlaneLabel,
    Slot_SdrPlane,
    Slot_CarrierLabel,
    Slot_SnrLabel,
    Slot_CarrierSnr,
    Slot_BandwidthLabel,
    Slot_CarrierBandwidth,
    Slot_SpectrumDefault,
    Slot_ListSelectLabel,
    Slot_ListSelect,
    Slot_UpDownLabel,
    Slot_UpDown,
    Slot_SqlListDefault,
    Slot_Ok,
    Slot_Cancel,
    SettingsSlotCount = 24
  };
  // Largest bandwidth the "99 MHz 999 kHz 999 Hz" entry can show.
  static constexpr int MaxBandwidth = 99999999;

  explicit QDlgSettings(QWidget *pclParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
  ~QDlgSettings() override;

  // Every field of the record to its default; needs no dialog object.
  static void Raw_InitSettingsData(StructSettingsData *pstSettings);
  // A bandwidth in Hz as the entry shows it, "00 MHz 010 kHz 000 Hz": below 1
  // shows as 1, above the entry's range as its largest value.
  static QString FormatBandwidth(int iBandwidth);
  // The entry's text back in Hz (at least 1); false for a text with an empty
  // or non-digit place.
  static bool Raw_ParseBandwidth(const QString &clstrText, qint32 &lBandwidth);

  void CreateWidgets();
  void ApplySettingsToWidgets();
  // Takes the controls into stSettings; false (and the control marked) when
  // a value cannot be read.
  bool ReadSettingsFromWidgets();

  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

  StructSettingsData stSettings;

public slots:
  void Raw_Button_Ok();
  void Raw_Check_Dummy(int iState);
  void Raw_Combo_Dummy(int iIndex);
  void Raw_General_Default_Button();
  void Raw_Spectrum_Default_Button();
  void Raw_SqlLIst_Default_Button();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  static StructSettingsData Raw_FactorySettings();
  QHBoxLayout *Raw_NewRow(QVBoxLayout *pclPage);
  void Raw_AddToRow(int iSlot, QWidget *pclWidget);

  CDlgWidgetSlots m_clSlots{SettingsSlotCount};
  QList<QHBoxLayout *> m_clRows;
  QVBoxLayout *m_pclMainLayout = nullptr;
};
