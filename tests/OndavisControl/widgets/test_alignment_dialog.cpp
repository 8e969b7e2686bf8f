// The alignment table dialog over a temporary recorder settings folder: what
// imports show, what Save writes, when it asks, Reset and drops.
#include "AlignmentTestSupport.h"
#include "QDlgAlignmentCfg.h"
#include "QOndavisBasic.h"
#include "ScriptedSeam.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

// This file's own names: test programs compile several test files as one unit.
namespace test_alignment_dialog_cpp
{

using AlignTest::ReadTable;
using AlignTest::WriteTable;

namespace
{
// Seconds of a day in 2025 at noon UTC.
qint64 Day(int iDay)
{
  // Day(1) is 2025-01-01, and numbers past 31 run on into February: Day(40) is 2025-02-09. Noon
  // keeps the calendar date the same in local time for offsets from UTC-12 to just under UTC+12,
  // which the expected date texts need.
  return QDateTime(QDate(2025, 1, 1).addDays(iDay - 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

// Every test starts with a recorder table of three RTL-SDR receivers, all aligned on day 10,
// already loaded into a shown dialog. Files to import go to a separate temporary folder, so what
// Save writes to the settings folder stays apart from its sources.
class AlignmentDialog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("OndavisControl"));
    m_clstrSettings = QOndavisBasic::GetSettingsFile(QString());
    ASSERT_FALSE(m_clstrSettings.isEmpty());
    // The folder has to exist before the table is written into it; mkpath also succeeds when it is
    // already there.
    ASSERT_TRUE(QDir().mkpath(m_clstrSettings));
    ASSERT_TRUE(m_clImports.isValid());
    m_clstrRtl = QDir(m_clstrSettings).filePath(QStringLiteral("OndavisDriver_RtlSdr.ad"));
    ASSERT_TRUE(WriteTable(m_clstrRtl, SdrType_RtlSdr, {{"RTL-A", Day(10)}, {"RTL-B", Day(10)}, {"RTL-C", Day(10)}}));
    // Fills the dialog's entries directly, before show(), and expects an empty result, which
    // stands for no load errors. The tests then read the tree without a further refresh.
    ASSERT_TRUE(QDlgAlignmentCfg::Raw_LoadFolder(m_clDialog.Entries(), QString(), QStringLiteral("OndavisDriver_*.ad"))
                    .isEmpty());
    m_clDialog.show();
  }
  // Also removes the tables a test saved, so a changed RTL-SDR file or a new driver file does not
  // reach the next test's folder load.
  void TearDown() override { QDir(m_clstrSettings).removeRecursively(); }

  // Writes a table into the import folder and returns its path; the dialog does not see it until
  // the path is passed on. EXPECT is used because ASSERT cannot return from a function with a
  // result.
  QString Import(const QString &clstrName, quint8 ucSdrType, const std::vector<AlignTest::StructReceiver> &clReceivers)
  {
    const QString clstrPath = m_clImports.filePath(clstrName);
    EXPECT_TRUE(WriteTable(clstrPath, ucSdrType, clReceivers));
    return clstrPath;
  }

  // Matches the text in column 0 exactly and gives null for a driver that is not shown.
  const QTreeWidgetItem *Driver(const QString &clstrName) const
  {
    for (int i = 0; i < m_clDialog.Tree()->topLevelItemCount(); ++i)
      if (m_clDialog.Tree()->topLevelItem(i)->text(0) == clstrName)
        return m_clDialog.Tree()->topLevelItem(i);
    return nullptr;
  }
  // Null covers both a missing driver and a missing receiver, as the loop does not run without a
  // driver item.
  const QTreeWidgetItem *Receiver(const QString &clstrDriver, const QString &clstrName) const
  {
    const QTreeWidgetItem *pclDriver = Driver(clstrDriver);
    for (int i = 0; pclDriver && i < pclDriver->childCount(); ++i)
      if (pclDriver->child(i)->text(0) == clstrName)
        return pclDriver->child(i);
    return nullptr;
  }
  // The texts of the boxes so far, used to explain a failure when a test expected none.
  QStringList Questions() const
  {
    QStringList clstrlTexts;
    for (const ControlTest::StructAsked &stAsked : m_clSeam.m_clAsked)
      clstrlTexts.append(stAsked.clstrText);
    return clstrlTexts;
  }

  // Declared before the dialog, so it is constructed first and destroyed last; the dialog has a
  // seam to ask for its whole life.
  ControlTest::CScriptedSeam m_clSeam;
  QTemporaryDir m_clImports;
  QString m_clstrSettings;
  QString m_clstrRtl;
  QDlgAlignmentCfg m_clDialog;
};

// The baseline for the marks: a receiver known from the folder alone offers no choice, so it has
// no check box and no background.
TEST_F(AlignmentDialog, FolderTablesShowWithTheirDayAndNoMarks)
{
  ASSERT_NE(Driver(QStringLiteral("RTL-SDR")), nullptr);
  EXPECT_EQ(m_clDialog.Tree()->topLevelItemCount(), 1);
  const QTreeWidgetItem *pclItem = Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-B"));
  ASSERT_NE(pclItem, nullptr);
  EXPECT_EQ(pclItem->text(1), QStringLiteral("Aligned at: 2025-01-10"));
  EXPECT_FALSE(pclItem->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(pclItem->background(0).style(), Qt::NoBrush);
}

// One import covers the four relations to the folder's day 10: later (RTL-A), earlier (RTL-B),
// equal (RTL-C) and unknown (RTL-D). Later and new ones start ticked, an earlier one starts
// unticked, and an equal one looks as if nothing had been imported.
TEST_F(AlignmentDialog, ImportsShowNewUpdateAndOldInTheirColours)
{
  m_clDialog.Slot_Button_Import(
      {Import(QStringLiteral("field.ad"), SdrType_RtlSdr,
              {{"RTL-A", Day(20)}, {"RTL-B", Day(5)}, {"RTL-C", Day(10)}, {"RTL-D", Day(30)}})});
  EXPECT_TRUE(m_clSeam.m_clAsked.isEmpty());

  struct
  {
    const char *pszName;
    const char *pszText;
    Qt::GlobalColor eBackground; // Qt::transparent: none
    bool bCheckable;
    bool bChecked;
  } const astCases[] = {
      {"RTL-A", "Aligned at: 2025-01-10 (Update from 2025-01-20 present)", Qt::darkGreen, true, true},
      {"RTL-B", "Aligned at: 2025-01-10 (Old data from 2025-01-05 present)", Qt::darkYellow, true, false},
      {"RTL-C", "Aligned at: 2025-01-10", Qt::transparent, false, false},
      {"RTL-D", "Aligned at: 2025-01-30 (New in data-base)", Qt::darkGreen, true, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QTreeWidgetItem *pclItem = Receiver(QStringLiteral("RTL-SDR"), QString::fromLatin1(stCase.pszName));
    ASSERT_NE(pclItem, nullptr);
    EXPECT_EQ(pclItem->text(1), QString::fromLatin1(stCase.pszText));
    EXPECT_EQ(bool(pclItem->flags() & Qt::ItemIsUserCheckable), stCase.bCheckable);
    if (stCase.bCheckable)
    {
      EXPECT_EQ(pclItem->checkState(0), stCase.bChecked ? Qt::Checked : Qt::Unchecked);
    }
    // Both columns carry the mark, so the whole row is coloured, with white text on it.
    for (int iColumn = 0; iColumn < 2; ++iColumn)
    {
      if (stCase.eBackground == Qt::transparent)
      {
        EXPECT_EQ(pclItem->background(iColumn).style(), Qt::NoBrush);
        continue;
      }
      EXPECT_EQ(pclItem->background(iColumn).style(), Qt::SolidPattern);
      EXPECT_EQ(pclItem->background(iColumn).color(), QColor(stCase.eBackground));
      EXPECT_EQ(pclItem->foreground(iColumn).color(), QColor(Qt::white));
    }
  }
  // Optional picture of the marked tree, written when the variable names a folder. Pending events
  // are handled first so the grab shows the finished layout.
  if (qEnvironmentVariableIsSet("ONDAVIS_SCREENSHOT_DIR"))
  {
    QApplication::processEvents();
    m_clDialog.grab().save(qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR") + QStringLiteral("/alignment_dialog.png"));
  }
}

// RTL-A is known to the folder and RTL-NEW is not, so the rule is checked for updates and for new
// receivers. Days 25 and 40 must win over 20 and 30 in both orders.
TEST_F(AlignmentDialog, OfTwoImportsTheLaterTimeWinsInEitherOrder)
{
  const QString clstrEarly =
      Import(QStringLiteral("early.ad"), SdrType_RtlSdr, {{"RTL-A", Day(20)}, {"RTL-NEW", Day(30)}});
  const QString clstrLate =
      Import(QStringLiteral("late.ad"), SdrType_RtlSdr, {{"RTL-A", Day(25)}, {"RTL-NEW", Day(40)}});
  for (const QStringList &clstrlOrder : {QStringList{clstrEarly, clstrLate}, QStringList{clstrLate, clstrEarly}})
  {
    // Drops the imports of the previous round; otherwise the second order would start with the
    // winning times already present.
    m_clDialog.Slot_Button_Reset();
    m_clDialog.Slot_Button_Import(clstrlOrder);
    EXPECT_EQ(Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-A"))->text(1),
              QStringLiteral("Aligned at: 2025-01-10 (Update from 2025-01-25 present)"));
    EXPECT_EQ(Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-NEW"))->text(1),
              QStringLiteral("Aligned at: 2025-02-09 (New in data-base)"));
  }
}

TEST_F(AlignmentDialog, SaveMergesTheTickedReceiversIntoTheRecordersFile)
{
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("field.ad"), SdrType_RtlSdr,
                                        {{"RTL-A", Day(20)}, {"RTL-B", Day(5)}, {"RTL-D", Day(30)}})});
  // The seam has no save answer set, so it returns the proposal and the recorder's own file is
  // overwritten.
  m_clDialog.Slot_Button_Save();
  EXPECT_TRUE(m_clSeam.m_clAsked.isEmpty()) << qPrintable(Questions().join(QLatin1Char('|')));
  ASSERT_EQ(m_clSeam.m_clstrlProposals.size(), 1);
  EXPECT_EQ(m_clSeam.m_clstrlProposals[0], m_clstrRtl);
  EXPECT_EQ(m_clSeam.m_clstrSaveTitle, QStringLiteral("Choose alignment file for exporting"));
  EXPECT_EQ(m_clSeam.m_clstrSaveFilter, QStringLiteral("AlignFile (*.ad);;All (*.*)"));

  // The unticked older alignment of RTL-B stays as it was.
  const std::vector<std::pair<QByteArray, qint64>> clExpected{
      {"RTL-B", Day(10)}, {"RTL-C", Day(10)}, {"RTL-A", Day(20)}, {"RTL-D", Day(30)}};
  // The order matters here: receivers that are kept come first, then the ticked ones. RTL-A
  // therefore moves from the front to behind RTL-C, and the new RTL-D follows it.
  EXPECT_EQ(ReadTable(m_clstrRtl), clExpected);

  // Ticking the older one takes it too.
  m_clDialog.Slot_Button_Reset();
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("older.ad"), SdrType_RtlSdr, {{"RTL-B", Day(5)}})});
  // Receivers are child items, so the search must be recursive. It is used instead of Receiver()
  // because the item is changed, and value(0) gives null when nothing matches.
  QTreeWidgetItem *pclOld = m_clDialog.Tree()->findItems(QStringLiteral("RTL-B"), Qt::MatchRecursive).value(0);
  ASSERT_NE(pclOld, nullptr);
  pclOld->setCheckState(0, Qt::Checked);
  m_clDialog.Slot_Button_Save();
  const auto clAfter = ReadTable(m_clstrRtl);
  // Still four: RTL-D, which came with the first save, is kept, and RTL-B is replaced by its day 5
  // entry at the end instead of being listed twice.
  ASSERT_EQ(clAfter.size(), 4u);
  EXPECT_EQ(clAfter.back(), (std::pair<QByteArray, qint64>{"RTL-B", Day(5)}));
}

