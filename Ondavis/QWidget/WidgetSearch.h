// The search panel: edits the tolerance lines around the shown spectrum,
// searches forward and backward through the measurements and keeps the
// shown job's saved search events. Lives in the measurement view's search
// toolbar and follows its orientation; lines, checks and the search itself
// are the document's.
#pragma once

#include "SearchEventData.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class COndavisDoc;
class QBoxLayout;
class QVBoxLayout;

struct StructWidgetSearchData
{
  StructSearchEventData stRecord;   // what the widgets edit and the document gets
  StructSearchEventData stDocument; // the document's record at the last show
  StructSearchEventData stPrevious; // the record before the last read of the widgets
  float fShownResolution = 0.0f;    // Hz per bin of the shown spectrum
  quint16 usShownPoints = 0;
  quint32 ulShownJob = 0;
  bool bSearchStarted = false; // a search ran since the last show
  bool bSearching = false;     // as the document last reported
  QList<StructSearchEventData> clEvents;
  int iSelectedEvent = -1;
  QColor clErrorBackground{Qt::red};
  QColor clErrorText{Qt::black};
};

class QWidgetSearch : public QWidget
{
  Q_OBJECT
public:
  enum EnumSearchSlot
  {
    SearchSlot_Event = 0,
    SearchSlot_EventSave = 1,
    SearchSlot_EventDelete = 2,
    SearchSlot_Forward = 3,
    SearchSlot_Backward = 4,
    SearchSlot_Stop = 5,
    SearchSlot_UpperUpdate = 7,
    SearchSlot_UpperCheck = 8,
    SearchSlot_UpperLevel = 9,
    SearchSlot_UpperFreq = 10,
    SearchSlot_UpperMisalign = 11,
    SearchSlot_LowerUpdate = 12,
    SearchSlot_LowerCheck = 13,
    SearchSlot_LowerLevel = 14,
    SearchSlot_LowerFreq = 15,
    SearchSlot_LowerMisalign = 16,
    SearchSlot_Separator = 17,
    SearchSlot_Exit = 18,
    SearchSlot_Label = 19,
    SearchSlot_Count = 20, // slot 6 holds no widget
  };

  explicit QWidgetSearch(COndavisDoc *pclDoc);
  ~QWidgetSearch() override;

  // The widget of a slot once built (null before the first show).
  QObject *Widget(int iSlot) const;
  // Puts another widget into a slot (the panel takes it as a child); a slot
  // of an unexpected class reads as unreadable.
  void Set_Widget(int iSlot, QWidget *pclWidget);
  StructWidgetSearchData &Data() const { return *m_pstData; }
  Qt::Orientation Orientation() const { return m_eOrientation; }

  void ApplySettingsToWidgets();
  // Widgets into the working record; whether they hold valid criteria.
  bool ReadSettingsFromWidgets(bool *pbChanged = nullptr);
  void Raw_Fill_EventCombo(const QString &clstrName);
  void Raw_Update_SearchState();

signals:
  void Signal_Search_End(bool bSave);
  void Signal_SearchThread_Stop();

public slots:
  void Slot_Set_Orientation(Qt::Orientation eOrientation);
  void Slot_Show_Help();
  void Slot_Stop_Search();
  void Slot_SearchThread_Status(bool bSearching);
  void Slot_Raw_Button_SearchForward();
  void Slot_Raw_Button_SearchBackward();
  void Slot_Raw_Button_SearchStop();
  void Slot_Raw_Check_UpperTolerance(int iState);
  void Slot_Raw_Check_LowerTolerance(int iState);
  void Slot_Raw_Button_UpperLine_Auto();
  void Slot_Raw_Button_UpperLine_Maximize();
  void Slot_Raw_Button_UpperLine_Minimize();
  void Slot_Raw_Button_LowerLine_Auto();
  void Slot_Raw_Button_LowerLine_Maximize();
  void Slot_Raw_Button_LowerLine_Minimize();
  void Slot_Raw_SpinBox_UpperLine_ToleranceY(double dValue);
  void Slot_Raw_SpinBox_LowerLine_ToleranceY(double dValue);
  void Slot_Raw_SpinBox_UpperLine_ToleranceX(double dValue);
  void Slot_Raw_SpinBox_LowerLine_ToleranceX(double dValue);
  void Slot_Raw_SpinBox_UpperLine_Misalign(double dValue);
  void Slot_Raw_SpinBox_LowerLine_Misalign(double dValue);
  void Slot_Raw_Button_Cancel();
  void Slot_Raw_Combo_Event(int iIndex);
  void Slot_Raw_Button_Event_Save();
  void Slot_Raw_Button_Event_Delete();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  // Hands the edited record to the document with the line flags (bit 0
  // upper, bit 1 lower) and shows what the document settled.
  void Raw_Set_Limits(quint8 ucFlags);
  void Raw_Apply_Limits(quint8 ucLine, quint8 ucMode);
  void Raw_Search(bool bForward);
  // The record's misalign boxes: their range never reaches beyond the
  // line's frequency tolerance.
  void Raw_Set_MisalignRanges();
  bool Raw_SetSlotValue(int iSlot, double dValue) const;
  bool Raw_GetSlotValue(int iSlot, double &dValue) const;
  void Raw_Enable(const QList<int> &clSlots, bool bEnable) const;
  void Raw_Set_Visible(int iSlot, bool bVisible) const;
  template <class T> T *Raw_Item(int iSlot) const { return qobject_cast<T *>(Widget(iSlot)); }

  COndavisDoc *m_pclDoc = nullptr;
  StructWidgetSearchData *m_pstData = nullptr;
  Qt::Orientation m_eOrientation = Qt::Horizontal;
  QVBoxLayout *m_pclMainLayout = nullptr;
  QList<QBoxLayout *> m_clRows;
  QList<QBoxLayout *> m_clGroups;
  QList<QWidget *> m_clContainers;
  QList<QPointer<QObject>> m_clSlots;
  bool m_bUpdating = false;
};
