// The widget slots of the location dialogs: a fixed-length list of widgets
// addressed by number, and the rules that move values between a dialog's data
// and whatever widget shows them, mark wrong values and lay out label columns.
// The data code of a dialog therefore does not depend on the kind of widget.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;
class QWidget;

class CDlgWidgetSlots
{
public:
  // One bound value of a dialog's data: read as text or as an integer, then
  // handed to the store function.
  struct StructBinding
  {
    int iSlot = -1;
    std::function<void(const QString &)> fnStoreText; // set: the slot is read as text
    std::function<void(int)> fnStoreInteger;          // otherwise read as an integer
  };
  static StructBinding Text(int iSlot, QString &clstrTarget);
  static StructBinding Integer(int iSlot, std::function<void(int)> fnStore);
  static StructBinding Integer(int iSlot, int &iTarget);

  explicit CDlgWidgetSlots(int iCount);

  // Empties the list and fills it again with empty entries.
  void Raw_Reset();
  void Set_Widget(int iSlot, QObject *pclWidget);
  // Null for an empty slot or a number outside the list.
  QObject *Widget(int iSlot) const;
  int Count() const { return int(m_clSlots.size()); }

  // True while a dialog builds its widgets or writes its data into them; the
  // live re-check does nothing then.
  bool Is_Building() const { return m_bBuilding; }
  void Set_Building(bool bBuilding) { m_bBuilding = bBuilding; }

  // Writes a value into the slot's widget by its class; any other class, an
  // empty slot or one outside the list is left alone.
  void Raw_SetWidgetValue(int iSlot, const QString &clstrValue) const;
  void Raw_SetWidgetValue(int iSlot, int iValue) const;
  void Raw_SetWidgetValue(int iSlot, bool bValue) const;
  void Raw_SetWidgetValue(int iSlot, const char *) const = delete; // would silently pick the bool overload

  // Reads the slot's widget; false (with an empty text or 0) when the slot is
  // empty, the class is not readable that way or the text is not a number.
  bool Raw_GetWidgetValue(int iSlot, QString &clstrValue) const;
  bool Raw_GetWidgetValue(int iSlot, int &iValue) const;

  // Default colours when valid; otherwise red base with black text, the tab
  // page holding the widget brought forward (when slot 0 is a tab widget) and
  // the keyboard focus on the widget.
  void Raw_MarkValue(int iSlot, bool bValid) const;

  // Reads the bindings in order and marks each slot by its read. A failed read
  // with bCheck ends at once (that value and the later ones stay as they
  // were); without bCheck it still stores the empty text or 0. Returns
  // fnCheckData() with bCheck, else true.
  bool Raw_GuiToData(const QList<StructBinding> &clBindings, bool bCheck,
                     const std::function<bool()> &fnCheckData) const;

  // Labels that stand in one column all get the widest text's width + 5.
  void Raw_SetLabelColumn(const QList<int> &clSlots) const;
  // The slot's widget gets the width of clstrSample + 5 as its minimum,
  // measured in the font of pclFontOf (the widget itself when null).
  void Raw_SetSampleWidth(int iSlot, const QString &clstrSample, const QWidget *pclFontOf = nullptr) const;

private:
  QList<QPointer<QObject>> m_clSlots;
  bool m_bBuilding = false;
};