// Goes through the three states in turn: no import, an import with nothing ticked, and a ticked
// import. The counts of questions add up over the steps, since the seam's lists are not cleared.
TEST_F(AlignmentDialog, NoChangesQuestionComesOnlyWithoutImports)
{
  const QString clstrQuestion = QStringLiteral("No changes for the RTL-SDR driver.\nDo you still want to save?");
  // The raw bytes are kept rather than the parsed table, so the later comparison also covers the
  // header, the order and the checksums. The file is closed again when the lambda returns, before
  // any save.
  const QByteArray clBefore = [&]
  {
    QFile clFile(m_clstrRtl);
    return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
  }();

  // Folder only: asked; No writes nothing.
  m_clSeam.m_eDefaultAnswer = QMessageBox::No;
  m_clDialog.Slot_Button_Save();
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 1);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrText, clstrQuestion);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrTitle, QStringLiteral("Update RTL-SDR alignment."));
  // No ends the save for this driver before the file dialog.
  EXPECT_TRUE(m_clSeam.m_clstrlProposals.isEmpty());

  // All imported receivers unticked: asked again; Yes writes the same table.
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("field.ad"), SdrType_RtlSdr, {{"RTL-A", Day(20)}})});
  m_clDialog.Tree()->findItems(QStringLiteral("RTL-A"), Qt::MatchRecursive).value(0)->setCheckState(0, Qt::Unchecked);
  m_clSeam.m_eDefaultAnswer = QMessageBox::Yes;
  m_clDialog.Slot_Button_Save();
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 2);
  EXPECT_EQ(m_clSeam.m_clAsked[1].clstrText, clstrQuestion);
  ASSERT_EQ(m_clSeam.m_clstrlProposals.size(), 1);
  QFile clFile(m_clstrRtl);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(clFile.readAll(), clBefore);

  // A ticked import: no question.
  m_clDialog.Tree()->findItems(QStringLiteral("RTL-A"), Qt::MatchRecursive).value(0)->setCheckState(0, Qt::Checked);
  m_clDialog.Slot_Button_Save();
  // The count stays at two from the earlier steps, so this save asked nothing.
  EXPECT_EQ(m_clSeam.m_clAsked.size(), 2);
}

