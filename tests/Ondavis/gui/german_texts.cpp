// The viewer in German: texts that reach the screen from the recorder, from
// the peak labels and from the job editor's check, with the catalogue the
// build ships.
#include "../SpectrumViewTestSupport.h"
#include "COndavisLoadThread.h"
#include "CatalogueFile.h"
#include "QDeviceInstance.h"
#include "QWidget/CDrawSpectrumXy.h"
#include "QWidget/CDrawXy.h"
#include "QWidget/WidgetEditJobRules.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "QWidget/ZynWaterFall.h"
#include "RecordStatusText.h"
#include "RecordTexts.h"
#include "RecordTypes.h"
#include "RecorderE2ESupport.h"
#include "RecorderStatusTranslation.h"
#include "SQLregenerate.h"
#include "SummaryData.h"
#include "UploadCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTranslator>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace german_texts_cpp
{

using namespace SpectrumTest;

namespace
{
const QString clstrCatalogue = QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm");

class GermanTexts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(QFile::exists(clstrCatalogue)) << clstrCatalogue.toStdString();
    ASSERT_TRUE(m_clTranslator.load(clstrCatalogue));
  }
  void TearDown() override { QCoreApplication::removeTranslator(&m_clTranslator); }
  void German() { ASSERT_TRUE(QCoreApplication::installTranslator(&m_clTranslator)); }

  QTranslator m_clTranslator;
};

StructStatusJob Job(const char *pszName, int eState, quint32 ulAssign = 1)
{
  return {QString::fromUtf8(pszName), QStringLiteral("Stub:STUB0001"), eState, ulAssign, 1, false, false, {}};
}

// The recorder builds its summary in English; the viewer shows it in German,
// times, names and counts as they came.
TEST_F(GermanTexts, RecorderStatusTextShownInGerman)
{
  const struct
  {
    const char *pszCase;
    StructStatusSnapshot stSnapshot;
    const char *pszGerman; // after the time stamp
  } astCases[] = {
      {"one job running",
       {{Job("FM band", JobState_Running)}, {QStringLiteral("Stub:STUB0001")}},
       "<WORK>Der festgelegte Job läuft."},
      {"three running",
       {{Job("a", JobState_Running), Job("b", JobState_Running), Job("c", JobState_Running)}, {}},
       "<WORK>Alle 3 Jobs laufen."},
      {"no job",
       {{}, {QStringLiteral("Stub:STUB0001")}},
       "<INFO>Kein Job festgelegt\n(Status: Ohne Job: Stub:STUB0001)"},
      {"one waits, one failed",
       {{Job("FM band", JobState_Running), Job("Air 100%", JobState_NoSdr), Job("TV", JobState_Failed)}, {}},
       "<WARNING>Jobs: Laufend: 1; Kein SDR: Air 100%; Fehlgeschlagen: TV"},
      {"temporary job",
       {{Job("T", JobState_Running, 0xFFFFFFFFu), Job("FM", JobState_Running)}, {}},
       "<INFO>Der temporäre Job läuft.\nDer festgelegte Job auf dem SDR ruht, "},
      {"results late",
       {{Job("FM band", JobState_Running)}, {}, 1},
       "<WORK>Der festgelegte Job läuft.\n<WARNING>Verspätete oder verworfene Ergebnisse seit dem Start: 1"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    // As the recorder composes it (Slot_Save_Status): time, then the summary.
    const QString clstrSent =
        QStringLiteral("2024-01-01 12:00:00: ") + Raw_Build_Status_Text(stCase.stSnapshot) +
        QStringLiteral("\n2024-01-01 12:00:01: <ERROR>Error: job 'Air 100%': Invalid period: '25:00'!");
    EXPECT_EQ(RecorderStatus_Translate(clstrSent), clstrSent) << "English stays as it came";
    German();
    EXPECT_EQ(RecorderStatus_Translate(clstrSent).toStdString(),
              (QStringLiteral("2024-01-01 12:00:00: ") + QString::fromUtf8(stCase.pszGerman) +
               QStringLiteral("\n2024-01-01 12:00:01: <ERROR>Fehler: Job 'Air 100%': Ungültiger Zeitraum: '25:00'!"))
                  .toStdString());
    QCoreApplication::removeTranslator(&m_clTranslator);
  }
  German();
  // Unknown text and text already in German stay as they are.
  for (const char *pszText : {"2024-01-01: <WORK>", "Treiber sagt: alles gut", "", "<ERROR>Fehler: Job 'x': y!"})
    EXPECT_EQ(RecorderStatus_Translate(QString::fromUtf8(pszText)).toStdString(), pszText);
}

// A job the receiver's plug-in cannot run, refused at the upload and at a
// start, as the recorder composes it: the recorder's words in German, the
// job's name and the plug-in's own reason as they came.
TEST_F(GermanTexts, RefusalByThePlugInShownInGerman)
{
  const QString clstrReason = QStringLiteral("thinkRF: Joining of segements are not supported!");
  const auto fnUpload = [&]()
  {
    return QCoreApplication::translate("COndavisScheduler",
                                       "%1Error: Uploaded device configuration refused, the recorder keeps its own: %2")
        .arg(QStringLiteral("<ERROR>"),
             QCoreApplication::translate("UploadCheck", "job '%1': the receiver's driver refuses it: %2")
                 .arg(QStringLiteral("Fine"), clstrReason));
  };
  const auto fnStart = [&]()
  {
    return QCoreApplication::translate("COndavisScheduler", "%1Error: '%2:%3': Job '%4' can not run: %5!")
        .arg(QStringLiteral("<ERROR>"), QStringLiteral("thinkRF"), QStringLiteral("SIM0042"), QStringLiteral("Fine"),
             clstrReason);
  };
  const auto fnSent = [&]()
  {
    return QStringLiteral("2024-01-01 12:00:00: ") + fnUpload() + QStringLiteral("\n2024-01-01 12:00:01: ") + fnStart();
  };
  const QString clstrSent = fnSent();
  EXPECT_EQ(RecorderStatus_Translate(clstrSent), clstrSent);
  German();
  const QString clstrGerman = fnSent();
  EXPECT_NE(clstrGerman, clstrSent);
  EXPECT_TRUE(clstrGerman.contains(clstrReason));
  EXPECT_EQ(RecorderStatus_Translate(clstrSent).toStdString(), clstrGerman.toStdString());
}

// The start's clean-up tells in one report what it removed and what it kept:
// every line in German, the counts and file names as they came.
TEST_F(GermanTexts, StartCleanUpLinesShownInGerman)
{
  const char *const apszLines[] = {
      QT_TRANSLATE_N_NOOP("COndavisSaveResult", "%1Info: Removed files that held only their header (%n): %2"),
      QT_TRANSLATE_N_NOOP("COndavisSaveResult", "%1Warning: Kept files that are damaged or cut off after their "
                                                "header and may hold measurements (%n): %2"),
      QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                          "%1Info: Kept files cut off within their header, whose location can not be read (%n): %2"),
      QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                          "%1Info: Kept empty files (0 bytes), which hold no measurement (%n): %2")};
  const QStringList clstrlNames = {QStringLiteral("2026-03-01_12.00_Ondavis.mf"),
                                   QStringLiteral("2026-03-01_12.00_Ondavis_2.mf")};
  // One file and two: each line in the form of its count.
  const auto fnSent = [&](int iFiles)
  {
    QStringList clstrlLines;
    for (const char *pszLine : apszLines)
      clstrlLines << QCoreApplication::translate("COndavisSaveResult", pszLine, nullptr, iFiles)
                         .arg(QStringLiteral("<INFO>"), clstrlNames.mid(0, iFiles).join(QStringLiteral(", ")));
    return QStringLiteral("2024-01-01 12:00:00: ") + clstrlLines.join(QLatin1Char('\n'));
  };
  const QString clstrSent[] = {fnSent(1), fnSent(2)};
  for (const QString &clstrEnglish : clstrSent)
    EXPECT_EQ(RecorderStatus_Translate(clstrEnglish), clstrEnglish);
  German();
  for (const int iFiles : {1, 2})
  {
    const QString clstrGerman = fnSent(iFiles);
    EXPECT_NE(clstrGerman, clstrSent[iFiles - 1]);
    EXPECT_EQ(RecorderStatus_Translate(clstrSent[iFiles - 1]).toStdString(), clstrGerman.toStdString());
  }
  EXPECT_TRUE(fnSent(1).contains(QStringLiteral("1 Datei entfernt"))) << fnSent(1).toStdString();
  EXPECT_TRUE(fnSent(2).contains(QStringLiteral("2 Dateien entfernt"))) << fnSent(2).toStdString();
}

