// The time range, and where the caller asks for it the frequency range, of a
// new summary made from stored measurements. The caller fills the public
// fields, connects the document's Signal_Update_NewLocation_Time to
// Update_NewLocation_Time, runs the dialog modally and reads clTimeRange,
// clStartTime and both frequencies back only after Accepted; a rejected
// dialog leaves every field as filled. The dialog reads no document data.
#pragma once

#include "CDlgWidgetSlots.h"

#include <QDateTime>
#include <QDialog>
#include <QTime>
#include <memory>

class QHBoxLayout;
class QTimer;
class QVBoxLayout;

// What "Start" reads from the controls.
struct StructRangeToolInput
{
  QTime clTimeRange;
  QDateTime clStartTime;
  int lFrequencyMode = 0; // 0 time only, 1 start and stop, 2 centre
  QString clstrStart;     // the frequency editors' texts, Hz
  QString clstrStop;
  quint64 ullFrequencyMin = 0;
  quint64 ullFrequencyMax = 0;
  bool bAllowEqualFrequency = false;
};

// What an accepted dialog hands back; the frequencies ordered.
struct StructRangeToolChoice
{
  QTime clTimeRange;
  QDateTime clStartTime;
  quint64 ullFrequencyStart = 0;
  quint64 ullFrequencyStop = 0;
};

class CDlgMeasurementTool_Range : public QDialog
{
  Q_OBJECT
public:
  enum EnumRangeSlot
  {
    RangeSlot_Info = 0,
    RangeSlot_StartLabel = 1,
    RangeSlot_Start = 2,
    RangeSlot_StopLabel = 3,
    RangeSlot_Stop = 4,
    RangeSlot_Step = 5,
    RangeSlot_RecordRange = 6,
    RangeSlot_Selected = 7,
    RangeSlot_FastFirst = 8, // "1m" … "24h": 8 to 15
    RangeSlot_DurationLabel = 16,
    RangeSlot_Duration = 17,
    RangeSlot_StartTimeLabel = 18,
    RangeSlot_StartTime = 19,
    RangeSlot_ShiftFirst = 20, // "<-1d" … "1d ->": 20 to 29
    RangeSlot_Ok = 30,
    RangeSlot_Cancel = 31,
    RangeSlot_Count = 33, // slot 32 stays empty
  };

  CDlgMeasurementTool_Range();
  ~CDlgMeasurementTool_Range() override;

  QString clstrTitle;
  QString clstrInfo;
  QDateTime clDataStart; // earliest start allowed; invalid when the record holds no data
  QDateTime clDataEnd;   // latest start allowed
  quint64 ullFrequencyMin = 0;
  quint64 ullFrequencyMax = 0;
  quint64 ullSelectedStart = 0; // 0: nothing selected
  quint64 ullSelectedStop = 0;
  int lFrequencyMode = 0;
  QTime clTimeRange; // a duration
  QDateTime clStartTime;
  quint64 ullFrequencyStart = 0; // mode 2: the centre
  quint64 ullFrequencyStop = 0;
  bool bAllowEqualFrequency = false;

  // The checks of "Start", in order; empty with clChoice filled when they
  // pass, else the first failure's text.
  static QString Raw_Check(const StructRangeToolInput &stInput, StructRangeToolChoice &clChoice);
  // A span in ms as a duration; a day or more is 23:59:59, below 0 00:00:00.
  static QTime Raw_SpanToTime(qint64 llSpanMs);
  // The start editor's limits for the data limits: a span under an hour that
  // crosses an hour is widened to whole hours (true); else the limits
  // themselves (false).
  static bool Raw_StartLimits(const QDateTime &clFirst, const QDateTime &clLast, QDateTime &clMin, QDateTime &clMax);

  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }
  const QTimer *CheckTimer() const { return m_pclCheckTimer.get(); }

public slots:
  void Update_NewLocation_Time(uint ulLocationNumber, qlonglong tTimeStart, qlonglong tTimeEnd);
  void Raw_Button_Range_FastAccess();
  void Raw_Button_RangeStartTime_FastAccess();
  void Raw_Button_Range_Frequency();
  void Raw_Button_Ok();
  void Raw_Combo_SpinStep(int lIndex);
  void Raw_SetFocus();
  void Raw_CheckDateTime();
  void Raw_dateTimeChanged(QDateTime datetime);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  QHBoxLayout *Raw_NewRow();
  template <class T> T *Raw_Slot(int iSlot) const { return qobject_cast<T *>(m_clSlots.Widget(iSlot)); }
  // The sender's object name as a number; false for another sender.
  bool Raw_SenderNumber(qint64 &llNumber) const;

  CDlgWidgetSlots m_clSlots{RangeSlot_Count};
  QList<QHBoxLayout *> m_clRows;
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
  std::unique_ptr<QTimer> m_pclCheckTimer;
};