// Without a recorder file there is no older table to merge with, so the saved file holds just the
// ticked receivers. The question still comes for such a type, even though its new receivers are
// ticked.
TEST_F(AlignmentDialog, ATypeTheRecorderHasNoFileForIsSavedWithoutItsUntickedReceivers)
{
  m_clDialog.Slot_Button_Import(
      {Import(QStringLiteral("airspy.ad"), SdrType_AirSpy, {{"AIR-1", Day(3)}, {"AIR-2", Day(4)}, {"AIR-3", Day(5)}})});
  EXPECT_EQ(Receiver(QStringLiteral("AirSpy"), QStringLiteral("AIR-2"))->text(1),
            QStringLiteral("Aligned at: 2025-01-04 (New in data-base)"));
  m_clDialog.Tree()->findItems(QStringLiteral("AIR-2"), Qt::MatchRecursive).value(0)->setCheckState(0, Qt::Unchecked);

  // RTL-SDR has no changes (No), AirSpy has no imports of its own (Yes).
  m_clSeam.m_clAnswers = {QMessageBox::Yes, QMessageBox::No};
  m_clDialog.Slot_Button_Save();
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 2);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrText,
            QStringLiteral("No changes for the AirSpy driver.\nDo you still want to save?"));
  const QString clstrAirspy = QDir(m_clstrSettings).filePath(QStringLiteral("OndavisDriver_Airspy.ad"));
  // A single proposal, because No for RTL-SDR skips its file dialog. The file name is spelled
  // Airspy, unlike the AirSpy shown in the tree, which matters on file systems that tell case
  // apart.
  ASSERT_EQ(m_clSeam.m_clstrlProposals, QStringList{clstrAirspy});
  quint8 ucType = 0;
  const std::vector<std::pair<QByteArray, qint64>> clExpected{{"AIR-1", Day(3)}, {"AIR-3", Day(5)}};
  EXPECT_EQ(ReadTable(clstrAirspy, &ucType), clExpected);
  // The type is read back from the file, so the new table must carry the type of its import.
  EXPECT_EQ(ucType, SdrType_AirSpy);
}

