// The main window at 1280x720 on a screen (Xvfb), the real recorder with the
// ThinkRF plug-in measuring the simulator's tone and a database the real
// import filled: the operator has the Measurement page open on a stored
// spectrum, the panes sized by hand, and switches View > Language to German
// and back. After each switch every shown text is in the new language (its
// numbers with its decimal mark), the texts of the first English window come
// back word for word, and the open page and the pane sizes are as before.
// The German window's mouse help shows every one of its lines.
// ONDAVIS_SCREENSHOT_DIR names a folder for the pictures.
#include "../DocTestSupport.h"
#include "../MeasurementPageSupport.h"
#include "../SqlViewTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "CAppTranslation.h"
#include "CHelpPopup.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/DockWidgetFitted.h"
#include "QWidget/WidgetSplitterMeasure.h"
#include "QWidget/WidgetToolBox.h"
#include "QWidget/WidgetViewMeasurement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QWindow>
#include <functional>
#include <map>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_language_switch_cpp
{

namespace
{
using namespace ThinkRfJob;
constexpr quint32 StoredLocation = 7;
constexpr quint32 StoredJob = 12;

qint64 Utc(int iHour, int iMinute, int iSecond)
{
  return QDateTime(QDate(2024, 6, 20), QTime(iHour, iMinute, iSecond), Qt::UTC).toMSecsSinceEpoch();
}

using MainWindowTest::Settle;

QString Plain(const QString &clstrText)
{
  if (!Qt::mightBeRichText(clstrText))
    return clstrText;
  QTextDocument clDocument;
  clDocument.setHtml(clstrText);
  return clDocument.toPlainText();
}

// Every text the window shows, by where it shows: menus, tabs, dock titles,
// labels, buttons and the rows of its trees. bStatic leaves out what changes
// by itself while the window stands (the live rows, the status bar).
std::map<QString, QString> ShownTexts(const CMainWindow &clWindow, bool bStatic)
{
  std::map<QString, QString> clTexts;
  int iCounter = 0;
  const auto fnPut = [&](const QString &clstrWhere, const QString &clstrText)
  {
    if (!clstrText.trimmed().isEmpty())
      clTexts[QStringLiteral("%1#%2").arg(clstrWhere).arg(++iCounter)] = Plain(clstrText);
  };
  const std::function<void(const QMenu *, const QString &)> fnMenu = [&](const QMenu *pclMenu, const QString &clstrAt)
  {
    for (const QAction *pclAction : pclMenu->actions())
    {
      fnPut(clstrAt + QStringLiteral(" menu"), pclAction->text());
      if (pclAction->menu())
        fnMenu(pclAction->menu(), clstrAt + QLatin1Char('>') + pclAction->text());
    }
  };
  for (const QAction *pclAction : clWindow.menuBar()->actions())
  {
    fnPut(QStringLiteral("menu bar"), pclAction->text());
    if (pclAction->menu())
      fnMenu(pclAction->menu(), QStringLiteral("menu"));
  }
  for (const QTabBar *pclTabs : clWindow.findChildren<QTabBar *>())
    if (pclTabs->isVisible())
      for (int i = 0; i < pclTabs->count(); ++i)
        fnPut(QStringLiteral("tab"), pclTabs->tabText(i));
  for (int i = 0; i < 2; ++i)
    if (const auto *pclDock = qobject_cast<const CDockWidgetFitted *>(clWindow.Dock(i)))
      fnPut(QStringLiteral("dock title"), pclDock->windowTitle());
  for (const QLabel *pclLabel : clWindow.findChildren<QLabel *>())
    if (pclLabel->isVisible() && !pclLabel->parentWidget()->inherits("QStatusBar"))
      fnPut(QStringLiteral("label ") + pclLabel->objectName(), pclLabel->text());
  for (const QAbstractButton *pclButton : clWindow.findChildren<QAbstractButton *>())
    if (pclButton->isVisible())
      fnPut(QStringLiteral("button ") + pclButton->objectName(), pclButton->text());
  for (const QAbstractItemView *pclView : clWindow.findChildren<QAbstractItemView *>())
  {
    if (!pclView->isVisible() || !pclView->model())
      continue;
    const bool bLive = pclView->objectName() == QLatin1String("TreeView_Devices");
    if (bLive && bStatic)
      continue;
    const QAbstractItemModel *pclModel = pclView->model();
    const std::function<void(const QModelIndex &)> fnRows = [&](const QModelIndex &clParent)
    {
      for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
      {
        for (int iColumn = 0; iColumn < pclModel->columnCount(clParent); ++iColumn)
          fnPut(QStringLiteral("row of ") + pclView->objectName(),
                pclModel->index(iRow, iColumn, clParent).data().toString());
        fnRows(pclModel->index(iRow, 0, clParent));
      }
    };
    for (int iColumn = 0; iColumn < pclModel->columnCount(); ++iColumn)
      fnPut(QStringLiteral("header of ") + pclView->objectName(),
            pclModel->headerData(iColumn, Qt::Horizontal).toString());
    fnRows(QModelIndex());
  }
  return clTexts;
}

// A number with the other language's decimal mark: "97,5" in English,
// "97.5" in German (an address such as 127.0.0.1 is no number).
QStringList ForeignNumbers(const std::map<QString, QString> &clTexts, bool bGerman)
{
  static const QRegularExpression clAddress(QStringLiteral(R"(\d+\.\d+\.\d+\.\d+)"));
  const QRegularExpression clForeign(bGerman ? QStringLiteral(R"(\d\.\d)") : QStringLiteral(R"(\d,\d)"));
  QStringList clstrlFound;
  for (const auto &[clstrWhere, clstrText] : clTexts)
  {
    QString clstrChecked = clstrText;
    clstrChecked.remove(clAddress);
    if (clstrChecked.contains(clForeign))
      clstrlFound << clstrWhere + QStringLiteral(": ") + clstrText;
  }
  return clstrlFound;
}

// Words that only the German catalogue writes.
QStringList GermanWords(const std::map<QString, QString> &clTexts)
{
  static const QRegularExpression clGerman(QStringLiteral(
      R"(\b(Messungen|Messung|Pegeldichte|Auflösung|Datum|Dauer|Aufnahmen|Spektrum|Ansicht|Datei|Hilfe)\b)"));
  QStringList clstrlFound;
  for (const auto &[clstrWhere, clstrText] : clTexts)
    if (clstrText.contains(clGerman))
      clstrlFound << clstrWhere + QStringLiteral(": ") + clstrText;
  return clstrlFound;
}

struct StructPlace
{
  int iPage = -1;
  QList<int> clPanes;
  int iToolBoxWidth = 0;
};

class MainWindowLanguageSwitch : public LiveRecorderTest
{
protected:
  void TearDown() override
  {
    CHelpPopup::Hide();
    m_pWindow.reset();
    LiveRecorderTest::TearDown();
  }

  StructPlace PlaceOf() const
  {
    StructPlace stPlace;
    if (auto *pclToolBox = m_pWindow->findChild<QWidgetToolBox *>())
      stPlace.iPage = pclToolBox->currentIndex();
    if (auto *pclSplitter = m_pWindow->findChild<QWidgetSplitterMeasure *>())
      stPlace.clPanes = pclSplitter->sizes();
    if (m_pWindow->Dock(0))
      stPlace.iToolBoxWidth = m_pWindow->Dock(0)->width();
    return stPlace;
  }

  // View > Language > the language tagged clstrTag, and the rebuild after it.
  void Switch(const QString &clstrTag)
  {
    ASSERT_TRUE(MainWindowTest::SwitchLanguage(*m_pWindow, clstrTag, WaitMs)) << qPrintable(clstrTag);
  }

  void Keep(const QImage &clImage, const char *pszName)
  {
    DrawXyTest_Keep(clImage, QString::fromLatin1(pszName));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      clImage.save(clstrShot + QStringLiteral("/%1.png").arg(QLatin1String(pszName)));
  }

  std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(MainWindowLanguageSwitch, BothWaysLeaveNoTextBehindAndKeepThePlace)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CAppTranslation clTranslation;
  ASSERT_TRUE(MainWindowTest::StartTranslation(clTranslation, clDir.path()));

  m_pWindow = MainWindowTest::ShowAtCorner(QSize(1280, 720), WaitMs);
  ASSERT_NE(m_pWindow, nullptr);
  COndavisDoc *pclDoc = m_pWindow->Document();
  ASSERT_EQ(pclDoc->DeviceList().size(), 1);
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  ASSERT_TRUE(UploadAndSelectJob(pclDoc->DeviceList().first(), pclTree, WaitMs).isValid()) << qPrintable(StdErr());

  // A stored job of one minute, its measurements shown on the Measurement page.
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
  QList<qint64> clTimes;
  for (int i = 0; i < 6; ++i)
    clTimes << Utc(10, 0, 10 * i);
  SqlViewTest::ImportFiles(*pclDoc,
                           {SqlViewTest::WriteHourlyFile(clDir.filePath(QStringLiteral("2024-06-20_10.00_Roof.mf")),
                                                         StoredLocation, 0x5601, Utc(10, 0, 0), StoredJob, clTimes)});
  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(*m_pWindow, &pclPanel));
  pclDoc->m_tSelectedSqlTime = -1;
  ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(StoredLocation, StoredJob, clTimes.at(3), true), QString());
  // The panes as the operator drew them: the spectrum two thirds.
  auto *pclSplitter = m_pWindow->findChild<QWidgetSplitterMeasure *>();
  ASSERT_NE(pclSplitter, nullptr);
  const int iTotal = pclSplitter->sizes().value(0) + pclSplitter->sizes().value(1);
  ASSERT_GT(iTotal, 300);
  pclSplitter->setSizes({iTotal * 2 / 3, iTotal - iTotal * 2 / 3});
  EXPECT_TRUE(Settle(m_pWindow.get(), WaitMs));
  const StructPlace stBefore = PlaceOf();
  ASSERT_EQ(stBefore.iPage, 1);
  const std::map<QString, QString> clEnglish = ShownTexts(*m_pWindow, true);
  ASSERT_TRUE(ForeignNumbers(ShownTexts(*m_pWindow, false), false).isEmpty());

  // The spectrum's title fits its bar and keeps its resolution readable.
  const auto fnTitleFits = [&]()
  {
    auto *pclDock = qobject_cast<CDockWidgetFitted *>(m_pWindow->Dock(1));
    ASSERT_NE(pclDock, nullptr);
    const QString clstrShown = pclDock->ShownTitle();
    EXPECT_LE(QFontMetrics(QApplication::font("QDockWidgetTitle")).horizontalAdvance(clstrShown),
              pclDock->TitleRect().width())
        << qPrintable(clstrShown);
    // "Resolution: " as the description writes it in the language shown.
    const QString clstrResolution =
        QCoreApplication::translate("CVirtualMonitorFileFormat", " %1, Bandwdith: %2, Resolution: %3Hz")
            .section(QStringLiteral(", "), -1)
            .section(QLatin1Char('%'), 0, 0);
    const QString clstrTitle = pclDock->windowTitle();
    const qsizetype iAt = clstrTitle.indexOf(clstrResolution);
    ASSERT_GE(iAt, 0) << qPrintable(clstrTitle);
    const QString clstrPart = clstrTitle.mid(iAt).section(QLatin1Char(' '), 0, 1);
    EXPECT_TRUE(clstrShown.contains(clstrPart)) << qPrintable(clstrShown) << " | " << qPrintable(clstrPart);
  };
  fnTitleFits();

  const auto fnSamePlace = [&]()
  {
    const StructPlace stNow = PlaceOf();
    EXPECT_EQ(stNow.iPage, stBefore.iPage) << "the open tool box page";
    ASSERT_EQ(stNow.clPanes.size(), 2);
    EXPECT_NEAR(stNow.clPanes.value(0), stBefore.clPanes.value(0), 2) << "the spectrum pane";
    EXPECT_NEAR(stNow.clPanes.value(1), stBefore.clPanes.value(1), 2) << "the lower pane";
    EXPECT_NEAR(stNow.iToolBoxWidth, stBefore.iToolBoxWidth, 2);
    EXPECT_EQ(m_pWindow->size(), QSize(1280, 720));
  };

  ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("de")));
  ASSERT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
  {
    SCOPED_TRACE("German");
    fnSamePlace();
    fnTitleFits();
    const std::map<QString, QString> clGerman = ShownTexts(*m_pWindow, false);
    EXPECT_EQ(ForeignNumbers(clGerman, true), QStringList());
    EXPECT_FALSE(GermanWords(clGerman).isEmpty()) << "the window reads German";
    // Its mouse help, every line of it.
    auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
    ASSERT_NE(pclView, nullptr);
    pclView->Slot_Raw_Show_Help();
    // Another help (the view's own, on a timer) may take its place: the one
    // on the screen is looked at.
    const auto fnShown = []()
    {
      CHelpPopup *pclPopup = CHelpPopup::Current();
      return pclPopup && pclPopup->isVisible() && pclPopup->windowHandle() && pclPopup->windowHandle()->isExposed();
    };
    // A help closes by itself after a while: on a busy machine it may have
    // gone before it was seen, and is asked for again.
    const auto fnShownAsked = [&]()
    {
      if (fnShown())
        return true;
      if (!CHelpPopup::Current() || !CHelpPopup::Current()->isVisible())
        pclView->Slot_Raw_Show_Help();
      return false;
    };
    ASSERT_TRUE(DocTest::WaitFor(fnShownAsked, WaitMs));
    QPointer<CHelpPopup> pclHelp = CHelpPopup::Current();
    EXPECT_TRUE(pclHelp->text().contains(QStringLiteral("8)"))) << qPrintable(pclHelp->text());
    EXPECT_GE(pclHelp->height(), pclHelp->heightForWidth(pclHelp->width()));
    EXPECT_TRUE(m_pWindow->screen()->availableGeometry().contains(pclHelp->geometry()))
        << pclHelp->geometry().x() << "," << pclHelp->geometry().y() << " " << pclHelp->width() << "x"
        << pclHelp->height();
    EXPECT_TRUE(Settle(m_pWindow.get(), WaitMs));
    ASSERT_TRUE(DocTest::WaitFor(fnShownAsked, WaitMs));
    const QRect clAvailable = m_pWindow->screen()->availableGeometry();
    Keep(m_pWindow->screen()->grabWindow(0).toImage().copy(QRect(clAvailable.topLeft(), QSize(1280, 720))),
         "language_switch_de_mouse_help_screen");
    CHelpPopup::Hide();
  }

  ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("en")));
  {
    SCOPED_TRACE("English again");
    fnSamePlace();
    fnTitleFits();
    const std::map<QString, QString> clAll = ShownTexts(*m_pWindow, false);
    EXPECT_EQ(ForeignNumbers(clAll, false), QStringList());
    EXPECT_EQ(GermanWords(clAll), QStringList());
    const std::map<QString, QString> clAgain = ShownTexts(*m_pWindow, true);
    for (const auto &[clstrWhere, clstrText] : clEnglish)
    {
      const auto it = clAgain.find(clstrWhere);
      EXPECT_TRUE(it != clAgain.end() && it->second == clstrText)
          << qPrintable(clstrWhere) << ": " << qPrintable(clstrText) << " | now "
          << qPrintable(it != clAgain.end() ? it->second : QStringLiteral("(gone)"));
    }
    EXPECT_EQ(clAgain.size(), clEnglish.size());
    Keep(m_pWindow->grab().toImage(), "language_switch_en_after_de_screen");
  }
  m_pWindow->close();
  m_pWindow.reset();
  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}
} // namespace
} // namespace main_window_language_switch_cpp