namespace
{
struct StructCatalogueText
{
  QByteArray clContext;
  QByteArray clSource;
  QByteArray clComment;  // the disambiguation, if any
  bool bCounted = false; // its words take the form of its count (%n)
};

// The messages of a catalogue file, without those it keeps only as gone from
// the code.
QList<StructCatalogueMessage> CurrentMessages(const QString &clstrFile)
{
  QList<StructCatalogueMessage> clMessages;
  const QString clstrError = Catalogue_Read(clstrFile, clMessages);
  EXPECT_TRUE(clstrError.isEmpty()) << clstrError.toStdString();
  clMessages.removeIf([](const StructCatalogueMessage &stMessage) { return !stMessage.Is_Current(); });
  return clMessages;
}

const QString clstrGermanSource = QStringLiteral(ONDAVIS_SOURCE_DIR "/CommonQt/languages/ondavis_de.ts");

// The texts of the given contexts in the shipped German catalogue.
QList<StructCatalogueText> CatalogueTexts(const QSet<QByteArray> &clContexts)
{
  QList<StructCatalogueText> clTexts;
  for (const StructCatalogueMessage &stMessage : CurrentMessages(clstrGermanSource))
    if (clContexts.contains(stMessage.clstrContext.toUtf8()))
      clTexts.append({stMessage.clstrContext.toUtf8(), stMessage.clstrSource.toUtf8(), stMessage.clstrComment.toUtf8(),
                      stMessage.bNumerus});
  return clTexts;
}

// The counts a text is shown with: 0, 1 and 2 for a counted one (each may
// take another form), none for another (-1).
QList<int> CountsOf(bool bCounted)
{
  return bCounted ? QList<int>{0, 1, 2} : QList<int>{-1};
}

// clstrText with %1, %2, ... replaced by plain values.
QString WithValues(const QString &clstrText)
{
  QString clstrOut = clstrText;
  for (int i = 9; i >= 1; --i)
    clstrOut.replace(QStringLiteral("%%1").arg(i), QStringLiteral("v%1x").arg(i));
  return clstrOut;
}
} // namespace