// Types without a display name are shown by number. The proposed file name comes from the import
// if it follows the driver file pattern, as OndavisDriver_Seven.ad does; for custom9.ad just the
// settings folder is proposed.
TEST_F(AlignmentDialog, OtherTypesShowAsDriverNAndKeepOnlyADriverFileName)
{
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("OndavisDriver_Seven.ad"), 7, {{"SEVEN-1", Day(7)}})});
  ASSERT_NE(Receiver(QStringLiteral("Driver 7"), QStringLiteral("SEVEN-1")), nullptr);
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("custom9.ad"), 9, {{"NINE-1", Day(9)}})});
  ASSERT_NE(Receiver(QStringLiteral("Driver 9"), QStringLiteral("NINE-1")), nullptr);

  // Driver 7, Driver 9, RTL-SDR: the two new types have no imports of their own.
  m_clSeam.m_clAnswers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No};
  // Cancelling lets the proposals be checked without writing files. Two proposals also show that
  // cancelling Driver 7 does not stop the save from going on to Driver 9.
  m_clSeam.m_bSaveCancels = true;
  m_clDialog.Slot_Button_Save();
  ASSERT_EQ(m_clSeam.m_clstrlProposals.size(), 2);
  EXPECT_EQ(m_clSeam.m_clstrlProposals[0], QDir(m_clstrSettings).filePath(QStringLiteral("OndavisDriver_Seven.ad")));
  EXPECT_EQ(m_clSeam.m_clstrlProposals[1], m_clstrSettings + QLatin1Char('/')) << "no name for a foreign file";

  // Saved under its own name in the settings folder.
  m_clSeam.m_bSaveCancels = false;
  // The cancelled save left the entries in place, so the same three questions come again; this
  // time just Driver 7 is written.
  m_clSeam.m_clAnswers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::No};
  m_clDialog.Slot_Button_Save();
  quint8 ucType = 0;
  EXPECT_EQ(ReadTable(QDir(m_clstrSettings).filePath(QStringLiteral("OndavisDriver_Seven.ad")), &ucType).size(), 1u);
  EXPECT_EQ(ucType, 7);
}

