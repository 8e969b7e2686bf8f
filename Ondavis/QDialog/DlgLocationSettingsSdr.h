// Edits one entry of a location's manual SDR list: the driver name and the
// receiver's client connection address. The caller sets the public members,
// runs exec() and reads them back only after Accepted; ulSdrIndex passes
// through unchanged.
#pragma once

#include "CDlgWidgetSlots.h"

#include <QDialog>
#include <QStringList>

class QVBoxLayout;

class QDlgLocationSettingsSdr : public QDialog
{
  Q_OBJECT
public:
  enum EnumSdrSlot
  {
    SdrSlot_DriverLabel = 0,
    SdrSlot_Driver = 1,
    SdrSlot_ConnectionLabel = 2,
    SdrSlot_Connection = 3,
    SdrSlot_ConnectionButton = 4,
    SdrSlot_Restore = 5,
    SdrSlot_Ok = 6,
    SdrSlot_Cancel = 7,
    SdrSlot_Count = 9, // slot 8 holds no widget
  };

  explicit QDlgLocationSettingsSdr(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

  QString clstrConnection;
  QString clstrDriver;
  quint32 ulSdrIndex = 0;
  QStringList clDriverNames;

  // The widget of a slot once the dialog was shown (for its callers' tests).
  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

public slots:
  void Raw_Button_Ok();
  void Raw_Button_Connection();
  void Raw_Default_Button();
  void Raw_Text_Dummy(const QString &clstrText);
  void Raw_Combo_Dummy(int iIndex);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();
  bool Raw_DataToGui();
  bool Raw_GuiToData(bool bCheck);
  bool Raw_CheckData();

  QString m_clstrConnectionInitial;
  QString m_clstrDriverInitial;
  CDlgWidgetSlots m_clSlots{SdrSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
