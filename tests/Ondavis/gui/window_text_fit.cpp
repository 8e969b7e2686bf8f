// Every window, dialog, menu and message box of the viewer, in English and
// German and in the light and the dark style, with the main window at
// 1280x720 as their parent: no text of any of them is cut, elided, laid over
// another or larger than a 1280x720 screen, and each window opens wholly on
// the screen it is on, a dialog centred on the window it belongs to once its
// size is known. The main window's toolbars show every item, none behind
// the extension button, also with the measurement toolbar's sliders at the
// values whose labels read widest. The dialogs the menus open are caught as
// the program fills them (through the dialog seam); the others are filled as
// their callers fill them. With ONDAVIS_SCREENSHOT_DIR set each one's picture
// goes there (tests/Ondavis/screens keeps them).
#include "../../support/TextFitCheck.h"
#include "../DocTestSupport.h"
#include "CAppTranslation.h"
#include "CDialogSeam.h"
#include "CHelpPopup.h"
#include "CModalSeam.h"
#include "DlgNetworkAddress.h"
#include "MainWindowTestSupport.h"
#include "QDialog/DlgLocationSettings.h"
#include "QDialog/DlgLocationSettingsSdr.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QDialog/DlgRecordExtra.h"
#include "QDialog/DlgRssiRange.h"
#include "QDialog/DlgSaveEvent.h"
#include "QDialog/DlgSavePreSet.h"
#include "QDialog/DlgSettings.h"
#include "QWidget/WidgetViewMeasurement.h"

#include <QDir>
#include <QDockWidget>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <iostream>

// This file's own names: test programs compile several test files as one unit.
namespace window_text_fit_cpp
{

constexpr int WaitMs = 30000;
const QSize Screen(1280, 720);

using MainWindowTest::Settle;

// Each window's picture, once per language (light style).
void Keep(QWidget *pclWidget, const QString &clstrName)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrDir.isEmpty())
    pclWidget->grab().toImage().save(QDir(clstrDir).filePath(clstrName + QStringLiteral(".png")));
}

// Waits until a shown window stands as its layout wants it. One that never
// does is still measured, and reported, after the wait.
void WaitLaidOut(QWidget &clWindow)
{
  (void)QTest::qWaitForWindowExposed(&clWindow);
  (void)QTest::qWaitFor([&]() { return TextFit::LaidOut(&clWindow); }, WaitMs);
  (void)Settle(&clWindow, WaitMs);
}

// Where a shown window stands, against where it belongs: wholly on the free
// area of its screen (the screen the test runs on, whatever its size) and, for
// a dialog, its centre on the window it belongs to (pclOwner), moved only as
// far as the screen's edges need. Empty when it does.
QStringList Misplaced(const QWidget *pclWindow, const QWidget *pclOwner)
{
  QStringList clstrlFound;
  const QRect clFrame = pclWindow->frameGeometry();
  const QRect clDesk = pclWindow->screen()->availableGeometry();
  const auto fnRect = [](const QRect &cl)
  { return QStringLiteral("x %1-%2, y %3-%4").arg(cl.left()).arg(cl.right()).arg(cl.top()).arg(cl.bottom()); };
  if (!clDesk.contains(clFrame))
    clstrlFound
        << QStringLiteral("stands at %1, not wholly on the screen's free area %2").arg(fnRect(clFrame), fnRect(clDesk));
  if (pclOwner == nullptr)
    return clstrlFound;
  QRect clWanted(QPoint(0, 0), clFrame.size());
  clWanted.moveCenter(pclOwner->frameGeometry().center());
  clWanted.moveLeft(qBound(clDesk.left(), clWanted.left(), qMax(clDesk.left(), clDesk.right() + 1 - clFrame.width())));
  clWanted.moveTop(qBound(clDesk.top(), clWanted.top(), qMax(clDesk.top(), clDesk.bottom() + 1 - clFrame.height())));
  // A pixel or two of rounding either way.
  if ((clWanted.topLeft() - clFrame.topLeft()).manhattanLength() > 4)
    clstrlFound << QStringLiteral("stands at %1, centred on its window at %2").arg(fnRect(clFrame), fnRect(clWanted));
  return clstrlFound;
}