// Every text of the recorder's sources, as the build collects them for the
// viewer, has a finished German translation in the catalogue, and reaches the
// German window in that German, its values as they came: a status sentence
// added to the recorder needs no second edit in the viewer.
TEST_F(GermanTexts, EveryTextOfTheRecorderShownInGerman)
{
  const QList<StructCatalogueMessage> clTexts = CurrentMessages(QStringLiteral(":/Ondavis/RecorderTexts.ts"));
  ASSERT_GT(clTexts.size(), 150);
  // The German of each text as the catalogue source holds it.
  const auto fnKey = [](const StructCatalogueMessage &stMessage) {
    return QStringList{stMessage.clstrContext, stMessage.clstrSource, stMessage.clstrComment};
  };
  QHash<QStringList, StructCatalogueMessage> clGerman;
  for (const StructCatalogueMessage &stMessage : CurrentMessages(clstrGermanSource))
    clGerman.insert(fnKey(stMessage), stMessage);
  // As the recorder sends a line: a time stamp, then the text.
  const auto fnLine = [](const QString &clstrText)
  { return QStringLiteral("2024-01-01 12:00:00: ") + WithValues(clstrText); };
  German();
  QStringList clstrlUntranslated;
  QStringList clstrlLeftEnglish;
  for (const StructCatalogueMessage &stText : clTexts)
  {
    SCOPED_TRACE((stText.clstrContext + QStringLiteral(": ") + stText.clstrSource).toStdString());
    const auto it = clGerman.constFind(fnKey(stText));
    const bool bWords =
        std::any_of(stText.clstrSource.cbegin(), stText.clstrSource.cend(), [](QChar c) { return c.isLetter(); });
    if (it == clGerman.cend() || !it->Is_Finished())
    {
      // Only values ("%1%2") need no German.
      if (bWords)
        clstrlUntranslated.append(stText.clstrContext + QStringLiteral(": ") + stText.clstrSource);
      continue;
    }
    // A counted text with each count, in the German form of that count.
    for (const int n : CountsOf(stText.bNumerus))
    {
      const auto fnCount = [n](QString clstrText)
      { return n < 0 ? clstrText : clstrText.replace(QStringLiteral("%n"), QString::number(n)); };
      const int iForm = n < 0 ? -1 : Catalogue_NumerusForm(it->clstrLanguage, n);
      const QString clstrTranslation = iForm < 0 ? it->clstrTranslation : it->clstrlForms.value(iForm);
      const QString clstrEnglish = fnLine(fnCount(stText.clstrSource));
      const QString clstrShown = RecorderStatus_Translate(clstrEnglish);
      EXPECT_EQ(clstrShown.toStdString(), fnLine(fnCount(clstrTranslation)).toStdString()) << n;
      if (clstrShown == clstrEnglish && clstrTranslation != stText.clstrSource)
        clstrlLeftEnglish.append(clstrEnglish);
    }
  }
  EXPECT_TRUE(clstrlUntranslated.isEmpty()) << clstrlUntranslated.size() << " texts have no finished German:\n"
                                            << clstrlUntranslated.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(clstrlLeftEnglish.isEmpty()) << clstrlLeftEnglish.size() << " texts stay English:\n"
                                           << clstrlLeftEnglish.join(QLatin1Char('\n')).toStdString();
}

// Every reason the recorder's checks give for refusing an uploaded device
// configuration, location settings or a job reaches the German window in
// German, inside the refusal line as the recorder sends it; its values as they
// came.
TEST_F(GermanTexts, EveryRefusalReasonOfTheRecordersChecksShownInGerman)
{
  const QList<StructCatalogueText> clTexts =
      CatalogueTexts({"RecordCfgRules", "JobRules", "UploadCheck", "DeviceConfig", "CLocalSettings"});
  ASSERT_GT(clTexts.size(), 50);
  const auto fnLine = [](const StructCatalogueText &stText, bool bLocation, int n)
  {
    const QString clstrReason = WithValues(QCoreApplication::translate(
        stText.clContext, stText.clSource, stText.clComment.isEmpty() ? nullptr : stText.clComment.constData(), n));
    return QStringLiteral("2024-01-01 12:00:00: ") +
           QCoreApplication::translate(
               "COndavisScheduler", bLocation
                                        ? "%1Error: Uploaded location settings refused, the recorder keeps its own: %2"
                                        : "%1Error: Uploaded device configuration refused, the recorder keeps "
                                          "its own: %2")
               .arg(QStringLiteral("<ERROR>"), clstrReason);
  };
  QStringList clstrlEnglish[2];
  for (const bool bLocation : {false, true})
    for (const StructCatalogueText &stText : clTexts)
      for (const int n : CountsOf(stText.bCounted))
        clstrlEnglish[bLocation].append(fnLine(stText, bLocation, n));
  German();
  for (const bool bLocation : {false, true})
  {
    qsizetype iLine = 0;
    for (const StructCatalogueText &stText : clTexts)
      for (const int n : CountsOf(stText.bCounted))
      {
        SCOPED_TRACE(stText.clSource.toStdString());
        const QString clstrGerman = fnLine(stText, bLocation, n);
        const QString &clstrEnglish = clstrlEnglish[bLocation][iLine++];
        ASSERT_NE(clstrGerman, clstrEnglish);
        EXPECT_EQ(RecorderStatus_Translate(clstrEnglish).toStdString(), clstrGerman.toStdString()) << n;
      }
  }
}