// Reset goes back to the three folder receivers and removes the AirSpy driver, which came from an
// import alone. Clear drops the folder's receivers as well, so Save finds no driver to ask about.
TEST_F(AlignmentDialog, ResetShowsOnlyTheFolderAgainAndClearEmpties)
{
  m_clDialog.Slot_Button_Import({Import(QStringLiteral("field.ad"), SdrType_RtlSdr, {{"RTL-D", Day(30)}}),
                                 Import(QStringLiteral("air.ad"), SdrType_AirSpy, {{"AIR-1", Day(3)}})});
  EXPECT_EQ(m_clDialog.Tree()->topLevelItemCount(), 2);
  m_clDialog.Slot_Button_Reset();
  ASSERT_EQ(m_clDialog.Tree()->topLevelItemCount(), 1);
  EXPECT_EQ(Driver(QStringLiteral("RTL-SDR"))->childCount(), 3);
  EXPECT_EQ(Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-D")), nullptr);

  m_clDialog.Slot_Button_Clear();
  EXPECT_EQ(m_clDialog.Tree()->topLevelItemCount(), 0);
  m_clDialog.Slot_Button_Save(); // nothing to save, nothing asked
  EXPECT_TRUE(m_clSeam.m_clAsked.isEmpty());
  EXPECT_TRUE(m_clSeam.m_clstrlProposals.isEmpty());
}

// The good file stands between two bad ones, so its receiver shows up only if the first error does
// not end the import.
TEST_F(AlignmentDialog, ImportErrorsAreShownTogetherAndGoodFilesStay)
{
  const QString clstrBroken = m_clImports.filePath(QStringLiteral("broken.ad"));
  {
    QFile clFile(clstrBroken);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    clFile.write("not a table");
  }
  // A header that announces no receivers.
  const QString clstrEmpty = m_clImports.filePath(QStringLiteral("empty.ad"));
  {
    const quint8 aucPayload[3] = {SdrType_RtlSdr, 0, 0};
    // The length is given because the last byte is zero and would otherwise end the string early.
    QByteArray clHeader("\x05\x03\x00", 3);
    clHeader.append(reinterpret_cast<const char *>(aucPayload), 3);
    // A matching checksum over the payload, so the file is not turned down for a damaged header
    // and the empty receiver list is what gets tested.
    clHeader.append(char(CAlignmentFile::Crc8(aucPayload, 3)));
    QFile clFile(clstrEmpty);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    clFile.write(clHeader);
  }
  m_clSeam.m_clstrlOpenAnswer = {clstrBroken, Import(QStringLiteral("good.ad"), SdrType_RtlSdr, {{"RTL-E", Day(2)}}),
                                 clstrEmpty};
  // Without a list of paths the slot asks for the files through the seam.
  m_clDialog.Slot_Button_Import();
  EXPECT_EQ(m_clSeam.m_clstrlOpenTitles, QStringList{QStringLiteral("Choose alignment file for importing")});
  // Both failures share one box, with a line for each file in the order they were chosen.
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 1);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrTitle, QStringLiteral("Importing alignment data"));
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrText,
            QStringLiteral("Error while loding:\nbroken.ad: Version Missmatched\nempty.ad: File Error"));
  EXPECT_NE(Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-E")), nullptr);

  // The next dialog opens on the folder of the first file.
  m_clSeam.m_clstrlOpenAnswer.clear();
  m_clDialog.Slot_Button_Import();
  // Index 1 is the second call. value() gives an empty string if that call did not happen, so the
  // check fails instead of reading past the end.
  EXPECT_EQ(m_clSeam.m_clstrlOpenFolders.value(1), m_clImports.path());
}