// Answers message boxes with a real box of the same words, measured.
class CMeasuringSeam : public CModalSeam
{
public:
  std::function<void(QWidget *, const QString &)> fnSeen;
  QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *pclParent, const QString &clstrTitle,
                                      const QString &clstrText, QMessageBox::StandardButtons eButtons,
                                      QMessageBox::StandardButton) override
  {
    QMessageBox clBox(eIcon, clstrTitle, clstrText, eButtons, pclParent);
    clBox.show();
    WaitLaidOut(clBox);
    fnSeen(&clBox, clstrTitle);
    return QMessageBox::Cancel;
  }
  QStringList OpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  bool OpenUrl(const QUrl &) override { return true; }
};

// The rule itself: each kind of widget squeezed below its text is reported,
// and the same widget at its own size is not.
TEST(TextFitRule, EachKindOfWidgetCutIsFoundAndAWholeOneIsNot)
{
  const QString clstrLong = QStringLiteral("Zuverlässigkeitsbereich anzeigen");
  const struct
  {
    const char *pszKind;
    std::function<QWidget *(QWidget *)> fnMake; // a widget in the window, laid out by its layout
    const char *pszFound;                       // a part of the report when squeezed
  } astCases[] = {
      {"label", [&](QWidget *p) { return new QLabel(clstrLong, p); }, "needs"},
      {"wrapped label",
       [&](QWidget *p)
       {
         auto *pclLabel = new QLabel(QStringLiteral("Ein Zuverlässigkeitsbereich"), p);
         pclLabel->setWordWrap(true);
         return pclLabel;
       },
       "breaks"},
      {"push button", [&](QWidget *p) { return new QPushButton(clstrLong, p); }, "needs"},
      {"check box", [&](QWidget *p) { return new QCheckBox(clstrLong, p); }, "needs"},
      {"radio button", [&](QWidget *p) { return new QRadioButton(clstrLong, p); }, "needs"},
      {"group box", [&](QWidget *p) { return new QGroupBox(clstrLong, p); }, "title"},
      {"tab",
       [&](QWidget *p)
       {
         auto *pclTabs = new QTabWidget(p);
         pclTabs->addTab(new QWidget, clstrLong);
         pclTabs->addTab(new QWidget, clstrLong);
         return pclTabs;
       },
       "tab"},
      {"table header",
       [&](QWidget *p)
       {
         auto *pclTable = new QTableWidget(1, 2, p);
         pclTable->setHorizontalHeaderLabels({clstrLong, clstrLong});
         pclTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
         return pclTable;
       },
       "column"},
      {"table cell",
       [&](QWidget *p)
       {
         auto *pclTable = new QTableWidget(1, 1, p);
         pclTable->setItem(0, 0, new QTableWidgetItem(clstrLong));
         pclTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
         return pclTable;
       },
       "cell"},
      {"combo box item",
       [&](QWidget *p)
       {
         auto *pclBox = new QComboBox(p);
         pclBox->addItems({QStringLiteral("kurz"), clstrLong});
         return pclBox;
       },
       "item"},
      {"field of fixed form",
       [&](QWidget *p)
       {
         auto *pclEdit = new QLineEdit(p);
         pclEdit->setInputMask(QStringLiteral("99 M\\Hz 999 k\\Hz 999 \\Hz"));
         pclEdit->setText(QStringLiteral("00 MHz 010 kHz 000 Hz"));
         pclEdit->setMinimumWidth(pclEdit->sizeHint().width() * 2);
         return pclEdit;
       },
       "needs"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszKind);
    QWidget clWindow;
    auto *pclLayout = new QVBoxLayout(&clWindow);
    QWidget *pclWidget = stCase.fnMake(&clWindow);
    pclLayout->addWidget(pclWidget);
    pclLayout->addWidget(new QLabel(QStringLiteral("x"), &clWindow));
    clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow));
    // At its own size (wide enough for any of them) nothing is cut.
    clWindow.resize(clWindow.sizeHint().expandedTo(QSize(800, 300)));
    EXPECT_TRUE(Settle(&clWindow, WaitMs));
    EXPECT_EQ(TextFit::CutTexts(&clWindow, Screen).join(QLatin1Char('\n')).toStdString(), "");
    // Squeezed below its text: the widget is named with what it lacks.
    pclWidget->setMinimumSize(0, 0);
    pclWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    clWindow.setMinimumSize(0, 0);
    clWindow.resize(60, clWindow.height());
    EXPECT_TRUE(Settle(&clWindow, WaitMs));
    const QString clstrCut = TextFit::CutTexts(&clWindow, Screen).join(QLatin1Char('\n'));
    EXPECT_TRUE(clstrCut.contains(QLatin1String(stCase.pszFound))) << qPrintable(clstrCut);
  }
  // Two widgets a layout cannot part, and a window larger than the screen.
  {
    QWidget clWindow;
    auto *pclLayout = new QGridLayout(&clWindow);
    pclLayout->addWidget(new QLabel(QStringLiteral("a"), &clWindow), 0, 0);
    pclLayout->addWidget(new QLineEdit(&clWindow), 0, 0);
    clWindow.resize(Screen + QSize(0, 40));
    clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow));
    EXPECT_TRUE(Settle(&clWindow, WaitMs));
    const QString clstrCut = TextFit::CutTexts(&clWindow, Screen).join(QLatin1Char('\n'));
    EXPECT_TRUE(clstrCut.contains(QLatin1String("overlaps"))) << qPrintable(clstrCut);
    EXPECT_TRUE(clstrCut.contains(QLatin1String("larger than the screen"))) << qPrintable(clstrCut);
  }
}