// Every line the result saver puts into the recorder's status (what the
// clean-up deleted or could not, a write that failed) reaches the German
// window in German, its values (tags, counts, sizes, times) as they came.
TEST_F(GermanTexts, EveryStatusLineOfTheResultSaverShownInGerman)
{
  const QList<StructCatalogueText> clTexts = CatalogueTexts({"COndavisSaveResult"});
  ASSERT_GT(clTexts.size(), 10);
  const auto fnLine = [](const StructCatalogueText &stText, int n)
  {
    return QStringLiteral("2024-01-01 12:00:00: ") +
           WithValues(QCoreApplication::translate(stText.clContext, stText.clSource,
                                                  stText.clComment.isEmpty() ? nullptr : stText.clComment.constData(),
                                                  n));
  };
  QStringList clstrlEnglish;
  for (const StructCatalogueText &stText : clTexts)
    for (const int n : CountsOf(stText.bCounted))
      clstrlEnglish.append(fnLine(stText, n));
  German();
  qsizetype iLine = 0;
  for (const StructCatalogueText &stText : clTexts)
    for (const int n : CountsOf(stText.bCounted))
    {
      SCOPED_TRACE(stText.clSource.toStdString());
      const QString clstrGerman = fnLine(stText, n);
      const QString &clstrEnglish = clstrlEnglish[iLine++];
      ASSERT_NE(clstrGerman, clstrEnglish);
      EXPECT_EQ(RecorderStatus_Translate(clstrEnglish).toStdString(), clstrGerman.toStdString()) << n;
    }
}

// Refusals as the recorder's own check composes them, the reason inside the
// job's: a job of more points than a spectrum holds, a receiver the file
// lists for another location, a start form job without detector.
TEST_F(GermanTexts, RefusalsComposedByTheUploadCheckShownInGerman)
{
  const auto fnConfig = [](std::function<void(StructMonitorRecordCfg &)> fnFill)
  { return RecorderE2E::SingleJobConfig("thinkRF", "SIM0042", 7, 101, fnFill); };
  const QByteArray aclConfigs[] = {
      fnConfig(
          [](StructMonitorRecordCfg &stCfg)
          {
            stCfg.RecordCfgNr = 1;
            std::snprintf(stCfg.szName, sizeof stCfg.szName, "Fine");
            stCfg.RecordCfgType = RecordCfgType_Spectrum;
            stCfg.stRange.llFreqStart = 99500000;
            stCfg.stRange.llFreqStop = 100500000;
            stCfg.stRange.usPoints = 5243;
            stCfg.stRange.ucBinsPerPoint = 1;
            stCfg.stRange.ucDetector = RECORD_DETECTOR_MAX;
          }),
      fnConfig(
          [](StructMonitorRecordCfg &stCfg)
          {
            stCfg.RecordCfgNr = 1;
            std::snprintf(stCfg.szName, sizeof stCfg.szName, "Deaf %%1");
            stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
            stCfg.stCentre.llFreqCentre = 100000000;
            stCfg.stCentre.ullSpan = 1000000;
            stCfg.stCentre.usPoints = 256;
          }),
  };
  const auto fnLine = [](const QString &clstrReason)
  {
    return QCoreApplication::translate("COndavisScheduler",
                                       "%1Error: Uploaded device configuration refused, the recorder keeps its own: %2")
        .arg(QStringLiteral("<ERROR>"), clstrReason);
  };
  QStringList clstrlEnglish;
  for (const QByteArray &clConfig : aclConfigs)
    clstrlEnglish.append(fnLine(UploadCheck::Raw_Check_Device_Config(clConfig, {})));
  ASSERT_TRUE(clstrlEnglish[0].endsWith(QStringLiteral("job 'Fine': 5243 measurement points, allowed are 3 to 4096")))
      << clstrlEnglish[0].toStdString();
  ASSERT_TRUE(clstrlEnglish[1].endsWith(QStringLiteral("job 'Deaf %1': no detector")))
      << clstrlEnglish[1].toStdString();
  German();
  QStringList clstrlGerman;
  for (const QByteArray &clConfig : aclConfigs)
    clstrlGerman.append(fnLine(UploadCheck::Raw_Check_Device_Config(clConfig, {})));
  EXPECT_EQ(clstrlGerman[0].toStdString(), "<ERROR>Fehler: Hochgeladene Gerätekonfiguration abgelehnt, der Rekorder "
                                           "behält seine eigene: Job 'Fine': 5243 Messpunkte, erlaubt sind 3 bis 4096");
  for (qsizetype i = 0; i < clstrlEnglish.size(); ++i)
    EXPECT_EQ(RecorderStatus_Translate(clstrlEnglish[i]).toStdString(), clstrlGerman[i].toStdString());
}

