// The commands behind the main window's menus. The database, settings-file,
// alignment and export commands do the least the frame needs so far:
// opening a database, starting an import into the open one, closing, the
// window layout and the styles; the rest wait for their own work.
#include "CColorScheme.h"
#include "CModalSeam.h"
#include "COndavisLoadThread.h"
#include "CWindowCommands.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "QRecentFileList.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

namespace
{
bool StyleAvailable(const QString &clstrStyle)
{
  return QStyleFactory::keys().contains(clstrStyle, Qt::CaseSensitive);
}
} // namespace

// File and database --------------------------------------------------------

void CMainWindow::Raw_Menu_File_Connect(QString clstrFileName)
{
  if (!m_pclDoc || clstrFileName.isEmpty())
    return;
  if (!QFileInfo::exists(clstrFileName))
  {
    m_pclRecentFiles->RemoveFile(clstrFileName, m_pclDoc->SettingsStore());
    Raw_Menu_File_Close();
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("Can not open SQL-DB: SQLite file does not exist!"), QMessageBox::Ok);
    return;
  }
  Raw_Menu_File_Close();
  const QString clstrError = m_pclDoc->Raw_Sql_Open(clstrFileName);
  if (clstrError.isEmpty())
    m_clstrCurrentDatabase = clstrFileName;
  else
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
    if (!m_pclDoc->Raw_Sql_IsOpen())
    {
      Raw_Menu_File_Close();
      return;
    }
  }
  setWindowFilePath(m_clstrCurrentDatabase);
  setWindowModified(false);
  if (!m_clstrCurrentDatabase.isEmpty())
    m_pclRecentFiles->AddFile(m_clstrCurrentDatabase, m_pclDoc->SettingsStore(), QRecentFileList::clstrSettingsKey);
  emit m_pclDoc->Signal_ToolBox_Set(1);
}

void CMainWindow::Raw_Menu_File_Connect()
{
  Raw_Menu_File_Connect(QString());
}

void CMainWindow::Raw_Menu_File_CreateLocal(QString clstrFileName)
{
  Q_UNUSED(clstrFileName);
}

void CMainWindow::Raw_Menu_File_CreateLocal()
{
  Raw_Menu_File_CreateLocal(QString());
}

void CMainWindow::Raw_Menu_File_Import(QStringList clstrFileNameList)
{
  if (!m_pclDoc || clstrFileNameList.isEmpty() || !m_pclDoc->Raw_Sql_IsOpen())
    return;
  if (COndavisLoadThread *pclThread = m_pclDoc->Raw_Find_LoadThread(1))
  {
    QMutexLocker clLock(&m_pclDoc->m_clMutex);
    pclThread->AppendToThread(clstrFileNameList);
    return;
  }
  COndavisLoadThread *pclThread = m_pclDoc->Raw_Create_LoadThread(1);
  if (!pclThread)
  {
    emit m_pclDoc->Signal_StatusBar_showMessage(tr("Load error: Out of memory!"), 0);
    return;
  }
  pclThread->StartThread(clstrFileNameList);
}

void CMainWindow::Raw_Menu_File_Import()
{
  Raw_Menu_File_Import(QStringList());
}

void CMainWindow::Raw_Menu_File_Close()
{
  if (m_pclDoc)
    m_pclDoc->Raw_Sql_Close();
  m_clstrCurrentDatabase.clear();
  setWindowFilePath(m_clstrCurrentDatabase);
  setWindowModified(false);
  if (m_pclDoc)
    emit m_pclDoc->Signal_ToolBox_Set(0);
}

void CMainWindow::Raw_Menu_File_QuitApp()
{
  QCoreApplication::quit();
}

void CMainWindow::Raw_Menu_File_RecentTriggered(QString clstrPathFileName)
{
  switch (Raw_FileKind(clstrPathFileName))
  {
  case FileKind_Database:
    Raw_Menu_File_Connect(clstrPathFileName);
    break;
  case FileKind_Measurement:
    Raw_Menu_File_Import(QStringList{clstrPathFileName});
    break;
  default:
    if (clstrPathFileName.isEmpty())
      break;
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("The file (%1) cannot be loaded!").arg(clstrPathFileName), QMessageBox::Ok);
    if (m_pclDoc)
      m_pclDoc->Raw_Sql_Close();
    break;
  }
}

void CMainWindow::Raw_Menu_Sql_RegenerateCache() {}
void CMainWindow::Raw_Menu_Settings_Load(QString clstrSettingsFile)
{
  Q_UNUSED(clstrSettingsFile);
}

void CMainWindow::Raw_Menu_Settings_Load()
{
  Raw_Menu_Settings_Load(QString());
}

