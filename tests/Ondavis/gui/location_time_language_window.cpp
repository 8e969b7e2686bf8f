// The viewer's main window on a screen (Xvfb) with a database imported by the
// real import thread: the operator opens the stored-measurement tree down to
// a second of several measurements, selects one and chooses "Deutsch" in
// View > Language. The window rebuilds its panels; the new tree reads German
// and is open and selected where the operator left it.
// ONDAVIS_LOCATION_TIME_LANGUAGE_WINDOW_SHOT names a PNG to save the window to.
#include "CAppTranslation.h"
#include "MainWindowTestSupport.h"
#include "MeasurementPageSupport.h"
#include "QView/CTreeViewLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SqlViewTestSupport.h"

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_language_window_cpp
{

namespace
{
constexpr quint32 Location = 7;
constexpr quint32 Job = 12;

qint64 Utc(int iDay, int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 6, iDay), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}

// A node by what it stands for, which a rebuilt panel's view finds again.
struct StructNode
{
  int iKind;
  quint32 ulLocation, ulRecord;
  qint64 tTime;
  bool operator==(const StructNode &o) const
  {
    return iKind == o.iKind && ulLocation == o.ulLocation && ulRecord == o.ulRecord && tTime == o.tTime;
  }
};
void PrintTo(const StructNode &st, std::ostream *pOut)
{
  *pOut << "{kind " << st.iKind << ", location " << st.ulLocation << ", record " << st.ulRecord << ", time " << st.tTime
        << "}";
}
StructNode NodeOf(const QModelIndex &clIndex)
{
  const QModelIndex clNode = clIndex.siblingAtColumn(0);
  const QDateTime clTime = clNode.data(SqlRole_Time).toDateTime();
  return {clNode.data(SqlRole_Kind).toInt(), clNode.data(SqlRole_LocationNr).toUInt(),
          clNode.data(SqlRole_RecordNr).toUInt(), clTime.isValid() ? clTime.toMSecsSinceEpoch() : 0};
}

// The open nodes, the selected rows and the current node of a tree.
struct StructPlace
{
  QList<StructNode> clOpen;
  QList<StructNode> clSelected;
  StructNode stCurrent;
};
StructPlace PlaceOf(CTreeViewLocationTime *pclTree)
{
  StructPlace stPlace;
  QAbstractItemModel *pclModel = pclTree->model();
  const std::function<void(const QModelIndex &)> Walk = [&](const QModelIndex &clParent)
  {
    for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
    {
      const QModelIndex clIndex = pclModel->index(iRow, 0, clParent);
      if (pclTree->isExpanded(clIndex))
        stPlace.clOpen.append(NodeOf(clIndex));
      Walk(clIndex);
    }
  };
  Walk(QModelIndex());
  for (const QModelIndex &clIndex : pclTree->selectionModel()->selectedRows())
    stPlace.clSelected.append(NodeOf(clIndex));
  stPlace.stCurrent = NodeOf(pclTree->currentIndex());
  return stPlace;
}
} // namespace

TEST(LocationTimeLanguageWindow, OpenTreeKeepsItsPlaceAndReadsGermanAfterALanguageChange)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CAppTranslation clTranslation;
  ASSERT_TRUE(MainWindowTest::StartTranslation(clTranslation, clDir.path()));
  ASSERT_EQ(clTranslation.CurrentLanguage(), -1);

  QSettings(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName()).clear();
  CMainWindow clWindow;
  clWindow.resize(1280, 720);
  clWindow.show();
  COndavisDoc *pclDoc = clWindow.Document();
  ASSERT_NE(pclDoc, nullptr);
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
  pclDoc->Data()->stSettings.lListSelectFromResultTool = 1;
  SqlViewTest::ImportFiles(
      *pclDoc, {SqlViewTest::WriteHourlyFile(clDir.filePath(QStringLiteral("2024-06-20_23.00_Roof.mf")), Location,
                                             0x5601, Utc(20, 23, 0, 0), Job,
                                             {Utc(20, 23, 59, 58), Utc(20, 23, 59, 59), Utc(20, 23, 59, 59, 500)})});
  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));
  // Down to one second, then to one of the two measurements of the next.
  for (const qint64 tTime : {Utc(20, 23, 59, 58), Utc(20, 23, 59, 59, 500)})
  {
    pclDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(Location, Job, tTime, true), QString());
  }
  const StructPlace stBefore = PlaceOf(pclPanel->TreeView());
  ASSERT_EQ(stBefore.stCurrent, (StructNode{SqlKind_Measurement, Location, Job, Utc(20, 23, 59, 59, 500)}));
  ASSERT_EQ(stBefore.clSelected, QList<StructNode>{stBefore.stCurrent});
  ASSERT_GE(stBefore.clOpen.size(), 6) << "location, job, date, hour, minute and second are open";
  const QString clstrEnglishInfo =
      pclDoc->ModelSqlData()
          ->Raw_FindItem(Location, Job, QDateTime::fromMSecsSinceEpoch(Utc(20, 23, 59, 59), Qt::UTC), SqlKind_Second)
          ->index()
          .siblingAtColumn(1)
          .data()
          .toString();
  ASSERT_EQ(clstrEnglishInfo, QStringLiteral("2x measurements"));

  // View > Language > Deutsch.
  QPointer<CWidgetLocationTime> pclOldPanel = pclPanel;
  ASSERT_TRUE(MainWindowTest::SwitchLanguage(clWindow, QStringLiteral("de"), 30000));
  ASSERT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
  ASSERT_TRUE(pclOldPanel.isNull());

  // The operator goes back to the measurement page of the rebuilt window.
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));
  CTreeViewLocationTime *pclTree = pclPanel->TreeView();
  const StructPlace stAfter = PlaceOf(pclTree);
  EXPECT_EQ(stAfter.clOpen, stBefore.clOpen);
  EXPECT_EQ(stAfter.clSelected, stBefore.clSelected);
  EXPECT_EQ(stAfter.stCurrent, stBefore.stCurrent);
  const QModelIndex clSecond =
      pclDoc->ModelSqlData()
          ->Raw_FindItem(Location, Job, QDateTime::fromMSecsSinceEpoch(Utc(20, 23, 59, 59), Qt::UTC), SqlKind_Second)
          ->index();
  EXPECT_EQ(clSecond.siblingAtColumn(1).data().toString(), QStringLiteral("2x Messungen"));
  // The current node is in sight.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return pclTree->viewport()->rect().intersects(pclTree->visualRect(pclTree->currentIndex())); }, 20000));

  const QByteArray clPath = qgetenv("ONDAVIS_LOCATION_TIME_LANGUAGE_WINDOW_SHOT");
  if (!clPath.isEmpty())
  {
    EXPECT_TRUE(clWindow.grab().toImage().save(QString::fromLocal8Bit(clPath)));
  }
  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}
} // namespace location_time_language_window_cpp