// The recorder's warning of late results, as its scheduler composes it, and
// the viewer's own time stamps: in German, the stamp in no one language.
TEST_F(GermanTexts, LateResultWarningAndTimeStamps)
{
  const auto fnWarning = []()
  {
    return QCoreApplication::translate("COndavisScheduler",
                                       "%1Warning: results late or dropped (%n); the longest gap was %2 ms where the "
                                       "job '%3' plans a result every %4 ms!",
                                       nullptr, 3)
        .arg(QStringLiteral("<WARNING>"))
        .arg(1250)
        .arg(QStringLiteral("FM band"))
        .arg(500);
  };
  const QString clstrSent = QStringLiteral("2024-01-01 12:00:00: ") + fnWarning();
  German();
  EXPECT_EQ(RecorderStatus_Translate(clstrSent).toStdString(),
            (QStringLiteral("2024-01-01 12:00:00: ") + fnWarning()).toStdString());
  EXPECT_NE(fnWarning(), clstrSent.mid(21));

  const QDateTime clTime(QDate(2026, 12, 15), QTime(8, 34, 32));
  const QString clstrGerman = QDeviceInstance::Raw_TimeText(clTime);
  QCoreApplication::removeTranslator(&m_clTranslator);
  EXPECT_EQ(QDeviceInstance::Raw_TimeText(clTime), clstrGerman);
  EXPECT_EQ(clstrGerman, QStringLiteral("2026-12-15 08:34:32"));
}

// The recorder's overload report, one line for each receiver and job: every
// line shown in German with its own receiver, count and job.
TEST_F(GermanTexts, OverloadReportOfSeveralReceiversAndJobs)
{
  const struct
  {
    const char *pszReceiver;
    int iResults;
    const char *pszJob;
  } astLines[] = {{"thinkRF:OV1", 132, "job 701"}, {"thinkRF:OV2", 36, "job 702"}, {"thinkRF:OV4", 217, "job 703"}};
  const auto fnReport = [&]()
  {
    QStringList clstrlLines;
    for (const auto &stLine : astLines)
      clstrlLines.append(
          QCoreApplication::translate("COndavisScheduler",
                                      "%1Warning: receiver %2 was overloaded: results of job '%3' "
                                      "measured with its input beyond its range (%n), their levels "
                                      "are not valid!",
                                      nullptr, stLine.iResults)
              .arg(QStringLiteral("<WARNING>"), QLatin1String(stLine.pszReceiver), QLatin1String(stLine.pszJob)));
    return clstrlLines.join(QLatin1Char('\n'));
  };
  const QString clstrSent = QStringLiteral("2024-01-01 12:00:00: ") + fnReport();
  German();
  const QString clstrGerman = fnReport();
  EXPECT_NE(clstrGerman, clstrSent.mid(21));
  EXPECT_EQ(RecorderStatus_Translate(clstrSent).toStdString(),
            (QStringLiteral("2024-01-01 12:00:00: ") + clstrGerman).toStdString());
  for (const auto &stLine : astLines)
    EXPECT_EQ(clstrGerman.count(QStringLiteral("%1").arg(stLine.iResults)), 1) << stLine.pszJob;
}

TEST_F(GermanTexts, StateWordsOfTheLocationRows)
{
  const struct
  {
    const char *pszTag;
    const char *pszEnglish;
    const char *pszGerman;
  } astCases[] = {{"WORK", "work", "aktiv"},
                  {"ERROR", "error", "Fehler"},
                  {"WARNING", "warning", "Warnung"},
                  {"INFO", "info", "Info"},
                  {"CONNECTING", "connecting", "verbinde"},
                  {"GET", "get", "lese"},
                  {"SEND", "send", "sende"},
                  {"OTHER", "other", "other"}};
  for (const auto &stCase : astCases)
    EXPECT_EQ(RecorderStatus_TagText(QString::fromLatin1(stCase.pszTag)).toStdString(), stCase.pszEnglish);
  German();
  for (const auto &stCase : astCases)
    EXPECT_EQ(RecorderStatus_TagText(QString::fromLatin1(stCase.pszTag)).toStdString(), stCase.pszGerman);
}

TEST_F(GermanTexts, PeakLabel)
{
  German();
  auto pDoc = Doc();
  auto pView = std::make_unique<CProbe>(pDoc.get());
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390000000, 391000000, Flat(400, -100.0f));
  pView->SetData_Measurement(pRecord.get(), nullptr);
  pDoc->Data()->clPeakList = {{390500000, -60.4f, 50000, -55.5f, SpectrumPeak_Auto}};
  pView->Render(true);
  ASSERT_EQ(pView->pDraw->ucCarrierCount, 1);
  EXPECT_EQ(pView->pDraw->stCarrier[0].clstrText.toStdString(), "390.5 MHz\n+50 kHz\nLeist. -55.50dB\nSpitze -60.40dB");
  // On a German desktop the numbers take the decimal comma of the fields.
  const QLocale clOld;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  pView->Render(true);
  QLocale::setDefault(clOld);
  ASSERT_EQ(pView->pDraw->ucCarrierCount, 1);
  EXPECT_EQ(pView->pDraw->stCarrier[0].clstrText.toStdString(), "390,5 MHz\n+50 kHz\nLeist. -55,50dB\nSpitze -60,40dB");
}