void CMainWindow::Raw_Menu_Settings_Save(QString clstrSettingsFile)
{
  Q_UNUSED(clstrSettingsFile);
}

void CMainWindow::Raw_Menu_Settings_Save()
{
  Raw_Menu_Settings_Save(QString());
}

// View ---------------------------------------------------------------------

void CMainWindow::Raw_Menu_View_SaveWindow()
{
  if (m_pclDoc)
    WindowCommands::SaveWindow(*this, m_pclDoc->SettingsStore());
}

void CMainWindow::Raw_Menu_View_RestoreWindow()
{
  if (m_pclDoc)
    WindowCommands::RestoreWindow(*this, m_pclDoc->SettingsStore());
}

void CMainWindow::Raw_Menu_View_AboutQt()
{
  QApplication::aboutQt();
}

void CMainWindow::Raw_Menu_View_AboutPrg()
{
  WindowCommands::ShowAbout(this);
}

void CMainWindow::Raw_Menu_View_OpenReadMe()
{
  WindowCommands::OpenUserGuide(this, QLocale().name());
}

void CMainWindow::Raw_Menu_View_ShowHelp() {}

void CMainWindow::Raw_Menu_View_WindowStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_WindowStyle);
}

void CMainWindow::Raw_Menu_View_LightFusionStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_LightFusionStyle);
}

void CMainWindow::Raw_Menu_View_DarkFusionStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_DarkFusionStyle);
}

void CMainWindow::Raw_Menu_View_LightWindows11Style()
{
  Raw_Menu_View_SetStyle(MenuAction_LightWindows11Style);
}

void CMainWindow::Raw_Menu_View_DarkWindows11Style()
{
  Raw_Menu_View_SetStyle(MenuAction_DarkWindows11Style);
}

void CMainWindow::Raw_Menu_View_SetStyle(CMainWindow::EnumMenuAction eStyle)
{
  QString clstrStyle;
  bool bDark = false;
  bool bSystem = false;
  switch (eStyle)
  {
  case MenuAction_WindowStyle:
    if (StyleAvailable(QStringLiteral("windows11")))
      clstrStyle = QStringLiteral("windows11");
    else if (StyleAvailable(QStringLiteral("Fusion")))
      clstrStyle = QStringLiteral("Fusion");
    else
      clstrStyle = QStyleFactory::keys().value(0);
    bSystem = true;
    break;
  case MenuAction_LightFusionStyle:
  case MenuAction_DarkFusionStyle:
    if (StyleAvailable(QStringLiteral("Fusion")))
      clstrStyle = QStringLiteral("Fusion");
    bDark = eStyle == MenuAction_DarkFusionStyle;
    break;
  case MenuAction_LightWindows11Style:
  case MenuAction_DarkWindows11Style:
    if (StyleAvailable(QStringLiteral("windows11")))
      clstrStyle = QStringLiteral("windows11");
    bDark = eStyle == MenuAction_DarkWindows11Style;
    break;
  default:
    break;
  }
  if (clstrStyle.isEmpty() || !m_pclDoc)
    return;
  QApplication::setStyle(clstrStyle);
  if (bSystem)
    QApplication::setPalette(QApplication::style()->standardPalette());
  else
    QApplication::setPalette(bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette());

  QSettings *pclSettings = m_pclDoc->SettingsStore();
  if (pclSettings)
    pclSettings->setValue(QStringLiteral("GuiStyle"), int(eStyle) - MenuAction_WindowStyle);
  const int iStored = pclSettings ? pclSettings->value(QStringLiteral("GuiStyle"), 0).toInt() : 0;
  for (int i = 0; i < 5; ++i)
  {
    if (QAction *pclAction = Raw_MenuAction(MenuAction_WindowStyle + i))
      pclAction->setChecked(i == iStored);
  }
  Raw_Menu_View_UpdateStylesheet();
}

void CMainWindow::Raw_Menu_View_UpdateStylesheet()
{
  qApp->setStyleSheet(QString());
  if (!m_pclDoc || !m_pclDoc->SettingsStore())
    return;
  const int iStyle = m_pclDoc->SettingsStore()->value(QStringLiteral("GuiStyle"), 0).toInt();
  bool bDark = false;
  switch (iStyle)
  {
  case 0:
    bDark = CColorScheme::FromPalette(QApplication::palette()) == CColorScheme::Scheme_Dark;
    break;
  case 1:
  case 3:
    break;
  case 2:
  case 4:
    bDark = true;
    break;
  default:
    return;
  }
  QFile clFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Icon_svg/stylesheet/") +
               (bDark ? QStringLiteral("stylesheet_dark.qss") : QStringLiteral("stylesheet_light.qss")));
  if (!clFile.open(QIODevice::ReadOnly))
    return;
  qApp->setStyleSheet(QString::fromUtf8(clFile.readAll()));
}