// A toolbar too narrow for its items hands the last ones to its extension
// button: each of them is named, and none while the toolbar has the room.
TEST(TextFitRule, ToolBarItemsBehindTheExtensionAreFoundAndThoseInViewAreNot)
{
  QMainWindow clWindow;
  auto *pclBar = clWindow.addToolBar(QStringLiteral("bar"));
  pclBar->setObjectName(QStringLiteral("Bar"));
  const QStringList clstrlItems{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                                QStringLiteral("Fourth")};
  for (const QString &clstrItem : clstrlItems)
    pclBar->addAction(clstrItem)->setObjectName(clstrItem);
  pclBar->addSeparator();
  auto *pclField = new QLineEdit(QStringLiteral("00 MHz 010 kHz 000 Hz"));
  pclBar->addWidget(pclField)->setObjectName(QStringLiteral("Field"));
  clWindow.setCentralWidget(new QWidget);
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow));
  clWindow.resize(clWindow.sizeHint().expandedTo(QSize(800, 200)));
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  EXPECT_EQ(TextFit::ItemsBehindExtension(&clWindow).join(QLatin1Char('\n')).toStdString(), "");
  // Room for the first item only: the rest, the widget among them, behind
  // the extension button.
  clWindow.setMinimumSize(0, 0);
  clWindow.resize(pclBar->widgetForAction(pclBar->actions().first())->sizeHint().width() + 40, clWindow.height());
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  const QStringList clstrlBehind = clstrlItems.mid(1) + QStringList{QStringLiteral("Field")};
  const QString clstrHidden = TextFit::ItemsBehindExtension(&clWindow).join(QLatin1Char('\n'));
  EXPECT_EQ(clstrHidden.count(QStringLiteral("behind the extension button")), clstrlBehind.size())
      << qPrintable(clstrHidden);
  for (const QString &clstrItem : clstrlBehind)
    EXPECT_TRUE(clstrHidden.contains(QStringLiteral("\"%1\"").arg(clstrItem))) << qPrintable(clstrItem);
  // A hidden toolbar is no room the operator looks for items in.
  pclBar->hide();
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  EXPECT_TRUE(TextFit::ItemsBehindExtension(&clWindow).isEmpty());
}