// The spectrum's cursor read-out: frequency and each curve's level.
TEST_F(GermanTexts, SpectrumCursorReadOut)
{
  auto pDoc = Doc();
  auto pView = std::make_unique<CProbe>(pDoc.get());
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390000000, 391000000, Flat(400, -100.5f));
  pView->SetData_Measurement(pRecord.get(), nullptr);
  const QLocale clOld;
  const auto fnReadOut = [&]()
  {
    pView->Render(true);
    QString clstrText;
    QColor clBackground;
    pView->Raw_Update_MarkerText(150, clstrText, clBackground);
    return clstrText.toStdString();
  };
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(fnReadOut(), "390.375 MHz\nLevel: -100.50 [dB]");
  German();
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(fnReadOut(), "390,375 MHz\nPegel: -100,50 [dB]");
  QLocale::setDefault(clOld);
}

TEST_F(GermanTexts, JobEditorInformationLine)
{
  using namespace EditJobRules;
  German();
  StructEditJobData stData;
  stData.stSdr.ulVersion = 2;
  stData.stSdr.SdrNr = 77;
  constexpr quint16 usRow = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;
  stData.stSdr.aRange[0] = {usRow, 1000, 6000000, 0, 0, 0, {}};
  StructSdrInfoFftRow &stRow = stData.stSdr.aFftRow[0];
  stRow.usFlags = usRow | SDRINFO_FFT_JOIN_STEPS;
  stRow.fMaxSpan = 2e6f;
  stRow.ucBlockMs = 0;
  stRow.usRetuneMs = 3;
  stRow.afResolution[0] = 1000.0f;
  stData.bValid = true;
  stData.bEditable = true;
  StructEditJobInput stIn;
  stIn.bResolutionOk = true;
  stIn.ulResolution = 10000;
  stIn.clstrCentre = QStringLiteral("100 MHz");
  stIn.ullCentreMin = 1000000;
  stIn.ullCentreMax = 6000000000ull;

  stIn.clstrBandwidth = QStringLiteral("5 MHz");
  StructEditJobCheck stCheck = Check(stData, stIn);
  ASSERT_TRUE(stCheck.bComplete);
  EXPECT_EQ(stCheck.clstrMessage.toStdString(),
            "Messpunkte: 2500,\nSDR-Bandbreite: 2 MHz,\nSegmentierung 3, Zeit: 306 ms");

  stIn.clstrBandwidth = QStringLiteral("31 kHz");
  stCheck = Check(stData, stIn);
  EXPECT_FALSE(stCheck.bComplete);
  EXPECT_EQ(stCheck.clstrMessage.toStdString(), "Fehler: Verhältnis von Bandbreite zu FFT\nMesspunkte: 31 (32-4096)");
}
// The number texts of the viewer, each as the place that shows it builds it,
// in the language shown: View > Language makes it Qt's default locale, so a
// German window reads "476,8 Hz" beside the German words, an English one
// "476.8 Hz" whatever the desktop's own language.
TEST_F(GermanTexts, NumbersTakeTheDecimalPointOfTheLanguageShown)
{
  using namespace EditJobRules;
  const struct
  {
    const char *pszPlace;
    std::function<QString()> fnText;
    const char *pszEnglish;
    const char *pszGerman;
  } astPlaces[] = {
      {"spectrum axis tick, MHz", [] { return CDrawSpectrumXy::FrequencyLabelText(433920000); }, "433.92\nMHz",
       "433,92\nMHz"},
      {"spectrum axis tick, GHz", [] { return CDrawSpectrumXy::FrequencyLabelText(2412500000ull); }, "2.4125\nGHz",
       "2,4125\nGHz"},
      {"spectrum axis tick, kHz", [] { return CDrawSpectrumXy::FrequencyLabelText(12500); }, "12.5\nkHz", "12,5\nkHz"},
      {"spectrum axis tick, whole", [] { return CDrawSpectrumXy::FrequencyLabelText(433000000); }, "433\nMHz",
       "433\nMHz"},
      {"waterfall and density axis tick", [] { return FormatFrequencyLabel(446006250); }, "446.00625\nMHz",
       "446,00625\nMHz"},
      {"waterfall axis tick, below a MHz", [] { return FormatFrequencyLabel(-12500); }, "-12.5\nkHz", "-12,5\nkHz"},
      {"waterfall axis tick, GHz", [] { return FormatFrequencyLabel(2400000000ll); }, "2.4\nGHz", "2,4\nGHz"},
      {"spectrum cursor frequency", [] { return CWidgetSpectrum::Raw_FrequencyText(433920000); }, "433.92 MHz",
       "433,92 MHz"},
      {"level-over-time level range", [] { return CDrawXy::LevelRangeText(-8050, -6025, true); },
       "-80.5 to -60.25 dBm = 20.25 dB", "-80,5 bis -60,25 dBm = 20,25 dB"},
      {"job editor resolution list", [] { return FftText(4768); }, "476.8 Hz", "476,8 Hz"},
      {"job editor resolution list, whole", [] { return FftText(10000); }, "1000 Hz", "1000 Hz"},
      {"job editor resolution list, small", [] { return FftText(15); }, "1.5 Hz", "1,5 Hz"},
      {"measurement toolbar time", [] { return CWidgetViewMeasurement::Raw_TimeText(56); }, " 5.0 [s]", " 5,0 [s]"},
      {"measurement toolbar tenths", [] { return CWidgetViewMeasurement::Raw_TimeText(68); }, " 0.2 [s]", " 0,2 [s]"},
      {"job texts", [] { return Record_Text_Frequency(446006250, true, true); }, "446.00625 MHz", "446,00625 MHz"},
  };
  const QLocale clOld;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  for (const auto &stPlace : astPlaces)
    EXPECT_EQ(stPlace.fnText().toStdString(), stPlace.pszEnglish) << stPlace.pszPlace;
  German();
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const auto &stPlace : astPlaces)
    EXPECT_EQ(stPlace.fnText().toStdString(), stPlace.pszGerman) << stPlace.pszPlace;

  // A field reads back what it shows, and a point as well.
  int iValue = -1;
  EXPECT_TRUE(CWidgetViewMeasurement::Raw_TimeFromText(QStringLiteral(" 5,0 [s]"), 600, iValue));
  EXPECT_EQ(iValue, 56);
  EXPECT_TRUE(CWidgetViewMeasurement::Raw_TimeFromText(QStringLiteral("0.2 [s]"), 600, iValue));
  EXPECT_EQ(iValue, 68);
  QLocale::setDefault(clOld);
}

