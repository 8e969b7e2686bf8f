// The job editor: one spectrum job of one receiver, its lists and limits
// built from the receiver's capability record. Lives in the measurement
// view's job toolbar, follows its orientation, restarts the temporary job on
// every change and adds or changes the job through the document on Save.
#pragma once

#include "CColorScheme.h"
#include "WidgetEditJobRules.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

class COndavisDoc;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QVirtualDeviceInstance;

class QWidgetEditJob : public QWidget
{
  Q_OBJECT
public:
  enum EnumEditSlot
  {
    EditSlot_Preset = 0,
    EditSlot_PresetSave = 1,
    EditSlot_PresetDelete = 2,
    EditSlot_Bandwidth = 3,
    EditSlot_Fft = 4,
    EditSlot_Message = 5,
    EditSlot_StepBack = 6,
    EditSlot_Centre = 7,
    EditSlot_StepForward = 8,
    EditSlot_GainLabel = 9,
    EditSlot_Gain = 10,
    EditSlot_AttenuatorLabel = 11,
    EditSlot_Attenuator = 12,
    EditSlot_Reliability = 13,
    EditSlot_Hdr = 14,
    EditSlot_Extra = 15,
    EditSlot_Help = 16,
    EditSlot_Cancel = 17,
    EditSlot_Save = 18,
    EditSlot_Count = 20, // slot 19 holds no widget
  };

  explicit QWidgetEditJob(COndavisDoc *pclDoc);
  ~QWidgetEditJob() override;

  // The widget of a slot once built (null before the first show).
  QObject *Widget(int iSlot) const;
  const StructEditJobData &Data() const { return *m_pstData; }
  Qt::Orientation Orientation() const { return m_eOrientation; }