class WindowTextFit : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pclTranslation = std::make_unique<CAppTranslation>();
    ASSERT_TRUE(MainWindowTest::StartTranslation(*m_pclTranslation, m_clDir.path()));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    m_stOldHandlers =
        CDialogSeam::Set_Handlers({[this](QWidget *pclParent, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                          const QString &clstrText, QMessageBox::StandardButtons eButtons)
                                   {
                                     QMessageBox clBox(eIcon, clstrTitle, clstrText, eButtons, pclParent);
                                     clBox.show();
                                     WaitLaidOut(clBox);
                                     Seen(&clBox, QStringLiteral("message"));
                                     return QMessageBox::Cancel;
                                   },
                                   [this](QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel,
                                          const QStringList &clItems, int iCurrent, QString &)
                                   {
                                     QInputDialog clDialog(pclParent);
                                     clDialog.setWindowTitle(clstrTitle);
                                     clDialog.setLabelText(clstrLabel);
                                     clDialog.setComboBoxItems(clItems);
                                     clDialog.setTextValue(clItems.value(iCurrent));
                                     clDialog.show();
                                     WaitLaidOut(clDialog);
                                     Seen(&clDialog, QStringLiteral("choice"));
                                     return false;
                                   },
                                   [this](QDialog &clDialog)
                                   {
                                     clDialog.show();
                                     WaitLaidOut(clDialog);
                                     Seen(&clDialog, QString());
                                     return int(QDialog::Rejected);
                                   },
                                   {}});
    m_clSeam.fnSeen = [this](QWidget *pclBox, const QString &) { Seen(pclBox, QStringLiteral("message")); };
    CModalSeam::Install(&m_clSeam);
  }
  void TearDown() override
  {
    CModalSeam::Install(nullptr);
    CDialogSeam::Set_Handlers(m_stOldHandlers);
    CHelpPopup::Hide();
    m_pWindow.reset();
    m_pclTranslation.reset();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  }

  // The main window, 1280x720 at the corner of the screen, and the active
  // window, as the operator's click on it makes it: the dialogs its commands
  // open without a parent belong to it.
  void OpenWindow()
  {
    m_pWindow = MainWindowTest::ShowAtCorner(Screen, WaitMs);
    ASSERT_NE(m_pWindow, nullptr);
    ASSERT_NO_FATAL_FAILURE(Activate());
  }

  // The main window active again, as the window manager makes it once a
  // window opened over it has closed.
  void Activate() { ASSERT_TRUE(WidgetPaintWait::Activate(m_pWindow.get(), WaitMs)); }

  // View > Language > the language tagged clstrTag.
  void Switch(const QString &clstrTag)
  {
    if (m_pclTranslation->CurrentTag() == clstrTag)
      return;
    // The window builds its panels anew in the new language.
    ASSERT_TRUE(MainWindowTest::SwitchLanguage(*m_pWindow, clstrTag, WaitMs)) << qPrintable(clstrTag);
  }

  // Measures a shown window (each page of its tab widgets in turn) and keeps
  // its picture as fit_<key>_<language>.png, key the window's own name.
  void Seen(QWidget *pclWindow, const QString &clstrKind)
  {
    const QString clstrKey = m_clstrKey.isEmpty() ? clstrKind : m_clstrKey;
    const QString clstrTitle = pclWindow->windowTitle();
    m_clstrlSeen << clstrKey + QStringLiteral(" \"") + clstrTitle + QLatin1Char('"');
    // A dialog belongs to its parent's window; one without a parent to the
    // main window, the active window it was opened from.
    const QWidget *pclOwner = pclWindow->parentWidget() != nullptr ? pclWindow->parentWidget()->window()
                              : pclWindow != m_pWindow.get()       ? m_pWindow.get()
                                                                   : nullptr;
    if (pclWindow->isWindow())
      for (const QString &clstrWhere : Misplaced(pclWindow, pclOwner))
        m_clstrlCut << m_clstrContext + QStringLiteral(" | ") + clstrKey + QStringLiteral(": ") + clstrWhere;
    // Where the settings dialog lands, seen on the whole screen.
    const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (m_bKeep && clstrKey == QLatin1String("settings") && !clstrDir.isEmpty())
      pclWindow->screen()->grabWindow(0).save(QDir(clstrDir).filePath(QStringLiteral("screen_%1x%2_settings_%3.png")
                                                                          .arg(pclWindow->screen()->size().width())
                                                                          .arg(pclWindow->screen()->size().height())
                                                                          .arg(m_clstrLanguage)));
    TextFit::ForEachPage(
        pclWindow,
        [&](const QString &clstrPage)
        {
          QStringList clstrlCut = TextFit::CutTexts(pclWindow, Screen);
          // Every toolbar item in view as the window opens (the tool box's
          // first page: the measurement toolbar holds the live controls). On
          // the Measurement page the replay controls come first, and at 1280
          // pixels the last items go behind the extension button.
          if (clstrPage.isEmpty())
            clstrlCut << TextFit::ItemsBehindExtension(pclWindow);
          for (const QString &clstrCut : clstrlCut)
            m_clstrlCut << m_clstrContext + QStringLiteral(" | ") + clstrKey + QLatin1Char(' ') + clstrPage +
                               QStringLiteral(": ") + clstrCut;
          if (m_bKeep)
            Keep(pclWindow,
                 QStringLiteral("fit_%1%2_%3")
                     .arg(clstrKey, clstrPage.isEmpty() ? QString() : QStringLiteral("_tab") + clstrPage.right(1),
                          m_clstrLanguage));
        },
        [&]() { (void)Settle(pclWindow, WaitMs); });
  }

  // A dialog built and filled as its caller does, shown over the window.
  void Show(const char *pszKey, QDialog &clDialog)
  {
    m_clstrKey = QString::fromLatin1(pszKey);
    ASSERT_NO_FATAL_FAILURE(Activate());
    clDialog.show();
    WaitLaidOut(clDialog);
    Seen(&clDialog, QString());
    clDialog.reject();
    (void)Settle(m_pWindow.get(), WaitMs);
    m_clstrKey.clear();
  }

  // A menu command of the window, given until its dialog came (a window that
  // still updates its menus ignores it).
  void Command(const char *pszKey, void (CMainWindow::*pfnMenu)())
  {
    ASSERT_NO_FATAL_FAILURE(Activate());
    m_clstrKey = QString::fromLatin1(pszKey);
    const qsizetype iBefore = m_clstrlSeen.size();
    EXPECT_TRUE(QTest::qWaitFor(
        [&]()
        {
          (m_pWindow.get()->*pfnMenu)();
          return m_clstrlSeen.size() > iBefore;
        },
        WaitMs))
        << pszKey;
    (void)Settle(m_pWindow.get(), WaitMs);
    m_clstrKey.clear();
  }

  // The labels beside the measurement toolbar's sliders follow them: each
  // slider at the value whose label reads widest, the window measured as it
  // opens, then the values put back.
  void SeenWithWidestLabels()
  {
    auto *pclBar = m_pWindow->findChild<QToolBar *>(QStringLiteral("ToolBar_Measure_Fast"));
    ASSERT_NE(pclBar, nullptr);
    const auto fnItem = [pclBar](int iItem)
    { return pclBar->findChild<QWidget *>(QStringLiteral("Widget_%1").arg(iItem)); };
    QList<std::pair<QSlider *, int>> clWere;
    for (const auto &[iSlider, iLabel] : {std::pair{MeasureItem_HoldSlider, MeasureItem_HoldLabel},
                                          std::pair{MeasureItem_AvgSlider, MeasureItem_AvgLabel},
                                          std::pair{MeasureItem_SnrSlider, MeasureItem_SnrLabel}})
    {
      auto *pclSlider = qobject_cast<QSlider *>(fnItem(iSlider));
      auto *pclLabel = qobject_cast<QLabel *>(fnItem(iLabel));
      ASSERT_NE(pclSlider, nullptr) << iSlider;
      ASSERT_NE(pclLabel, nullptr) << iLabel;
      clWere.append(std::pair{pclSlider, pclSlider->value()});
      int iWidest = pclSlider->value();
      int iWidth = -1;
      for (int iValue = pclSlider->minimum(); iValue <= pclSlider->maximum(); ++iValue)
      {
        pclSlider->setValue(iValue);
        if (pclLabel->sizeHint().width() > iWidth)
        {
          iWidth = pclLabel->sizeHint().width();
          iWidest = iValue;
        }
      }
      pclSlider->setValue(iWidest);
    }
    (void)Settle(m_pWindow.get(), WaitMs);
    for (const QString &clstrCut :
         TextFit::CutTexts(m_pWindow.get(), Screen) + TextFit::ItemsBehindExtension(m_pWindow.get()))
      m_clstrlCut << m_clstrContext + QStringLiteral(" | viewer_main_window, widest labels: ") + clstrCut;
    if (m_bKeep)
      Keep(m_pWindow.get(), QStringLiteral("fit_viewer_main_window_widest_labels_%1").arg(m_clstrLanguage));
    for (const auto &[pclSlider, iValue] : clWere)
      pclSlider->setValue(iValue);
    (void)Settle(m_pWindow.get(), WaitMs);
  }

  void WalkDialogs()
  {
    // Through the menus, as the program fills them.
    Command("settings", &CMainWindow::Raw_Menu_Settings);
    Command("peak_finder_snr", &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR);
    Command("peak_finder_bandwidth", &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_BW);
    Command("hold_time", &CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time);
    Command("average_time", &CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Time);
    Command("waterfall_range", &CMainWindow::Raw_Menu_Meaurement_WaterFall_Range);
    Command("about", &CMainWindow::Raw_Menu_View_AboutPrg);
    Command("new_location_address", &CMainWindow::Raw_Menu_Location_New);

    // Those that a location, a job, a search or a result opens.
    {
      QDlgLocationSettings clDialog;
      StructDlgLocationSettingsData *pstData = clDialog.Data();
      pstData->clDriverNames = QStringList{QStringLiteral("thinkRF")};
      Show("location_settings", clDialog);
    }
    {
      QDlgLocationSettingsSdr clDialog(m_pWindow.get());
      clDialog.clDriverNames = QStringList{QStringLiteral("thinkRF")};
      Show("location_sdr", clDialog);
    }
    {
      CDlgNetworkAddress clDialog(nullptr);
      clDialog.clstrTitle = QCoreApplication::translate("QDlgLocationSettings", "TCP server configuration");
      clDialog.ucOptions = 0x34;
      clDialog.bServer = true;
      clDialog.clstrAddress = QStringLiteral("TCPSERVER:50394");
      Show("server_address", clDialog);
    }
    {
      QDlgRecordExtra clDialog(nullptr);
      clDialog.stSdrInfo.aucParam[0] = 2;
      clDialog.stSdrInfo.aucParam[1] = 2;
      clDialog.stAssign.ucRunType = AssignRunType_Periodic;
      clDialog.stAssign.tPeriod = 60000;
      Show("job_extra_settings", clDialog);
    }
    {
      QDlgSavePreSet clDialog(m_pWindow.get());
      clDialog.ulAvailable = 0xFF;
      Show("save_preset", clDialog);
    }
    {
      QDlgSaveEvent clDialog(m_pWindow.get());
      Show("save_event", clDialog);
    }
    {
      QDlgRssiRange clDialog;
      Show("rssi_range", clDialog);
    }
    for (const bool bToXy : {false, true})
    {
      CDlgMeasurementTool_Range clDialog;
      clDialog.clstrTitle = bToXy ? QCoreApplication::translate("CWidgetViewToolResult", "RSSI Min/Max/Avg over time")
                                  : QCoreApplication::translate("CWidgetViewToolResult", "Spectrum Power Min/Max hold");
      clDialog.clstrInfo = bToXy ? QCoreApplication::translate("CWidgetViewToolResult",
                                                               "Make coloured RSSI with min, max and average values")
                                 : QCoreApplication::translate("CWidgetViewToolResult",
                                                               "Make coloured Spectrum with Min and Max Hold values");
      clDialog.bAllowEqualFrequency = bToXy;
      clDialog.clDataStart = QDateTime(QDate(2024, 6, 20), QTime(10, 0), QTimeZone::utc());
      clDialog.clDataEnd = QDateTime(QDate(2024, 6, 21), QTime(12, 0), QTimeZone::utc());
      clDialog.ullFrequencyMin = 87500000;
      clDialog.ullFrequencyMax = 108000000;
      clDialog.lFrequencyMode = 1;
      clDialog.ullFrequencyStart = 87500000;
      clDialog.ullFrequencyStop = 108000000;
      Show(bToXy ? "range_tool_level_time" : "range_tool_hold", clDialog);
    }
  }

  void WalkMenus()
  {
    for (QAction *pclTop : m_pWindow->menuBar()->actions())
    {
      QMenu *pclMenu = pclTop->menu();
      if (!pclMenu)
        continue;
      QList<QMenu *> clMenus{pclMenu};
      for (int i = 0; i < clMenus.size(); ++i)
      {
        QMenu *pclNow = clMenus[i];
        pclNow->popup(QPoint(0, 0));
        (void)QTest::qWaitForWindowExposed(pclNow, WaitMs);
        EXPECT_TRUE(Settle(pclNow, WaitMs));
        for (const QString &clstrCut : TextFit::CutMenu(pclNow, Screen))
          m_clstrlCut << m_clstrContext + QStringLiteral(" | menu: ") + clstrCut;
        m_clstrlSeen << QStringLiteral("menu ") + pclNow->title();
        pclNow->hide();
        for (QAction *pclAction : pclNow->actions())
          if (pclAction->menu())
            clMenus << pclAction->menu();
      }
    }
    // The tips of the toolbar buttons stay on the screen.
    for (QToolBar *pclBar : m_pWindow->findChildren<QToolBar *>())
      for (QToolButton *pclButton : pclBar->findChildren<QToolButton *>())
        if (TextFit::LineWidth(QFontMetrics(QToolTip::font()), pclButton->toolTip()) > Screen.width() - 20)
          m_clstrlCut << m_clstrContext + QStringLiteral(" | tip of ") + TextFit::Where(pclButton) +
                             QStringLiteral(" wider than the screen");
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<CAppTranslation> m_pclTranslation;
  std::unique_ptr<CMainWindow> m_pWindow;
  CDialogSeam::StructHandlers m_stOldHandlers;
  CMeasuringSeam m_clSeam;
  QString m_clstrLanguage;
  QString m_clstrContext;
  QString m_clstrKey; // the window being opened, for its picture's name
  bool m_bKeep = false;
  QStringList m_clstrlSeen;
  QStringList m_clstrlCut;
};