// Every count text (one whose translation has a form per count) reads right
// for 0, 1 and 2 through the translator the program loads: in English as
// written, with no form left to the reader ("file(s)"); in German in the
// form its count asks for, and the forms differ.
TEST_F(GermanTexts, CountTextsTakeTheFormOfTheirCount)
{
  QList<StructCatalogueMessage> clCounts = CurrentMessages(clstrGermanSource);
  clCounts.removeIf([](const StructCatalogueMessage &stMessage) { return !stMessage.bNumerus; });
  ASSERT_FALSE(clCounts.isEmpty());
  const auto fnShown = [](const StructCatalogueMessage &stText, int n)
  {
    const QByteArray clContext = stText.clstrContext.toUtf8();
    const QByteArray clSource = stText.clstrSource.toUtf8();
    const QByteArray clComment = stText.clstrComment.toUtf8();
    return QCoreApplication::translate(clContext.constData(), clSource.constData(),
                                       clComment.isEmpty() ? nullptr : clComment.constData(), n);
  };
  for (const StructCatalogueMessage &stText : std::as_const(clCounts))
    for (const int n : {0, 1, 2})
    {
      const QString clstrEnglish = fnShown(stText, n);
      EXPECT_FALSE(clstrEnglish.contains(QStringLiteral("(s)")) || clstrEnglish.contains(QStringLiteral("%n")))
          << clstrEnglish.toStdString();
    }
  German();
  for (const StructCatalogueMessage &stText : std::as_const(clCounts))
  {
    SCOPED_TRACE((stText.clstrContext + QStringLiteral(": ") + stText.clstrSource).toStdString());
    ASSERT_EQ(stText.clstrlForms.size(), 2);
    EXPECT_NE(stText.clstrlForms[0], stText.clstrlForms[1]);
    for (const int n : {0, 1, 2})
    {
      const int iForm = Catalogue_NumerusForm(stText.clstrLanguage, n);
      ASSERT_GE(iForm, 0);
      EXPECT_EQ(fnShown(stText, n).toStdString(),
                QString(stText.clstrlForms[iForm]).replace(QStringLiteral("%n"), QString::number(n)).toStdString())
          << n;
    }
  }
  // The regenerate line as the database worker writes it.
  EXPECT_EQ(CSQLregenerate::DoneText(1, 2, 0).toStdString(), "1 Standort, 2 Jobs und 0 Dateien neu aufgebaut.");
  EXPECT_EQ(CSQLregenerate::DoneText(2, 1, 1).toStdString(), "2 Standorte, 1 Job und 1 Datei neu aufgebaut.");
}