  void Raw_SelectSdr(uint ulDeviceNr);
  void Raw_Data_To_Gui();
  bool Raw_Gui_To_Data();
  void Raw_Build_BandwidthList(uint ulBandwidth, int iModes);
  int Raw_Fill_BandwidthCombo(uint ulBandwidth, uint ulResolution);
  int Raw_Fill_FftCombo(uint ulBandwidth, uint ulResolution, bool bShowAll);
  double Raw_Parse_Frequency(const QString &clstrText);
  double Raw_Parse_Decibel(const QString &clstrText, bool *pbUnitSeen);
  // Takes over an open edit (the editor a rebuilt window replaced): shows it
  // and measures it again, under this language's name of the temporary job.
  // Empty when the edit goes on; else why it cannot, and the caller ends it.
  QString Raw_Resume_Edit(const StructEditJobData &stEdit);

signals:
  void Signal_EditJob_End(bool bSave);

public slots:
  void Slot_Set_Job_Default(const unsigned int ulDeviceNr, const unsigned int ulSdrNr,
                            const unsigned char ucSdrReceiver, const unsigned char ucSdrStream, const bool bEditable);
  void Slot_Set_Job(const unsigned int ulDeviceNr, const unsigned int ulAssignNr, const bool bEditable);
  void Slot_Set_Orientation(Qt::Orientation eOrientation);
  void Slot_Show_Help();
  void Slot_Stop_Edit();
  void Slot_Raw_Button_Step_Minus();
  void Slot_Raw_Button_Step_Plus();
  void Slot_Raw_SpinBox_Frequency_valueChanged(double dValue);
  void Slot_Raw_Combo_Raster(int iIndex);
  void Slot_Raw_Combo_Raster(const QString &clstrText);
  void Slot_Raw_Slider_Gain(int iValue);
  void Slot_Raw_Combo_Gain(int iIndex);
  void Slot_Raw_Combo_Gain(const QString &clstrText);
  void Slot_Raw_Combo_Attenuator(int iIndex);
  void Slot_Raw_Combo_Attenuator(const QString &clstrText);
  void Slot_Raw_Combo_Bandwidth(int iIndex);
  void Slot_Raw_Combo_Bandwidth(const QString &clstrText);
  void Slot_Raw_Combo_Fft(int iIndex);
  void Slot_Raw_Combo_ViewDynamic(int iState);
  void Slot_Raw_Combo_HdrMode(int iState);
  void Slot_Raw_Button_Extra();
  void Slot_Raw_Button_Cancel();
  void Slot_Raw_Button_Save();
  void Slot_Raw_Combo_Preset(int iIndex);
  void Slot_Raw_Button_Preset_Save();
  void Slot_Raw_Button_Preset_Delete();
  void Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme);
  void Slot_Raw_UpdateColor();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  // The receiver's device a job is opened on, its items cleared for the
  // caller to fill; null (the editor shown as it is) without one.
  QVirtualDeviceInstance *Raw_Open_Device(unsigned int ulDeviceNr, bool bEditable);
  // The first help, when the operator has not turned it off.
  void Raw_Offer_Help(bool bEditable);
  void Raw_CreateGui();
  void Raw_Fill_PresetCombo(const QString &clstrName);
  void Raw_Mark_PresetCombo();
  StructRecordPreset Raw_Get_Preset() const;
  quint32 Raw_PresetOptions() const;
  int Raw_FirstEqualPreset() const;
  void Raw_Apply_Preset(int iPreset);
  // Empty when the temporary job runs the edit; else the document's refusal.
  QString Raw_Start_TempJob();
  // The check's message and, while the editor measures, what the recorder
  // reports of it: the stored jobs it pauses, or its refusal.
  void Raw_Show_Message();
  // Takes the recorder's latest reports on the edited receiver into the
  // message.
  void Raw_Follow_Recorder();
  // The message follows the reports of this location from now on.
  void Raw_Watch(QVirtualDeviceInstance *pclInstance);
  // The recorder's answer to the saved job: taken, the edit ends; refused,
  // it goes on with the reason told. bLimit: no report has told otherwise
  // within m_clSaveLimit of the answer, and the refusal standing then is the
  // save's own.
  void Raw_Save_Answered(bool bLimit = false);
  // The message's room: its longest form so far and the pause notice of
  // every job on the receiver, at least MESSAGE_LINES high, so that the
  // fields and buttons beside and below it stay where the operator aims.
  void Raw_Reserve_Message(QLabel *pclMessage);
  void Raw_Check_And_Start();
  void Raw_Step(bool bForward);
  void Raw_Save_Presets();
  template <class T> T *Raw_Item(int iSlot) const { return qobject_cast<T *>(Widget(iSlot)); }

  Qt::Orientation m_eOrientation = Qt::Horizontal;
  COndavisDoc *m_pclDoc = nullptr;
  QVBoxLayout *m_pclMainLayout = nullptr;
  StructEditJobData *m_pstData = nullptr;
  quint64 m_ullCentreMin = 0;
  quint64 m_ullCentreMax = 100000;
  CColorScheme m_clScheme;
  CColorScheme::EnumScheme m_eScheme = CColorScheme::Scheme_Light;
  QList<QPointer<QObject>> m_clSlots;
  QList<QBoxLayout *> m_clRows;
  QList<QBoxLayout *> m_clGroups;
  QList<QWidget *> m_clContainers;
  bool m_bUpdating = false;
  bool m_bCentreInError = false; // the centre field's text was no value it takes
  // The stored job's gain and attenuator that their boxes cannot show, kept
  // until the operator picks one (see StructEditJobInput).
  bool m_bGainKept = false;
  bool m_bAttenuatorKept = false;
  QString m_clstrCheckMessage;
  // The pause notice naming every job on the edited receiver, and the room
  // the message has taken in this edit (cleared by a new edit or layout).
  QString m_clstrPauseRoom;
  QSize m_clMessageRoom;
  // The location whose reports the message follows.
  QPointer<QVirtualDeviceInstance> m_pclWatched;
  QMetaObject::Connection m_clWatch;
  // A saved job the recorder has not answered yet: the serial number of its
  // upload, the job's assignment number, whether it
  // is new, its records as sent, the edit in its centre form to go on with
  // if refused, and the recorder's refusal standing before.
  struct StructPendingSave
  {
    bool bActive = false;
    bool bNew = false;
    quint32 ulUpload = 0;
    uint ulAssignNr = 0;
    StructMonitorAssignRecord stAssign{};
    StructMonitorRecordCfg stRecordCfg{};
    StructMonitorRecordCfg stEdited{};
    QString clstrRefusalBefore; // the recorder's word of refusal when it went
  } m_stSave;
  // Runs from an answer that repeats the refusal standing before the save:
  // the recorder tells the time of its report to the second only, so the
  // same refusal once more reads as the old one.
  QTimer m_clSaveLimit;
};
