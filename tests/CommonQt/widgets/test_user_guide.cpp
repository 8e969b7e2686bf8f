// The user guides the build writes next to the programs: readable PDFs whose
// text layer holds every section title of their source and whose pages carry
// its pictures, found by "Open User Guide" for the current language.
#include "CWindowCommands.h"
#include "RecordingSeam.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{
// Standard output of a poppler tool; fails the test when it cannot run.
QString RunTool(const QString &clstrProgram, const QStringList &clstrlArgs)
{
  QProcess clProcess;
  clProcess.start(clstrProgram, clstrlArgs);
  if (!clProcess.waitForFinished(120000) || clProcess.exitStatus() != QProcess::NormalExit ||
      clProcess.exitCode() != 0)
  {
    ADD_FAILURE() << qPrintable(clstrProgram) << " " << qPrintable(clstrlArgs.join(QLatin1Char(' '))) << ": "
                  << qPrintable(clProcess.errorString()) << " " << clProcess.readAllStandardError().constData()
                  << " (poppler-utils is in scripts/setup)";
    return QString();
  }
  return QString::fromUtf8(clProcess.readAllStandardOutput());
}

QString Guide(const char *pcLanguage)
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Ondavis_%1.pdf").arg(QLatin1String(pcLanguage));
}

// Line breaks and ligatures ("fi" set as one glyph) of the layout aside, text
// compares word by word.
QString Words(const QString &clstrText)
{
  static const QRegularExpression clSpace(QStringLiteral("\\s+"));
  return clstrText.normalized(QString::NormalizationForm_KC).replace(clSpace, QStringLiteral(" ")).trimmed();
}

class UserGuideTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UserGuideTest, PdfHoldsEverySectionAndPictureOfItsSource)
{
  QFile clSource(QStringLiteral(ONDAVIS_GUIDE_SOURCES "/Ondavis_%1.md").arg(QLatin1String(GetParam())));
  ASSERT_TRUE(clSource.open(QIODevice::ReadOnly)) << qPrintable(clSource.fileName());
  const QStringList clstrlLines = QString::fromUtf8(clSource.readAll()).split(QLatin1Char('\n'));
  QStringList clstrlTitles;
  qsizetype lPictures = 0;
  for (const QString &clstrLine : clstrlLines)
  {
    if (clstrLine.startsWith(QLatin1Char('#')))
      clstrlTitles.append(clstrLine.section(QLatin1Char(' '), 1));
    if (clstrLine.startsWith(QStringLiteral("![")))
      ++lPictures;
  }
  ASSERT_GE(clstrlTitles.size(), 12) << "title and the eleven sections";

  const QString clstrPdf = Guide(GetParam());
  ASSERT_TRUE(QFile::exists(clstrPdf)) << qPrintable(clstrPdf);
  const QString clstrInfo = RunTool(QStringLiteral("pdfinfo"), {clstrPdf});
  const QRegularExpressionMatch clPages =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(clstrInfo);
  ASSERT_TRUE(clPages.hasMatch()) << qPrintable(clstrInfo);
  EXPECT_GE(clPages.captured(1).toInt(), 4) << "eleven sections do not fit on fewer pages";
  const QRegularExpressionMatch clTitle =
      QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(clstrInfo);
  EXPECT_EQ(clTitle.captured(1).trimmed(), clstrlTitles.first()) << qPrintable(clstrInfo);

  const QString clstrText = Words(RunTool(QStringLiteral("pdftotext"), {clstrPdf, QStringLiteral("-")}));
  for (const QString &clstrTitle : std::as_const(clstrlTitles))
    EXPECT_TRUE(clstrText.contains(Words(clstrTitle))) << "missing section \"" << qPrintable(clstrTitle) << '"';

  const QStringList clstrlImages =
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), clstrPdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Two header lines, then one line per picture drawn.
  EXPECT_GE(clstrlImages.size() - 2, lPictures) << qPrintable(clstrlImages.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Languages, UserGuideTest, ::testing::Values("EN", "DE"));

namespace
{
// The pictures a guide names, in order, with the part each shows.
QStringList GuidePictures(const char *pcLanguage)
{
  QFile clSource(QStringLiteral(ONDAVIS_GUIDE_SOURCES "/Ondavis_%1.md").arg(QLatin1String(pcLanguage)));
  EXPECT_TRUE(clSource.open(QIODevice::ReadOnly)) << qPrintable(clSource.fileName());
  static const QRegularExpression clPicture(QStringLiteral("^!\\[[^\\]]*\\]\\(([^)]+)\\)"),
                                            QRegularExpression::MultilineOption);
  QStringList clstrlPictures;
  for (const QRegularExpressionMatch &clMatch : clPicture.globalMatch(QString::fromUtf8(clSource.readAll())))
    clstrlPictures.append(clMatch.captured(1));
  return clstrlPictures;
}
} // namespace

// Both guides show the same pictures in the same places, each taken in its
// own language: the German guide's picture is the English one's German
// counterpart (its name marked "de" where the English is marked "en" or not
// at all), showing the same part.
TEST(UserGuide, BothLanguagesShowTheSamePicturesEachInItsLanguage)
{
  const QStringList clstrlEnglish = GuidePictures("EN");
  const QStringList clstrlGerman = GuidePictures("DE");
  ASSERT_GE(clstrlEnglish.size(), 10);
  static const QRegularExpression clMark(QStringLiteral("_(en|de)(?=[_.])"));
  const auto fnWithoutLanguage = [](QString clstrPicture) { return clstrPicture.remove(clMark); };
  QStringList clstrlEnglishSame, clstrlGermanSame;
  for (const QString &clstrPicture : clstrlEnglish)
    clstrlEnglishSame.append(fnWithoutLanguage(clstrPicture));
  for (const QString &clstrPicture : clstrlGerman)
    clstrlGermanSame.append(fnWithoutLanguage(clstrPicture));
  EXPECT_EQ(clstrlGermanSame, clstrlEnglishSame) << qPrintable(clstrlGerman.join(QLatin1Char('\n')));
  for (const QString &clstrPicture : clstrlGerman)
    EXPECT_TRUE(clstrPicture.section(QLatin1Char('#'), 0, 0).contains(QStringLiteral("_de")))
        << qPrintable(clstrPicture) << " is not a German picture";
}

TEST(UserGuide, OpenUserGuideHandsTheGuideOfTheLanguageToTheDesktop)
{
  const struct
  {
    const char *pcLocale;
    const char *pcGuide;
  } astCases[] = {{"de_DE", "DE"}, {"de", "DE"}, {"en_GB", "EN"}, {"", "EN"}};
  for (const auto &stCase : astCases)
  {
    CRecordingSeam clSeam;
    EXPECT_TRUE(WindowCommands::OpenUserGuide(nullptr, QString::fromLatin1(stCase.pcLocale))) << stCase.pcLocale;
    EXPECT_EQ(clSeam.m_clOpened, QList<QUrl>{QUrl::fromLocalFile(Guide(stCase.pcGuide))}) << stCase.pcLocale;
    EXPECT_TRUE(clSeam.m_clstrlBoxes.isEmpty()) << qPrintable(clSeam.m_clstrlBoxes.join(QLatin1Char('\n')));
  }
}
} // namespace
