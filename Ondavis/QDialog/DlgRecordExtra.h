// The job editor's extra settings of one job: receiver and sub-stream, the
// insertion loss and how the recorder runs the job (in a loop or periodically
// with priority, interval and offset). Works on the copies the caller hands
// in; the caller reads stAssign back only after Accepted.
#pragma once

#include "CDlgWidgetSlots.h"
#include "MonitorRecords_SdrInfo.h"

#include <QDialog>

class QVBoxLayout;

class QDlgRecordExtra : public QDialog
{
  Q_OBJECT
public:
  enum EnumExtraSlot
  {
    ExtraSlot_Tabs = 0,
    ExtraSlot_ReceiverLabel = 1,
    ExtraSlot_Receiver = 2,
    ExtraSlot_StreamLabel = 3,
    ExtraSlot_Stream = 4,
    ExtraSlot_LossLabel = 5,
    ExtraSlot_Loss = 6,
    ExtraSlot_RunTypeLabel = 7,
    ExtraSlot_RunType = 8,
    ExtraSlot_PriorityLabel = 9,
    ExtraSlot_Priority = 10,
    ExtraSlot_IntervalLabel = 11,
    ExtraSlot_Interval = 12,
    ExtraSlot_OffsetLabel = 13,
    ExtraSlot_Offset = 14,
    ExtraSlot_Ok = 15,
    ExtraSlot_Cancel = 16,
    ExtraSlot_Count = 18, // slot 17 holds no widget
  };

  explicit QDlgRecordExtra(QWidget *parent = nullptr);

  // The job's assignment, with the editor's pending run settings.
  StructMonitorAssignRecord stAssign{};
  // The job's receiver; only its receiver and stream counts are read.
  StructMonitorSdrInfo stSdrInfo{};

  // The widget of a slot once the dialog was shown (for tests).
  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

public slots:
  void Raw_Button_Ok();
  void Raw_Check_Dummy(Qt::CheckState enNewIndex);
  void Raw_Tab_Run_Combo_RunType(int iIndex);
  void Raw_Tab_Run_Spin_Modulo(int iSeconds);
  void Raw_Tab_Run_Spin_Offset(int iSeconds);
  void Raw_Tab_Run_Slider_Priority(int iValue);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  void Raw_Data_To_Gui();
  void Raw_Update_RunTab();
  bool Raw_Gui_To_Data();

  // The schedule in the low three bits; the other bits (frozen) are kept.
  quint8 RunType() const;
  void Set_RunType(quint8 ucRunType);
  void Raw_ClearRunSettings();
  void Raw_SelectLoop();

  // By the class of the slot's widget; an empty slot or another class is
  // skipped, and reads false.
  void Raw_SetValue(int iSlot, double dValue) const;
  bool Raw_GetValue(int iSlot, double &dValue) const;
  void Raw_SetVisible(int iFirst, int iLast, bool bVisible) const;
  void Raw_SetBackground(int iSlot, bool bValid) const;

  CDlgWidgetSlots m_clSlots{ExtraSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