TEST_F(WindowTextFit, NoTextCutInAnyWindowInBothLanguagesAndStyles)
{
  const struct
  {
    const char *pszLanguage;
    int eStyle;
    const char *pszStyle;
  } astCases[] = {
      {"en", CMainWindow::MenuAction_LightFusionStyle, "light"},
      {"en", CMainWindow::MenuAction_DarkFusionStyle, "dark"},
      {"de", CMainWindow::MenuAction_LightFusionStyle, "light"},
      {"de", CMainWindow::MenuAction_DarkFusionStyle, "dark"},
  };
  QStringList clstrlSeenFirst;
  for (const auto &stCase : astCases)
  {
    m_clstrLanguage = QString::fromLatin1(stCase.pszLanguage);
    m_clstrContext = m_clstrLanguage + QLatin1Char(' ') + QString::fromLatin1(stCase.pszStyle);
    SCOPED_TRACE(qPrintable(m_clstrContext));
    // A window of its own for each case: the style and language as an
    // operator picks them on a fresh window.
    m_pWindow.reset();
    m_pclTranslation->SetLanguage(QLocale(QStringLiteral("en_US")));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(MainWindowTest::TakeStyle(*m_pWindow, stCase.eStyle, WaitMs));
    ASSERT_NO_FATAL_FAILURE(Switch(m_clstrLanguage));
    ASSERT_EQ(m_pWindow->size(), Screen);
    m_bKeep = QString::fromLatin1(stCase.pszStyle) == QLatin1String("light");
    m_clstrlSeen.clear();
    Seen(m_pWindow.get(), QStringLiteral("viewer_main_window"));
    ASSERT_NO_FATAL_FAILURE(SeenWithWidestLabels());
    WalkDialogs();
    WalkMenus();
    // The walk reached every window each time (a dialog that no longer opens
    // is no window that fits).
    if (clstrlSeenFirst.isEmpty())
      clstrlSeenFirst = m_clstrlSeen;
    EXPECT_EQ(m_clstrlSeen.size(), clstrlSeenFirst.size()) << qPrintable(m_clstrlSeen.join(QLatin1Char('\n')));
  }
  EXPECT_GE(clstrlSeenFirst.size(), 20) << qPrintable(clstrlSeenFirst.join(QLatin1Char('\n')));
  for (const QString &clstrSeen : clstrlSeenFirst)
    std::cout << "walked: " << qPrintable(clstrSeen) << "\n";
  EXPECT_EQ(m_clstrlCut.join(QLatin1Char('\n')).toStdString(), "");
}
} // namespace window_text_fit_cpp