// The lines that count as the running code composes them: the import's
// progress and result, a summary's title; for 0, 1 and 2 in English and in
// German.
TEST_F(GermanTexts, CountedLinesOfTheImportAndTheSummary)
{
  const auto fnProgress = [](int n)
  {
    COndavisLoadThread::StructProgress st;
    st.iFiles = n;
    st.iStored = n;
    st.ullMeasurements = quint64(n);
    return st;
  };
  const auto fnSummary = [](int n)
  {
    StructSummaryRange stRange;
    stRange.tStart = 1765800000000 - 1000;
    stRange.tEnd = 1765800000000 + 10000;
    stRange.ullFreqStart = 100000000;
    stRange.ullFreqStop = 100007999;
    stRange.clstrRecordName = QStringLiteral("FM band");
    CSummaryAccumulator clSummary(stRange);
    auto pstSpectrum = std::make_unique<StructMonitorMeasurement>();
    std::memset(static_cast<void *>(pstSpectrum.get()), 0, sizeof(StructMonitorMeasurement));
    pstSpectrum->ucSubKind = 1;
    pstSpectrum->ullFreqStart = 100000000;
    pstSpectrum->ullFreqStop = 100008000;
    pstSpectrum->stSpectrum.ulValueCount = 8;
    for (int i = 0; i < n; ++i)
    {
      pstSpectrum->tMeasureTime = 1765800000000 + i * 1000;
      EXPECT_TRUE(clSummary.Add(*pstSpectrum));
    }
    EXPECT_EQ(clSummary.Taken(), quint32(n));
    return clSummary.Title(MeasResult_Spectrum).Text();
  };
  const struct
  {
    int n;
    const char *pszProgress;
    const char *pszResultStart;
    const char *pszResultEnd;
    const char *pszSummaryEnd;
  } astEnglish[] =
      {
          {0, "Importing file 0 of 0: measurements stored: 0", "Import ended: files stored: 0 of 0,",
           "; measurements stored: 0", ", measurements: 0"},
          {1, "Importing file 1 of 1: measurements stored: 1", "Import ended: files stored: 1 of 1,",
           "; measurements stored: 1", ", measurements: 1"},
          {2, "Importing file 1 of 2: measurements stored: 2", "Import ended: files stored: 2 of 2,",
           "; measurements stored: 2", ", measurements: 2"},
      },
    astGerman[] = {
        {0, "Importiere Datei 0 von 0: 0 Messungen gespeichert", "Import beendet: 0 von 0 Dateien gespeichert,",
         "; 0 Messungen gespeichert", ", 0 Messungen"},
        {1, "Importiere Datei 1 von 1: 1 Messung gespeichert", "Import beendet: 1 von 1 Datei gespeichert,",
         "; 1 Messung gespeichert", ", 1 Messung"},
        {2, "Importiere Datei 1 von 2: 2 Messungen gespeichert", "Import beendet: 2 von 2 Dateien gespeichert,",
         "; 2 Messungen gespeichert", ", 2 Messungen"},
    };
  const auto fnCheck = [&](const auto &astRows)
  {
    for (const auto &stRow : astRows)
    {
      SCOPED_TRACE(stRow.n);
      EXPECT_EQ(COndavisLoadThread::ProgressText(fnProgress(stRow.n)).toStdString(), stRow.pszProgress);
      const QString clstrResult = COndavisLoadThread::ResultText(fnProgress(stRow.n));
      EXPECT_TRUE(clstrResult.startsWith(QString::fromUtf8(stRow.pszResultStart))) << clstrResult.toStdString();
      EXPECT_TRUE(clstrResult.endsWith(QString::fromUtf8(stRow.pszResultEnd))) << clstrResult.toStdString();
      const QString clstrSummary = fnSummary(stRow.n);
      EXPECT_TRUE(clstrSummary.startsWith(QStringLiteral("FM band: "))) << clstrSummary.toStdString();
      EXPECT_TRUE(clstrSummary.endsWith(QString::fromUtf8(stRow.pszSummaryEnd))) << clstrSummary.toStdString();
    }
  };
  fnCheck(astEnglish);
  German();
  fnCheck(astGerman);
}

// Every counted text of the recorder, as the recorder sends it in English
// for 0, 1 and 2, is shown by the viewer in German in the form of its count:
// the status translation takes the count from the text.
TEST_F(GermanTexts, RecorderCountTextsShownInTheFormOfTheirCount)
{
  QList<StructCatalogueMessage> clTexts;
  ASSERT_EQ(Catalogue_Read(QStringLiteral(":/Ondavis/RecorderTexts.ts"), clTexts), QString());
  clTexts.removeIf([](const StructCatalogueMessage &stMessage) { return !stMessage.bNumerus; });
  // The clean-up's, the saver's and the scheduler's counts at least.
  ASSERT_GE(clTexts.size(), 11);
  // Values as the recorder gives them: a tag first, then words.
  const auto fnCompose = [](const StructCatalogueMessage &stText, int n)
  {
    const QByteArray clContext = stText.clstrContext.toUtf8();
    const QByteArray clSource = stText.clstrSource.toUtf8();
    QString clstrText = QCoreApplication::translate(clContext.constData(), clSource.constData(), nullptr, n);
    for (int i = 1; i <= 9; ++i)
      if (clstrText.contains(QStringLiteral("%%1").arg(i)))
        clstrText = clstrText.arg(i == 1 ? QStringLiteral("<WARNING>") : QStringLiteral("value %1").arg(i));
    return clstrText;
  };
  QStringList clstrlEnglish[3];
  for (const StructCatalogueMessage &stText : std::as_const(clTexts))
    for (const int n : {0, 1, 2})
      clstrlEnglish[n].append(fnCompose(stText, n));
  German();
  for (qsizetype i = 0; i < clTexts.size(); ++i)
  {
    SCOPED_TRACE(clTexts[i].clstrSource.toStdString());
    QString clstrGerman[3];
    for (const int n : {0, 1, 2})
    {
      clstrGerman[n] = fnCompose(clTexts[i], n);
      EXPECT_NE(clstrGerman[n], clstrlEnglish[n][i]);
      EXPECT_EQ(RecorderStatus_Translate(QStringLiteral("2024-01-01 12:00:00: ") + clstrlEnglish[n][i]).toStdString(),
                (QStringLiteral("2024-01-01 12:00:00: ") + clstrGerman[n]).toStdString())
          << n;
    }
    // The count written as it came, once.
    for (const int n : {0, 1, 2})
      EXPECT_TRUE(clstrGerman[n].contains(QString::number(n))) << clstrGerman[n].toStdString();
  }
}
} // namespace
} // namespace german_texts_cpp
