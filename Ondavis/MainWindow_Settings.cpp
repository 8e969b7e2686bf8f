// The main window's settings command: the viewer settings dialog on a copy of
// the document's record; only an accepted dialog changes and saves it.
#include "CDialogSeam.h"
#include "CModalSeam.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "QDialog/DlgSettings.h"

void CMainWindow::Raw_Menu_Settings()
{
  if (m_pclDoc == nullptr)
    return;
  QDlgSettings clDialog(this, Qt::WindowStaysOnTopHint);
  clDialog.stSettings = m_pclDoc->Settings();
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return;
  m_pclDoc->Settings() = clDialog.stSettings;
  emit m_pclDoc->Signal_ViewMeasurement_Update();
  emit m_pclDoc->Signal_ViewMeasurementResult_Update(false);
  const QString clstrError = m_pclDoc->Raw_Save_Settings(nullptr, SettingsGroup_All, SettingsSave_Immediate);
  if (!clstrError.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
}
