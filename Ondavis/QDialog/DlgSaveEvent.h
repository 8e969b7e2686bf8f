// Saves the search panel's current search as a named event (at most 32,
// names unique without regard to the case of ASCII letters). The caller hands
// in the list and the entry and takes the list back after Accepted.
#pragma once

#include "CDlgWidgetSlots.h"
#include "SearchEventData.h"

#include <QDialog>
#include <QList>

class QVBoxLayout;

class QDlgSaveEvent : public QDialog
{
  Q_OBJECT
public:
  enum EnumEventSlot
  {
    EventSlot_NameLabel = 0,
    EventSlot_Name = 1,
    EventSlot_Ok = 2,
    EventSlot_Cancel = 3,
    EventSlot_Count = 5, // slot 4 holds no widget
  };

  explicit QDlgSaveEvent(QWidget *parent);

  QList<StructSearchEventData> clEvents;
  StructSearchEventData stEvent;

  // The first event with the same search (StructSearchEventData::IsEqual); -1 when none.
  static int Raw_EventList_IndexOf(const QList<StructSearchEventData> &clList, const StructSearchEventData &stEvent);
  // Removes the entry at lIndex; an index outside the list changes nothing.
  static void Raw_EventList_Remove(QList<StructSearchEventData> &clList, int lIndex);

  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

public slots:
  void Raw_Button_Save();
  void Raw_Combo_Dummy(int lNewIndex);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  bool Raw_Gui_To_Data();
  // UTF-8 names compared byte by byte, ASCII letters without case.
  static int Raw_EventList_IndexOfName(const QList<StructSearchEventData> &clList, const QString &clstrName);

  CDlgWidgetSlots m_clSlots{EventSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