// The ending decides, whatever its case: DROPPED.AD is taken, while notes.ad.txt is not, although
// it contains .ad.
TEST_F(AlignmentDialog, DropsTakeOnlyAlignmentFiles)
{
  const QString clstrTable = Import(QStringLiteral("DROPPED.AD"), SdrType_RtlSdr, {{"RTL-DROP", Day(40)}});
  const QString clstrText = m_clImports.filePath(QStringLiteral("notes.ad.txt"));
  {
    QFile clFile(clstrText);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    clFile.write("text");
  }
  QMimeData clTextOnly;
  clTextOnly.setUrls({QUrl::fromLocalFile(clstrText)});
  // The event keeps a pointer to the mime data, so the data has to outlive each event that uses
  // it.
  QDragEnterEvent clRefused(QPoint(5, 5), Qt::CopyAction, &clTextOnly, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&m_clDialog, &clRefused);
  EXPECT_FALSE(clRefused.isAccepted());

  QMimeData clBoth;
  // One table among the files is enough to accept the drag; the drop then has to pick it out.
  clBoth.setUrls({QUrl::fromLocalFile(clstrText), QUrl::fromLocalFile(clstrTable)});
  QDragEnterEvent clEnter(QPoint(5, 5), Qt::CopyAction, &clBoth, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&m_clDialog, &clEnter);
  EXPECT_TRUE(clEnter.isAccepted());
  QDropEvent clDrop(QPointF(5, 5), Qt::CopyAction, &clBoth, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&m_clDialog, &clDrop);
  EXPECT_TRUE(m_clSeam.m_clAsked.isEmpty()) << "the text file was not tried";
  EXPECT_NE(Receiver(QStringLiteral("RTL-SDR"), QStringLiteral("RTL-DROP")), nullptr);
}

// The position in the list of names is the type number, and 0 is kept empty to mean no driver.
// Known names, and numbers from 5 up to 255, the largest a type byte can hold, must survive the
// way to text and back.
TEST(AlignmentDriverNames, TypesAndTextsMapBothWays)
{
  EXPECT_EQ(SdrTypeDisplayNames, (QStringList{QString(), "LimeMini", "LimeUsb", "RTL-SDR", "AirSpy"}));
  const struct
  {
    int iType;
    const char *pszName;
  } astCases[] = {{1, "LimeMini"}, {3, "RTL-SDR"}, {4, "AirSpy"}, {5, "Driver 5"}, {255, "Driver 255"}};
  for (const auto &stCase : astCases)
  {
    EXPECT_EQ(QDlgAlignmentCfg::Raw_DriverName(stCase.iType), QString::fromLatin1(stCase.pszName));
    EXPECT_EQ(QDlgAlignmentCfg::Raw_SdrTypeOfDriver(QString::fromLatin1(stCase.pszName)), stCase.iType);
  }
  EXPECT_EQ(QDlgAlignmentCfg::Raw_DriverName(0), QString());
  // Text without a valid number gives 0, and so does a known name in the wrong case, as the
  // comparison is case-sensitive.
  EXPECT_EQ(QDlgAlignmentCfg::Raw_SdrTypeOfDriver(QStringLiteral("Driver x")), 0);
  EXPECT_EQ(QDlgAlignmentCfg::Raw_SdrTypeOfDriver(QStringLiteral("rtl-sdr")), 0);
}
} // namespace
} // namespace test_alignment_dialog_cpp