// Location and measurement: codes for the device panel and the views --------

void CMainWindow::Raw_EmitLocationAction(int lType)
{
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  emit m_pclDoc->Signal_Location_Action(lType);
}

void CMainWindow::Raw_EmitSpectrumAction(int lType)
{
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  emit m_pclDoc->Signal_Spectrum_Action(lType);
}

void CMainWindow::Raw_Menu_Location_New()
{
  Raw_EmitLocationAction(0);
}
void CMainWindow::Raw_Menu_Location_Update_All()
{
  Raw_EmitLocationAction(1);
}
void CMainWindow::Raw_Menu_Location_ClearError_All()
{
  Raw_EmitLocationAction(2);
}
void CMainWindow::Raw_Menu_Location_Update()
{
  Raw_EmitLocationAction(3);
}
void CMainWindow::Raw_Menu_Location_ClearError()
{
  Raw_EmitLocationAction(4);
}
void CMainWindow::Raw_Menu_Location_Dis_Connect()
{
  Raw_EmitLocationAction(5);
}
void CMainWindow::Raw_Menu_Location_ChangeIp()
{
  Raw_EmitLocationAction(6);
}
void CMainWindow::Raw_Menu_Location_Edit()
{
  Raw_EmitLocationAction(7);
}
void CMainWindow::Raw_Menu_Location_Delete()
{
  Raw_EmitLocationAction(8);
}
void CMainWindow::Raw_Menu_Location_Sdr_NewJob()
{
  Raw_EmitLocationAction(9);
}
void CMainWindow::Raw_Menu_Location_Sdr_Delete()
{
  Raw_EmitLocationAction(10);
}
void CMainWindow::Raw_Menu_Location_Job_EditJob()
{
  Raw_EmitLocationAction(11);
}
void CMainWindow::Raw_Menu_Location_Job_StartStop()
{
  Raw_EmitLocationAction(12);
}
void CMainWindow::Raw_Menu_Location_Job_Delete()
{
  Raw_EmitLocationAction(13);
}
void CMainWindow::Raw_Menu_Location_Alignment() {}

void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_V()
{
  Raw_EmitSpectrumAction(0);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_H()
{
  Raw_EmitSpectrumAction(1);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Next()
{
  Raw_EmitSpectrumAction(2);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Last()
{
  Raw_EmitSpectrumAction(3);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Cancel()
{
  Raw_EmitSpectrumAction(4);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Ok()
{
  Raw_EmitSpectrumAction(5);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Up()
{
  Raw_EmitSpectrumAction(6);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Down()
{
  Raw_EmitSpectrumAction(7);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Left()
{
  Raw_EmitSpectrumAction(8);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Right()
{
  Raw_EmitSpectrumAction(9);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Next()
{
  Raw_EmitSpectrumAction(10);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Last()
{
  Raw_EmitSpectrumAction(11);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Delete()
{
  Raw_EmitSpectrumAction(12);
}
void CMainWindow::Raw_Menu_Meaurement_Rssi()
{
  Raw_EmitSpectrumAction(13);
}
void CMainWindow::Raw_Menu_Meaurement_Freeze_Togle()
{
  Raw_EmitSpectrumAction(14);
}
void CMainWindow::Raw_Menu_Meaurement_Clear()
{
  Raw_EmitSpectrumAction(15);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle()
{
  Raw_EmitSpectrumAction(16);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR()
{
  Raw_EmitSpectrumAction(17);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_BW()
{
  Raw_EmitSpectrumAction(18);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Togle()
{
  Raw_EmitSpectrumAction(19);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time()
{
  Raw_EmitSpectrumAction(20);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Togle()
{
  Raw_EmitSpectrumAction(21);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Time()
{
  Raw_EmitSpectrumAction(22);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line()
{
  Raw_EmitSpectrumAction(23);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Filled()
{
  Raw_EmitSpectrumAction(24);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_None()
{
  Raw_EmitSpectrumAction(25);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_WaterFall()
{
  Raw_EmitSpectrumAction(26);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_RssiTime()
{
  Raw_EmitSpectrumAction(27);
}
void CMainWindow::Raw_Menu_Meaurement_WaterFall_Start()
{
  Raw_EmitSpectrumAction(28);
}
void CMainWindow::Raw_Menu_Meaurement_WaterFall_Range()
{
  Raw_EmitSpectrumAction(29);
}

void CMainWindow::Raw_Menu_Meaurement_Search()
{
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  m_pclDoc->Slot_Search_Start();
}

void CMainWindow::Raw_Menu_Meaurement_Export() {}
